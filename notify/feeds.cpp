/*
 * Turns the service's answers into the small values that reminders and notes are planned from.
 * homeFeedOf converts without a request, so a home answer already in hand and one fetched by
 * readHome give the same feed.
 */
#include "notify/feeds.h"

#include "records/family.h"
#include "records/learning.h"
#include "records/shell.h"

HomeFeed homeFeedOf(const HomeAnswer& home) {
    // Classes of the home answer are the user's own: an empty child name and id 0, which
    // Notes::forClass takes as "not a child's".
    HomeFeed feed;
    for (const LiveClass& live : home.live)
        feed.upcoming.classes.append({live, {}, 0});
    feed.upcoming.due = home.due;
    for (const HomeChild& child : home.children)
        feed.children.append({child.id, child.name});
    return feed;
}

QCoro::Task<Me> readMe(Api* api) {
    Me me = co_await fetchMe(api);
    co_return me;
}

QCoro::Task<HomeFeed> readHome(Api* api) {
    const HomeAnswer home = co_await fetchHome(api);
    co_return homeFeedOf(home);
}

QCoro::Task<QList<WatchedClass>> readChildClasses(Api* api, qint64 childId, QString childName) {
    const Child child = co_await fetchChild(api, childId);
    QList<WatchedClass> classes;
    for (const LiveClass& live : child.live)
        classes.append({live, childName.isEmpty() ? child.name : childName, childId});
    co_return classes;
}

QCoro::Task<std::optional<Notes::NewestAlert>> readNewestUnread(Api* api) {
    const AlertList newest = co_await fetchAlerts(api, std::nullopt);
    // The first unread alert in the answer's order wins, so the result relies on that order being
    // newest first.
    for (const Alert& alert : newest.alerts)
        if (!alert.isRead)
            co_return Notes::NewestAlert{alert.title, alert.body};
    co_return std::nullopt;
}
