// A school's calendar: its events, terms and holidays, and the live classes and
// work due of the classes the caller is in, teaches, has a child in or (staff) runs.

#include "records.h"
#include "seed_dashboards.h"
#include "service.h"

#include <algorithm>
#include <regex>

namespace demo {

namespace {

// A calendar day "YYYY-MM-DD" that exists, as a time point at its start in the schools' zone.
std::optional<TimePoint> parseDay(const std::string& text) {
    // The pattern is compiled once, on the first call. regex_match tests the whole text, so the
    // fixed substr positions below hold digits and std::stoi has a number to read.
    static const std::regex shape(R"(\d{4}-\d{2}-\d{2})");
    if (!std::regex_match(text, shape))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(std::stoi(text.substr(0, 4))),
                                          std::chrono::month(unsigned(std::stoi(text.substr(5, 2)))),
                                          std::chrono::day(unsigned(std::stoi(text.substr(8, 2))))};
    // The pattern still lets through days such as 2025-02-30 or month 13; ok() turns those away.
    if (!ymd.ok())
        return std::nullopt;
    // sys_days gives midnight UTC. Taking the offset away gives the instant at which that day
    // starts locally: with an offset of one hour, 2025-04-09 becomes 2025-04-08T23:00Z.
    return TimePoint(std::chrono::sys_days(ymd)) - kSchoolOffset;
}

struct Local {
    std::string day;  // YYYY-MM-DD
    std::string time; // HH:MM
};
// The reverse of the shift in parseDay: the offset is added before the text is cut, so a late
// evening in UTC can fall on the next local day. With one hour, 2025-04-08T23:30Z gives 2025-04-09
// and 00:30. A time that does not parse gives two empty strings.
Local local(const std::string& iso) {
    const auto t = parseIsoTime(iso);
    if (!t)
        return {};
    const std::string text = isoTime(*t + kSchoolOffset);
    return {text.substr(0, 10), text.substr(11, 5)};
}

// Checks the school and the range first, then turns events, live classes, work due and tests into
// the same Entry shape, and sorts them together at the end.
Reply calendar(Service& service, Call& call) {
    const Caller& me = call.me();
    // The row exists only for an approved school in which the caller has an approved membership or
    // an enrolment; every other case ends in the same not found reply. The second column tells
    // whether the caller may see the classes of the whole school.
    Statement school = service.db.prepare(R"(
        SELECT i.id,
               EXISTS (SELECT 1 FROM memberships m WHERE m.institution_id = i.id AND m.user_id = ?2
                       AND m.status = 'approved' AND m.permissions LIKE '%"inst.dashboard"%')
        FROM institutions i
        WHERE i.slug = ?1 AND i.status = 'approved'
          AND (EXISTS (SELECT 1 FROM memberships m WHERE m.institution_id = i.id AND m.user_id = ?2
                       AND m.status = 'approved')
               OR EXISTS (SELECT 1 FROM enrolments e JOIN classes c ON c.id = e.class_id
                          WHERE c.institution_id = i.id AND e.user_id = ?2)))");
    school.bind(call.part(1), me.userId);
    if (!school.step())
        throw notFound("We could not find that school.");
    const int64_t institutionId = school.integer(0);
    const bool wholeSchool = school.integer(1) != 0;
    school.reset();

    const std::string fromText = call.http.get_param_value("from");
    const std::string toText = call.http.get_param_value("to");
    const auto from = parseDay(fromText);
    const auto to = parseDay(toText);
    FieldErrors errors;
    if (!from)
        errors.add("from", "Give the first day as YYYY-MM-DD.");
    // Both days are tested before check(), so one reply can name both fields. The range test needs
    // both values, hence the test of from. The gap is measured between the starts of the two days:
    // 2025-01-01 to 2025-03-04 is exactly 62 and passes.
    if (!to)
        errors.add("to", "Give the last day as YYYY-MM-DD.");
    else if (from && (*to < *from || *to - *from > std::chrono::days(62)))
        errors.add("to", "Ask for at most two months, ending on or after the first day.");
    // Has to stay ahead of *from and *to, which hold a value only when both days parsed.
    errors.check();
    const std::string rangeStart = isoTime(*from);
    // The end is the start of the day after the last one, and the queries compare with <, so the
    // whole last day counts. With an offset of one hour, a last day of 2025-04-30 ends at
    // 2025-04-30T23:00Z.
    const std::string rangeEnd = isoTime(*to + std::chrono::days(1));

    // The date and time are the sort keys; the item is what the caller receives.
    struct Entry {
        std::string date;
        std::string time;
        Json item;
    };
    std::vector<Entry> entries;

    // Events store local days, so they are compared with the request's own texts and not with the
    // UTC range. YYYY-MM-DD sorts as text in date order. An event without an end_day lasts one
    // day.
    Statement events = service.db.prepare(R"(
        SELECT day, end_day, cat, title, label, starts, ends, description FROM school_events
        WHERE institution_id = ?1 AND day <= ?3 AND COALESCE(end_day, day) >= ?2
        ORDER BY day, starts, id)");
    events.bind(institutionId, fromText, toText);
    while (events.step()) {
        // An event that began before the range shows on its first day, with its end.
        const std::string date = std::max(events.text(0), fromText);
        Json item = {
            {"date", date}, {"cat", events.text(2)}, {"title", events.text(3)}, {"label", events.text(4)}};
        // An event without a start carries no time keys at all, while one with a start but no end
        // gets an explicit null endTime.
        if (!events.isNull(5)) {
            item["time"] = events.text(5);
            item["endTime"] = events.optText(6) ? Json(events.text(6)) : Json(nullptr);
        }
        if (!events.isNull(1))
            item["end"] = events.text(1);
        if (!events.text(7).empty())
            item["desc"] = events.text(7);
        entries.push_back({date, events.text(5), std::move(item)});
    }
    events.reset();

    // The classes whose live classes and work show: all of them for the school's staff.
    const char* const scope = R"(
        c.institution_id = ?1 AND (?2 = 1
            OR c.id IN (SELECT class_id FROM enrolments WHERE user_id = ?3)
            OR c.id IN (SELECT class_id FROM teaching WHERE user_id = ?3)
            OR c.id IN (SELECT e.class_id FROM enrolments e JOIN guardianships g ON g.child_id = e.user_id
                        WHERE g.guardian_id = ?3)))";

