/*
 * Turns the answers of two GET requests into plain values for the dashboard pages. Each fetch
 * coroutine awaits its request, views the answer as a map and hands it to the matching dashboard's
 * read, which passes nested maps and lists on to the read functions of the smaller types. Nothing
 * is kept between calls, and an exception from the request or the reading is not caught here, so
 * it reaches whoever awaits the task.
 */
#include "records/dashboards.h"

#include "api/api.h"
#include "api/json.h"
#include "records/paths.h"
#include "session/session.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QList<ChartPoint> _series(const Record& activity, std::string_view key) {
    return readAll<ChartPoint>(activity.list(key));
}

// The map items of a list; anything else in it, or a value that is no list, gives nothing.
QList<Record> _maps(const JsonRef& value) {
    QList<Record> out;
    if (!value->is_array())
        return out;
    for (const Json& item : *value)
        if (item.is_object())
            out.append(Record(value.sub(item)));
    return out;
}

// A number, or a text that reads as one.
std::optional<CollectedShare> _collected(const JsonRef& value) {
    if (value->is_number())
        return CollectedShare{value->get<double>(), textOf(*value)};
    if (value->is_string()) {
        bool ok = false;
        // Trimming serves the parsing only; the text kept for display is taken from the value as
        // sent. "72.50" gives 72.5 for the bar and still shows as "72.50", while "72,5" does not
        // parse and gives nothing.
        const double n = textOf(*value).trimmed().toDouble(&ok);
        if (ok && std::isfinite(n))
            return CollectedShare{n, textOf(*value)};
    }
    return std::nullopt;
}

} // namespace

KpiItem KpiItem::read(const Record& r) {
    // Filled by position, so the order must follow the struct's fields; swapped strings would
    // still compile. The empty braces leave value at monostate, which hasValue() reports as no
    // value.
    KpiItem item{r.s("key"), {}, r.s("suffix"), r.s("label"), r.s("note")};
    const JsonRef raw = r.value("value");
    if (raw.isNull())
        return item;
    // is_number() is true for integers as well, so the integer test has to come first: 72 is kept
    // as a qint64, 72.5 as a double.
    if (raw->is_number_integer())
        item.value = intOf(*raw);
    else if (raw->is_number())
        item.value = raw->get<double>();
    else
        item.value = textOf(*raw);
    return item;
}

SchoolSummary SchoolSummary::read(const Record& r) {
    return {r.s("name"), r.s("status"), r.s("decision_reason"), r.s("session"), r.s("term")};
}

StaffAttendance StaffAttendance::read(const Record& r) {
    return {r.i("clocked_in_today"), r.i("total")};
}

ClassFees ClassFees::read(const Record& r) {
    // Here paid comes before billed, while FeeCollection has billed first. Both are Money, so the
    // compiler would not notice a swap.
    return {r.s("class"), Money::read(r.value("paid")), Money::read(r.value("billed")), r.i("owing")};
}

FeeCollection FeeCollection::read(const Record& r) {
    return {r.s("term"),
            _collected(r.value("percent_collected")),
            Money::read(r.value("billed")),
            Money::read(r.value("paid")),
            Money::read(r.value("outstanding")),
            r.i("paid_in_full"),
            r.i("invoices"),
            r.i("overdue"),
            readAll<ClassFees>(r.list("by_class"))};
}

SchoolClass SchoolClass::read(const Record& r) {
    return {r.s("name"), r.s("class_teacher"), r.i("students")};
}

ActivityEntry ActivityEntry::read(const Record& r) {
    return {r.s("label"), r.s("actor"), r.sn("created_at")};
}

SchoolDashboard SchoolDashboard::read(const Record& d) {
    SchoolDashboard a;
    a.pending = d.b("pending");
    a.school = SchoolSummary::read(d.obj("school").value_or(Record()));
    a.webUrl = d.s("web_url");
    a.kpis = readAll<KpiItem>(d.list("kpis"));
    // Tested for null first so that a count of 0 stays distinct from no count at all.
    if (!d.value("open_alerts").isNull())
        a.openAlerts = d.i("open_alerts");
    if (const std::optional<Record> staff = d.obj("staff_attendance"))
        a.staff = StaffAttendance::read(*staff);
    a.pendingInvites = d.i("pending_invites");
    a.canManageMembers = d.obj("can").value_or(Record()).b("members");
    // Without an "activity" map the three series are read from an empty record, so one missing
    // section needs no separate branches.
    const Record activity = d.obj("activity").value_or(Record());
    a.submissions = _series(activity, "submissions");
    a.tests = _series(activity, "tests");
    a.live = _series(activity, "live");
    if (const std::optional<Record> fees = d.obj("fees"))
        a.fees = FeeCollection::read(*fees);
    a.classes = readAll<SchoolClass>(d.list("classes"));
    a.liveClasses = readAll<LiveClass>(d.list("live"));
    a.recent = readAll<ActivityEntry>(d.list("recent"));
    return a;
}

QCoro::Task<SchoolDashboard> fetchSchoolDashboard(Api* api, QString slug) {
    const QString path = schoolPath(slug) + u"/dashboard"_s;
    const JsonRef data = co_await api->get(path);
    co_return SchoolDashboard::read(asMap(data));
}

WorkToMark WorkToMark::read(const Record& r) {
    return {r.i("id"),        r.s("school_slug"), r.s("title"),  r.s("class"),
            r.i("submitted"), r.i("students"),    r.i("waiting")};
}

TeachingClass TeachingClass::read(const Record& r) {
    return {r.s("name"), r.s("school"), r.i("students")};
}

AiDraft AiDraft::read(const Record& r) {
    return {r.i("id"), r.s("title"), r.s("kind"), r.sn("created_at"), r.b("reviewed")};
}

TeachingDashboard TeachingDashboard::read(const Record& d) {
    TeachingDashboard a;
    // One entry per school, in the order sent; equal names are not merged.
    for (const Record& school : d.list("schools"))
        a.schools << school.s("name");
    a.kpis = readAll<KpiItem>(d.list("kpis"));
    a.toMark = readAll<WorkToMark>(d.list("to_mark"));
    a.classes = readAll<TeachingClass>(d.list("classes"));
    a.live = readAll<LiveClass>(d.list("live"));
    const Record ai = d.obj("ai").value_or(Record());
    a.assistantAvailable = ai.b("available");
    // Read through _maps and not d.list, so a "recent" of the wrong type costs only the drafts and
    // not the whole page.
    a.drafts = readAll<AiDraft>(_maps(ai.value("recent")));
    return a;
}

QCoro::Task<TeachingDashboard> fetchTeaching(Api* api) {
    const JsonRef data = co_await api->get(u"/teaching"_s);
    co_return TeachingDashboard::read(asMap(data));
}

QString signedInFirstName(const Session& session) {
    return firstName(session.me());
}
