// The school dashboard of a school's staff (or the state of its application)
// and the teaching page of teachers and independent educators.

#include "alerts.h"
#include "records.h"
#include "seed_dashboards.h"
#include "service.h"

#include <algorithm>
#include <map>

namespace demo {

namespace {

using std::chrono::days;

// Indexed by weekday.c_encoding(), in which Sunday is 0, so the order of the names matters.
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The last 14 school days' dates (local), oldest first.
struct Day {
    std::string date;      // YYYY-MM-DD
    std::string label;     // "9"
    std::string longLabel; // "Wed 9 Apr"
};
// Gives 14 entries, from 13 days ago to today, weekends included. The offset is added before the
// floor, so the day changes at local midnight: with one hour, 2025-04-08T23:30Z already counts as
// Wed 9 Apr.
std::vector<Day> lastTwoWeeks(TimePoint now) {
    std::vector<Day> out;
    for (int offset = -13; offset <= 0; ++offset) {
        const auto day = std::chrono::floor<days>(now + kSchoolOffset + days(offset));
        const std::chrono::year_month_day ymd(day);
        const std::chrono::weekday weekday(day);
        const std::string number = std::to_string(unsigned(ymd.day()));
        // The day is already local, so isoDate is given it without a second shift. Months count
        // from 1 and the table from 0, hence the subtraction.
        out.push_back({isoDate(TimePoint(day)), number,
                       std::string(kWeekdays[weekday.c_encoding()]) + " " + number + " " +
                           kMonths[unsigned(ymd.month()) - 1]});
    }
    return out;
}

// Counts by local day of the times a query gives (its first column), over the last two weeks.
Json series(Service& service, const std::vector<Day>& span, const std::string& sql, int64_t institutionId) {
    // Filled with the dates that isoDate writes, the same form as Day::date, so that the two can
    // be matched by text.
    std::map<std::string, int64_t> byDay;
    Statement st = service.db.prepare(sql);
    // The query must take the school as ?1 and the bounds as ?2 and ?3. Fifteen days reach back
    // past the start of the oldest day in the span, which began less than 14 days ago. Times from
    // before that day are counted under a date that no point reads.
    st.bind(institutionId, isoTime(service.clock.now() - days(15)), service.nowText());
    while (st.step())
        if (const auto t = parseIsoTime(st.text(0)))
            ++byDay[isoDate(*t + kSchoolOffset)];
    st.reset();
    Json points = Json::array();
    // Reading byDay with [] adds a zero for a date without rows, so quiet days still get a point
    // and the chart has no gaps.
    for (const Day& d : span)
        points.push_back({{"label", d.label}, {"n", byDay[d.date]}, {"long", d.longLabel}});
    return points;
}

// What the reviewers said when they last decided on the school's application.
std::string lastDecisionReason(Service& service, int64_t institutionId) {
    // The highest id stands for the latest decision. A school without decisions gives an empty
    // text.
    Statement st = service.db.prepare("SELECT reason FROM decisions WHERE subject_type = 'institution' AND "
                                      "subject_id = ? ORDER BY id DESC LIMIT 1");
    st.bind(institutionId);
    return st.step() ? st.text(0) : "";
}

// Selects on the end and not the start, so a class under way stays listed. One from 10:00 to 11:00
// shows as live at 10:30 and is gone at 11:00. The LEFT JOIN keeps classes without a host, whose
// name is then empty.
Json upcomingLive(Service& service, int64_t institutionId) {
    Statement st = service.db.prepare(R"(
        SELECT l.id, i.slug, i.name, l.title, l.starts_at, l.ends_at, l.duration_minutes, c.name, COALESCE(h.name, '')
        FROM live_classes l JOIN classes c ON c.id = l.class_id JOIN institutions i ON i.id = c.institution_id
        LEFT JOIN users h ON h.id = l.host_id
        WHERE c.institution_id = ? AND l.cancelled = 0 AND l.ends_at > ?
        ORDER BY l.starts_at, l.id LIMIT 6)");
    st.bind(institutionId, service.nowText());
    const TimePoint now = service.clock.now();
    Json list = Json::array();
    while (st.step()) {
        // A start that does not parse leaves the class as scheduled.
        const auto starts = parseIsoTime(st.text(4));
        list.push_back({{"id", st.integer(0)},
                        {"school_slug", st.text(1)},
                        {"school", st.text(2)},
                        {"title", st.text(3)},
                        {"status", starts && now >= *starts ? "live" : "scheduled"},
                        {"starts_at", st.text(4)},
                        {"ends_at", st.text(5)},
                        {"duration_minutes", st.integer(6)},
                        {"class", st.text(7)},
                        {"host", st.text(8)},
                        {"can_join", false}});
    }
    st.reset();
    return list;
}

// The term's fees: every invoice of the term with what it billed and what was paid on it.
Json termFees(Service& service, int64_t institutionId, const std::string& term) {
    // Lines and payments are summed in separate subqueries because joining both would multiply
    // rows: with two lines and three payments, each payment would count twice and each line three
    // times. Reversed payments are left out. MIN picks one class for a child in several, so an
    // invoice is counted under a single class.
    Statement st = service.db.prepare(R"(
        SELECT v.id, v.due_on,
               (SELECT COALESCE(SUM(amount), 0) FROM invoice_lines WHERE invoice_id = v.id),
               (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = v.id AND reversed = 0),
               COALESCE((SELECT MIN(c.name) FROM enrolments e JOIN classes c ON c.id = e.class_id
                         WHERE e.user_id = v.child_id AND c.institution_id = v.institution_id), 'No class')
        FROM invoices v WHERE v.institution_id = ? AND v.term = ? ORDER BY v.id)");
    st.bind(institutionId, term);
    // The local date, compared as text with due_on. An invoice due today is not yet overdue.
    const std::string today = isoDate(service.clock.now() + kSchoolOffset);
    int64_t billed = 0, paid = 0, count = 0, inFull = 0, overdue = 0;
    struct ClassFees {
        int64_t billed = 0, paid = 0, owing = 0;
    };
    std::map<std::string, ClassFees> byClass;
    while (st.step()) {
        const int64_t b = st.integer(2), p = st.integer(3);
        billed += b;
        paid += p;
        ++count;
        // The first invoice of a class creates its entry with zeros. The map is ordered by name,
        // which is also the order of the rows in by_class.
        ClassFees& c = byClass[st.text(4)];
        c.billed += b;
        c.paid += p;
        // Paying more than was billed also counts as in full, as does an invoice with nothing
        // billed. Only an invoice still owing can be overdue, so overdue is a part of the owing
        // ones.
        if (p >= b) {
            ++inFull;
        } else {
            ++c.owing;
            if (st.text(1) < today)
                ++overdue;
        }
    }
    st.reset();
    // Outstanding stops at zero, so a term with more paid than billed does not show a negative
    // debt.
    Json fees = {{"term", term},           {"billed", money(billed)},
                 {"paid", money(paid)},    {"outstanding", money(std::max<int64_t>(billed - paid, 0))},
                 {"paid_in_full", inFull}, {"invoices", count},
                 {"overdue", overdue}};
    // Adding half of the divisor rounds the whole-number division to the nearest percent: 2 paid
    // of 3 billed is (200 + 1) / 3 = 67. With nothing billed the key is left out, which also
    // avoids dividing by zero.
    if (count > 0 && billed > 0)
        fees["percent_collected"] = (paid * 100 + billed / 2) / billed;
    Json rows = Json::array();
    for (const auto& [name, c] : byClass)
        rows.push_back(
            {{"class", name}, {"paid", money(c.paid)}, {"billed", money(c.billed)}, {"owing", c.owing}});
    fees["by_class"] = std::move(rows);
    return fees;
}

Json recentActivity(Service& service, int64_t institutionId) {
    // The three parts must give the same columns: label, person, time. ORDER BY 3 sorts the times
    // as text, so a payment, which has just a date, gets a clock time added to match the shape of
    // the others. The limit applies after the merge, so one busy kind can fill the list.
    Statement st = service.db.prepare(R"(
        SELECT * FROM (
            SELECT 'Handed in: ' || a.title, u.name, s.handed_in_at
            FROM submissions s JOIN assignments a ON a.id = s.assignment_id JOIN classes c ON c.id = a.class_id
            JOIN users u ON u.id = s.user_id WHERE c.institution_id = ?1 AND s.handed_in_at <= ?2
            UNION ALL
            SELECT 'Payment received: ' || v.number, '', p.paid_on || 'T09:00:00Z'
            FROM payments p JOIN invoices v ON v.id = p.invoice_id WHERE v.institution_id = ?1 AND p.reversed = 0
            UNION ALL
            SELECT 'Live class held: ' || l.title, COALESCE(h.name, ''), l.ends_at
            FROM live_classes l JOIN classes c ON c.id = l.class_id LEFT JOIN users h ON h.id = l.host_id
            WHERE c.institution_id = ?1 AND l.cancelled = 0 AND l.ends_at <= ?2)
        ORDER BY 3 DESC LIMIT 8)");
    st.bind(institutionId, service.nowText());
    Json list = Json::array();
    while (st.step()) {
        Json item = {{"label", st.text(0)}, {"created_at", st.text(2)}};
        // Payments give an empty person, and the key is then left out of the item.
        if (!st.text(1).empty())
            item["actor"] = st.text(1);
        list.push_back(std::move(item));
    }
    st.reset();
    return list;
}

// An unknown slug ends as not found, and a caller without the dashboard permission as forbidden.
// The school's own status is no bar at that point, because staff of a school not yet approved are
// answered with the state of its application.
Reply schoolDashboard(Service& service, Call& call) {
    const Caller& me = call.me();
    // The LIKE pattern includes the quotes around the permission, so a longer permission that
    // merely contains this name does not match.
    Statement school = service.db.prepare(R"(
        SELECT i.id, i.name, i.status, i.slug,
               EXISTS (SELECT 1 FROM memberships m WHERE m.institution_id = i.id AND m.user_id = ?2
                       AND m.permissions LIKE '%"inst.dashboard"%')
        FROM institutions i WHERE i.slug = ?1)");
    school.bind(call.part(1), me.userId);
    if (!school.step())
        throw notFound("We could not find that school.");
    const int64_t id = school.integer(0);
    const std::string name = school.text(1), status = school.text(2), slug = school.text(3);
    const bool allowed = school.integer(4) != 0;
    school.reset();
    if (!allowed)
        throw forbidden("Only the school's staff can see its dashboard.");

    Statement facts = service.db.prepare("SELECT session, term, decision_reason, staff_on_site, open_alerts, "
                                         "pending_invites FROM school_facts "
                                         "WHERE institution_id = ?");
    facts.bind(id);
    // A school may have no facts row. Session and term are then empty and the counts zero, and the
    // rest of the page is still built.
    const bool hasFacts = facts.step();
    const std::string session = hasFacts ? facts.text(0) : "", term = hasFacts ? facts.text(1) : "";
    const int64_t onSite = hasFacts ? facts.integer(3) : 0, openAlerts = hasFacts ? facts.integer(4) : 0;
    const int64_t invites = hasFacts ? facts.integer(5) : 0;
    facts.reset();

    // Covers every status other than approved and returns before the counts below are run. The
    // reviewers' reason is added just for info_requested.
    if (status != "approved") {
        Json record = {{"name", name}, {"status", status}};
        if (status == "info_requested")
            record["decision_reason"] = lastDecisionReason(service, id);
        return Json{{"pending", true}, {"school", record}};
    }

    const std::string now = service.nowText();
    // This is exactly 14 times 24 hours, while the charts use 14 local days, so the two can
    // differ. At 10:00 local time, work handed in 13 days and 20 hours ago is in the count but
    // comes before the first day of the chart.
    const std::string twoWeeksAgo = isoTime(service.clock.now() - days(14));
    // DISTINCT counts a learner enrolled in two of the school's classes once.
    const int64_t students = service.db.scalar(
        "SELECT COUNT(DISTINCT e.user_id) FROM enrolments e JOIN classes c ON c.id = e.class_id "
        "WHERE c.institution_id = ?",
        id);
    const int64_t teachers = service.db.scalar("SELECT COUNT(*) FROM memberships WHERE institution_id = ? "
                                               "AND permissions LIKE '%\"inst.teaching\"%'",
                                               id);
    // One membership holding both permissions counts once here, so staff can be less than the
    // teachers and dashboard holders added together.
    const int64_t staff = service.db.scalar(
        "SELECT COUNT(*) FROM memberships WHERE institution_id = ? AND "
        "(permissions LIKE '%\"inst.teaching\"%' OR permissions LIKE '%\"inst.dashboard\"%')",
        id);
    const int64_t classCount = service.db.scalar("SELECT COUNT(*) FROM classes WHERE institution_id = ?", id);
    const int64_t missed = service.db.scalar(
        "SELECT COUNT(*) FROM absences a JOIN classes c ON c.id = a.class_id WHERE c.institution_id = ? "
        "AND a.missed_at >= ?",
        id, twoWeeksAgo);
    // Counts classes that overlap the next seven days, so one that has started but not ended is
    // included.
    const int64_t liveThisWeek = service.db.scalar(
        "SELECT COUNT(*) FROM live_classes l JOIN classes c ON c.id = l.class_id WHERE c.institution_id = ? "
        "AND l.cancelled = 0 AND l.ends_at > ? AND l.starts_at < ?",
        id, now, isoTime(service.clock.now() + days(7)));
    const int64_t handedIn = service.db.scalar(
        "SELECT COUNT(*) FROM submissions s JOIN assignments a ON a.id = s.assignment_id "
        "JOIN classes c ON c.id = a.class_id WHERE c.institution_id = ? AND s.handed_in_at >= ?",
        id, twoWeeksAgo);
    // Ten school days of lessons for every learner, less the classes missed.
    const int64_t lessons = std::max<int64_t>(students * 10, 1);
    // Rounded to the nearest percent by adding half of the divisor. With 30 students there are 300
    // lessons; 13 missed gives (100 * 287 + 150) / 300 = 96. The minimum of 1 on lessons keeps the
    // divisor above zero.
    const int64_t attendance = students ? (100 * (lessons - missed) + lessons / 2) / lessons : 0;

    Json kpis = Json::array();
    kpis.push_back({{"key", "students"},
                    {"value", students},
                    {"label", "Students"},
                    {"note", "In " + std::to_string(classCount) + " classes"}});
    kpis.push_back({{"key", "teachers"}, {"value", teachers}, {"label", "Teachers"}});
    // Without students the value is null and not 0, so that a school with nobody enrolled does not
    // look like one where everybody was absent.
    kpis.push_back({{"key", "attendance"},
                    {"value", students ? Json(attendance) : Json(nullptr)},
                    {"suffix", "%"},
                    {"label", "Attendance"},
                    {"note", "Last 14 days"}});
    kpis.push_back({{"key", "live"}, {"value", liveThisWeek}, {"label", "Live classes this week"}});
    kpis.push_back({{"key", "classes"}, {"value", classCount}, {"label", "Classes"}});
    kpis.push_back(
        {{"key", "submissions"}, {"value", handedIn}, {"label", "Work handed in"}, {"note", "Last 14 days"}});

    // All three series are built from this one span, so their points line up by position.
    const std::vector<Day> span = lastTwoWeeks(service.clock.now());
    Json tests = Json::array();
    {
        // Tests come as ready daily totals, not as single times, so series() does not fit. Every
        // stored day is read, but only dates in the span are used, and a missing one becomes 0.
        // The stored day must have the same form as Day::date.
        std::map<std::string, int64_t> byDay;
        Statement st = service.db.prepare("SELECT day, tests FROM school_activity WHERE institution_id = ?");
        st.bind(id);
        while (st.step())
            byDay[st.text(0)] = st.integer(1);
        st.reset();
        for (const Day& d : span)
            tests.push_back({{"label", d.label}, {"n", byDay[d.date]}, {"long", d.longLabel}});
    }
    // Both queries follow the parameter order that series() binds. The live one stops at the
    // present, so it shows classes that have started and not those still to come.
    Json activity = {{"submissions", series(service, span, R"(
            SELECT s.handed_in_at FROM submissions s JOIN assignments a ON a.id = s.assignment_id
            JOIN classes c ON c.id = a.class_id WHERE c.institution_id = ?1 AND s.handed_in_at >= ?2
            AND s.handed_in_at <= ?3)",
                                            id)},
                     {"tests", std::move(tests)},
                     {"live", series(service, span, R"(
            SELECT l.starts_at FROM live_classes l JOIN classes c ON c.id = l.class_id
            WHERE c.institution_id = ?1 AND l.cancelled = 0 AND l.starts_at >= ?2 AND l.starts_at <= ?3)",
                                     id)}};

