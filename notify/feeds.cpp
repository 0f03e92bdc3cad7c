#include "notify/feeds.h"

#include "api/api.h"
#include "api/json.h"
#include "records/shell.h"

using namespace Qt::StringLiterals;

QCoro::Task<Me> readMe(Api* api) {
    const JsonRef data = co_await api->get(u"/me"_s);
    co_return Me::read(asMap(data));
}

QCoro::Task<HomeFeed> readHome(Api* api) {
    const JsonRef data = co_await api->get(u"/home"_s);
    const Record home = asMap(data);
    HomeFeed feed;
    for (const Record& r : home.list("live"))
        feed.upcoming.classes.append({LiveClass::read(r), {}, 0});
    feed.upcoming.due = readAll<WorkItem>(home.list("due"));
    for (const Record& r : home.list("children"))
        feed.children.append({r.i("id"), r.s("name")});
    co_return feed;
}

QCoro::Task<QList<WatchedClass>> readChildClasses(Api* api, qint64 childId, QString childName) {
    const JsonRef data = co_await api->get(u"/children/"_s + QString::number(childId));
    QList<WatchedClass> classes;
    for (const Record& r : asMap(data).list("live"))
        classes.append({LiveClass::read(r), childName, childId});
    co_return classes;
}

QCoro::Task<std::optional<Notes::NewestAlert>> readNewestUnread(Api* api) {
    const Record answer = co_await api->getFull(u"/notifications"_s);
    for (const Record& r : asList(answer.value("data")))
        if (!r.b("read"))
            co_return Notes::NewestAlert{r.s("title"), r.s("body")};
    co_return std::nullopt;
}
