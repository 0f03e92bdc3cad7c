/*
 * Asks the service for what the learner's pages show and sends back absence reasons and read
 * marks. Most fetches use get and read its result as a map; the calendar and the alerts use
 * getFull, because their reads also need the "meta" that stands beside "data". Brace lists fill
 * the structs by position, so their order must follow the header. No state is held here: the
 * caller keeps an alert page's nextBefore and passes it in for the next one.
 */
#include "records/learning.h"

#include "api/api.h"
#include "api/json.h"
#include "records/paths.h"

using namespace Qt::StringLiterals;

// --- Home ---

HomeChild HomeChild::read(const Record& r) {
    return {r.i("id"), r.s("name"), r.s("level"), r.s("class_year")};
}

Alert Alert::read(const Record& r) {
    return {r.i("id"), r.s("title"), r.s("body"), r.b("read"), r.sn("created_at"), r.s("link")};
}

HomeAnswer HomeAnswer::read(const Record& data) {
    const Record user = data.obj("user").value_or(Record());
    HomeAnswer a;
    // The leading :: picks the free function; inside this method the plain name would find the
    // field.
    a.firstName = ::firstName(&user);
    a.unreadNotifications = user.i("unread_notifications");
    a.enrolments = readAll<Enrolment>(data.list("enrolments"));
    a.live = readAll<LiveClass>(data.list("live"));
    a.due = readAll<WorkItem>(data.list("due"));
    a.missed = readAll<MissedClass>(data.list("missed_classes"));
    a.children = readAll<HomeChild>(data.list("children"));
    a.notifications = readAll<Alert>(data.list("notifications"));
    return a;
}

QCoro::Task<HomeAnswer> fetchHome(Api* api) {
    const JsonRef data = co_await api->get(u"/home"_s);
    co_return HomeAnswer::read(asMap(data));
}

// --- Live classes ---

LiveLists LiveLists::read(const Record& data) {
    // Both lists have the same type, so swapping them would still compile.
    return {readAll<LiveClass>(data.list("upcoming")), readAll<LiveClass>(data.list("recent"))};
}

QCoro::Task<LiveLists> fetchLive(Api* api, QString slug) {
    const JsonRef data = co_await api->get(schoolPath(slug) + u"/live"_s);
    co_return LiveLists::read(asMap(data));
}

// --- Calendar ---

namespace {

// Pads to two digits: 7 gives "07", 12 stays "12".
QString _two(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString _ymd(const QDate& date) {
    return QString::number(date.year()) + u'-' + _two(date.month()) + u'-' + _two(date.day());
}

CalendarEntry CalendarEntry::read(const Record& r) {
    // Read ahead of the rest because it decides whether "endTime" is looked at: an end without a
    // start is dropped.
    const std::optional<QString> time = r.sn("time");
    return {
        r.s("date"), r.s("cat"),   r.s("title"), r.s("label"), time, time ? r.sn("endTime") : std::nullopt,
        r.s("end"),  r.s("class"), r.s("desc"),  r.s("id")};
}

CalendarMonth CalendarMonth::read(const Record& answer) {
    return {readAll<CalendarEntry>(asList(answer.value("data"))), Record(answer.value("meta")).s("timezone")};
}

QCoro::Task<CalendarMonth> fetchCalendarMonth(Api* api, QString slug, QDate first) {
    // From 2024-02-01 this goes to 2024-03-01 and back a day to 2024-02-29. It needs the first of
    // a month: 2024-01-31 would give 2024-02-28.
    const QDate last = first.addMonths(1).addDays(-1);
    const QString path = schoolPath(slug) + u"/calendar"_s;
    const Api::Query query{{u"from"_s, _ymd(first)}, {u"to"_s, _ymd(last)}};
    const Record answer = co_await api->getFull(path, query);
    co_return CalendarMonth::read(answer);
}

// --- Absence reasons ---

namespace {

QString _absencePath(qint64 id) {
    return u"/absences/"_s + QString::number(id);
}

} // namespace

Absence Absence::read(const Record& r) {
    QList<AbsenceReason> reasons;
    const Record offered = asMap(r.value("reasons"));
    for (auto it = offered.json().begin(); it != offered.json().end(); ++it)
        reasons.append({qs(it.key()), textOf(it.value())});
    return {r.s("class_title"), r.s("student"), r.sn("missed_at"),  r.s("label"),
            r.sn("reply_by"),   r.b("open"),    std::move(reasons), r.sn("reason")};
}

QCoro::Task<Absence> fetchAbsence(Api* api, qint64 id) {
    const JsonRef data = co_await api->get(_absencePath(id));
    co_return Absence::read(asMap(data));
}

QCoro::Task<> sendAbsenceReason(Api* api, qint64 id, QString reason, QString note) {
    Json body{{"reason", utf8(reason)}, {"note", utf8(note)}};
    co_await api->post(_absencePath(id) + u"/reason"_s, std::move(body));
}

// --- Alerts ---

AlertList AlertList::read(const Record& answer) {
    AlertList page{readAll<Alert>(asList(answer.value("data"))), std::nullopt};
    // Anything but an integer (absent, null, a text, a fraction) ends the paging.
    const JsonRef cursor = asMap(answer.value("meta")).value("next_before");
    if (cursor->is_number_integer())
        page.nextBefore = intOf(*cursor);
    return page;
}

QCoro::Task<AlertList> fetchAlerts(Api* api, std::optional<qint64> before) {
    Api::Query query;
    if (before)
        query.append({u"before"_s, QString::number(*before)});
    const Record answer = co_await api->getFull(u"/notifications"_s, query);
    co_return AlertList::read(answer);
}

QCoro::Task<qint64> markAlertsRead(Api* api, std::optional<QList<qint64>> ids) {
    Json body = Json::object();
    if (ids) {
        Json list = Json::array();
        for (qint64 id : *ids)
            list.push_back(id);
        body["ids"] = std::move(list);
    }
    const JsonRef data = co_await api->post(u"/notifications/read"_s, std::move(body));
    co_return asMap(data).i("unread");
}