    Json classes = Json::array();
    // A class with several teachers shows the one with the lowest user id, which keeps the choice
    // the same from one call to the next. A class without a teacher gets an empty name.
    Statement cl = service.db.prepare(R"(
        SELECT c.name,
               COALESCE((SELECT u.name FROM teaching t JOIN users u ON u.id = t.user_id WHERE t.class_id = c.id
                         ORDER BY t.user_id LIMIT 1), ''),
               (SELECT COUNT(*) FROM enrolments e WHERE e.class_id = c.id)
        FROM classes c WHERE c.institution_id = ? ORDER BY c.name)");
    cl.bind(id);
    while (cl.step())
        classes.push_back({{"name", cl.text(0)}, {"class_teacher", cl.text(1)}, {"students", cl.integer(2)}});
    cl.reset();

    Json data;
    data["school"] = {{"name", name}, {"status", status}, {"session", session}, {"term", term}};
    data["web_url"] = siteAddress(service, call) + "/i/" + slug + "/manage";
    data["kpis"] = std::move(kpis);
    data["open_alerts"] = openAlerts;
    // The number on site is a stored figure while the total is counted from memberships, so it is
    // capped: 12 on site with 10 staff shows 10 of 10.
    data["staff_attendance"] = {{"clocked_in_today", std::min(onSite, staff)}, {"total", staff}};
    data["pending_invites"] = invites;
    data["can"] = {{"members", true}};
    data["activity"] = std::move(activity);
    // The invoices are found by this exact text, the term, a space and the session, so invoices
    // must store their term in the same form. Otherwise the fees come out as zeros with no
    // percentage.
    data["fees"] = termFees(service, id, term + " " + session);
    data["classes"] = std::move(classes);
    data["live"] = upcomingLive(service, id);
    data["recent"] = recentActivity(service, id);
    return data;
}