    // The scope text uses ?1 to ?3, and each query that includes it adds ?4 and ?5 for the range.
    // All of them must therefore bind in this same order.
    Statement live = service.db.prepare(std::string(R"(
        SELECT l.title, l.starts_at, l.ends_at, l.cancelled, c.name FROM live_classes l
        JOIN classes c ON c.id = l.class_id
        WHERE )") + scope + " AND l.starts_at >= ?4 AND l.starts_at < ?5 ORDER BY l.starts_at, l.id");
    live.bind(institutionId, wholeSchool, me.userId, rangeStart, rangeEnd);
    while (live.step()) {
        const Local starts = local(live.text(1));
        const Local ends = local(live.text(2));
        Json item = {
            {"date", starts.day},    {"cat", "live"},
            {"title", live.text(0)}, {"label", live.integer(3) ? "Live class, cancelled" : "Live class"},
            {"time", starts.time},   {"endTime", ends.time},
            {"class", live.text(4)}};
        entries.push_back({starts.day, starts.time, std::move(item)});
    }
    live.reset();

    Statement due = service.db.prepare(std::string(R"(
        SELECT a.title, a.due_at, c.name FROM assignments a JOIN classes c ON c.id = a.class_id
        WHERE )") + scope + " AND a.due_at >= ?4 AND a.due_at < ?5 ORDER BY a.due_at, a.id");
    due.bind(institutionId, wholeSchool, me.userId, rangeStart, rangeEnd);
    while (due.step()) {
        const Local at = local(due.text(1));
        Json item = {{"date", at.day},      {"cat", "assignment"}, {"title", due.text(0)},
                     {"label", "Work due"}, {"time", at.time},     {"class", due.text(2)}};
        entries.push_back({at.day, at.time, std::move(item)});
    }
    due.reset();

    // Tests and exams on the day they open (those without an opening, on the day they close).
    Statement exams = service.db.prepare(std::string(R"(
        SELECT e.title, e.kind, COALESCE(e.opens_at, e.closes_at), e.duration_minutes, c.name FROM exams e
        JOIN classes c ON c.id = e.class_id
        WHERE )") + scope + R"( AND COALESCE(e.opens_at, e.closes_at) >= ?4
                                AND COALESCE(e.opens_at, e.closes_at) < ?5
        ORDER BY COALESCE(e.opens_at, e.closes_at), e.id)");
    exams.bind(institutionId, wholeSchool, me.userId, rangeStart, rangeEnd);
    while (exams.step()) {
        const Local at = local(exams.text(2));
        const bool exam = exams.text(1) == "exam";
        Json item = {{"date", at.day},
                     {"cat", exam ? "exam" : "test"},
                     {"title", exams.text(0)},
                     {"label", std::string(exam ? "Exam" : "Test") + " · " +
                                   std::to_string(exams.integer(3)) + " min"},
                     {"time", at.time},
                     {"class", exams.text(4)}};
        entries.push_back({at.day, at.time, std::move(item)});
    }
    exams.reset();

    // Dates and HH:MM times sort correctly as text. The sort is stable, so entries with the same
    // date and time keep the order they were added in: events, live classes, work due, then tests
    // and exams.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    });
    Json list = Json::array();
    for (Entry& e : entries)
        list.push_back(std::move(e.item));
    Reply reply(std::move(list));
    // The zone that the entries' clock times are on.
    reply.meta = {{"timezone", "Africa/Lagos"}};
    return reply;
}

} // namespace

// The route only asks for a signed-in caller; whether that caller belongs to the school in the
// path is decided inside calendar.
void addCalendarRoutes(Service& service) {
    service.get("/schools/{}/calendar", Access::SignedIn, withService(service, calendar));
}

} // namespace demo