// Every query is tied to the caller's own id, so no permission is checked here; somebody who
// teaches nothing gets empty lists and zeros.
Reply teaching(Service& service, Call& call) {
    const Caller& me = call.me();
    Json schools = Json::array();
    // Both the membership and the school must be approved. This list comes from permissions, while
    // the classes below come from teaching rows, so a school can be listed without any class.
    Statement sc = service.db.prepare(R"(
        SELECT i.name, i.slug FROM memberships m JOIN institutions i ON i.id = m.institution_id
        WHERE m.user_id = ? AND m.status = 'approved' AND i.status = 'approved'
          AND m.permissions LIKE '%"inst.teaching"%' ORDER BY i.name)");
    sc.bind(me.userId);
    while (sc.step())
        schools.push_back({{"name", sc.text(0)}, {"slug", sc.text(1)}});
    sc.reset();

    Json classes = Json::array();
    int64_t students = 0;
    Statement cl = service.db.prepare(R"(
        SELECT c.name, i.name, (SELECT COUNT(*) FROM enrolments e WHERE e.class_id = c.id)
        FROM teaching t JOIN classes c ON c.id = t.class_id JOIN institutions i ON i.id = c.institution_id
        WHERE t.user_id = ? AND i.status = 'approved' ORDER BY i.name, c.name)");
    cl.bind(me.userId);
    while (cl.step()) {
        classes.push_back({{"name", cl.text(0)}, {"school", cl.text(1)}, {"students", cl.integer(2)}});
        // Adds up places in classes, not people: classes of 30 and 25 that share 5 learners give
        // 55. The school dashboard counts each learner once.
        students += cl.integer(2);
    }
    cl.reset();

    Json toMark = Json::array();
    int64_t waiting = 0;
    // EXISTS keeps only work with at least one submission that has no score. The submitted count
    // still includes the marked ones: 28 handed in with 20 marked shows 28 submitted and 8
    // waiting. Work due earliest comes first.
    Statement tm = service.db.prepare(R"(
        SELECT a.id, i.slug, a.title, c.name,
               (SELECT COUNT(*) FROM submissions s WHERE s.assignment_id = a.id),
               (SELECT COUNT(*) FROM enrolments e WHERE e.class_id = c.id),
               (SELECT COUNT(*) FROM submissions s WHERE s.assignment_id = a.id AND s.score IS NULL)
        FROM assignments a JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
        JOIN teaching t ON t.class_id = c.id AND t.user_id = ?
        WHERE EXISTS (SELECT 1 FROM submissions s WHERE s.assignment_id = a.id AND s.score IS NULL)
        ORDER BY a.due_at, a.id)");
    tm.bind(me.userId);
    while (tm.step()) {
        toMark.push_back({{"id", tm.integer(0)},
                          {"school_slug", tm.text(1)},
                          {"title", tm.text(2)},
                          {"class", tm.text(3)},
                          {"submitted", tm.integer(4)},
                          {"students", tm.integer(5)},
                          {"waiting", tm.integer(6)}});
        waiting += tm.integer(6);
    }
    tm.reset();

    // Counts the work of all the classes the caller teaches, whoever set it.
    const int64_t setWork = service.db.scalar(
        "SELECT COUNT(*) FROM assignments a JOIN teaching t ON t.class_id = a.class_id WHERE t.user_id = ?",
        me.userId);
    Json live = liveClasses(service, me.userId, me.userId, LiveWhen::Upcoming, std::nullopt, 10);
    // Taken before the list is moved into the reply, and covers just the classes that the call
    // above returned.
    const int64_t liveCount = int64_t(live.size());

    Json kpis = Json::array();
    kpis.push_back({{"key", "classes"}, {"value", int64_t(classes.size())}, {"label", "Classes"}});
    kpis.push_back({{"key", "students"}, {"value", students}, {"label", "Students"}});
    kpis.push_back({{"key", "to_mark"}, {"value", waiting}, {"label", "Waiting to be marked"}});
    kpis.push_back({{"key", "live"}, {"value", liveCount}, {"label", "Live classes coming up"}});
    kpis.push_back({{"key", "assignments"}, {"value", setWork}, {"label", "Work set"}});

    // An approved profile makes the AI part available even to an educator who has no classes.
    const bool educator =
        service.db.scalar(
            "SELECT COUNT(*) FROM professional_profiles WHERE user_id = ? AND status = 'approved'",
            me.userId) > 0;
    Json drafts = Json::array();
    // Newest first, with the id settling the order of drafts made at the same time.
    Statement dr =
        service.db.prepare("SELECT id, title, kind, created_at, reviewed FROM ai_drafts WHERE user_id = ? "
                           "ORDER BY created_at DESC, id DESC LIMIT 10");
    dr.bind(me.userId);
    while (dr.step())
        drafts.push_back({{"id", dr.integer(0)},
                          {"title", dr.text(1)},
                          {"kind", dr.text(2)},
                          {"created_at", dr.text(3)},
                          {"reviewed", dr.integer(4) != 0}});
    dr.reset();

    // Must be read before classes is moved into data below; afterwards the list can no longer be
    // relied on to show whether there were any.
    const bool teaches = !classes.empty();
    Json data;
    data["schools"] = std::move(schools);
    data["kpis"] = std::move(kpis);
    data["to_mark"] = std::move(toMark);
    data["classes"] = std::move(classes);
    data["live"] = std::move(live);
    data["ai"] = {{"available", teaches || educator}, {"recent", std::move(drafts)}};
    return data;
}

} // namespace

// Both pages run many queries for one request and are registered as heavy. Being signed in is all
// that the routes ask for; the staff check for a school is made in schoolDashboard.
void addDashboardRoutes(Service& service) {
    service.get("/schools/{}/dashboard", Access::SignedIn, withService(service, schoolDashboard),
                Cost::Heavy);
    service.get("/teaching", Access::SignedIn, withService(service, teaching), Cost::Heavy);
}

} // namespace demo
