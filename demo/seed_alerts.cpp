/*
 * Fills the alert lists of the demo accounts by working back from records already in the database,
 * such as lessons, work, absences, invoices and applications. For each account in a fixed table,
 * one AlertMaker gathers what that person would have been told in each role, adds school news and
 * sorts it all by time. The newest are then kept and written, the older of them as read. The role
 * methods share a list of alerts and a set of school ids, and the news needs that set filled
 * first. Decisions must be seeded before this runs, because some application alerts take their
 * time and reason from them.
 */
#include "seed_alerts.h"

#include "alerts.h"
#include "records.h"
#include "school_times.h"

#include <algorithm>
#include <set>
#include <string>

namespace demo {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// One alert held in memory until it is known whether it is among the newest. The time is both when
// it was told and what the list is sorted by; the link stays empty where there is no page to open.
struct Alert {
    TimePoint at;
    std::string title;
    std::string body;
    std::optional<AlertLink> link;
};

// Without a space, find gives npos and substr returns the whole name. "Tolu Bello" gives "Tolu".
std::string firstName(const std::string& name) {
    return name.substr(0, name.find(' '));
}

// Amounts stay whole numbers of kobo while they are added and subtracted, and become text only
// here.
std::string moneyText(int64_t kobo) {
    return money(kobo)["text"].get<std::string>();
}

// Compares whole entries of the list, so a longer permission that merely contains the word does
// not match. The LIKE filters in the queries below are looser, as they search the raw text.
bool listHas(const std::string& jsonText, const std::string& word) {
    const Json list = jsonList(jsonText);
    return std::find(list.begin(), list.end(), Json(word)) != list.end();
}

// Used for one account after another with the same fixed now, so all accounts agree on what is
// past. Everything gathered for a person lives in alerts_ and schools_ and is only good until the
// next call of forUser.
class AlertMaker {
public:
    AlertMaker(Database& db, TimePoint now)
        : db_(db)
        , now_(now) {}

    // Tries every role for every account; a role the person does not have finds no rows and adds
    // nothing. The result is a copy, oldest first, which seedAlerts relies on when it trims from
    // the front.
    std::vector<Alert> forUser(int64_t userId) {
        // Without clearing both, the alerts and school news of the account before would leak into
        // this one.
        alerts_.clear();
        schools_.clear();
        asLearner(userId);
        asParent(userId);
        asTeacher(userId);
        asSchoolStaff(userId);
        asApplicant(userId);
        asConsole(userId);
        schoolNews();
        // Stable, so alerts with the same time stay in the order they were added.
        std::stable_sort(alerts_.begin(), alerts_.end(),
                         [](const Alert& a, const Alert& b) { return a.at < b.at; });
        return alerts_;
    }

private:
    // The single gate for times: callers may pass a moment still to come and have it dropped. A
    // reminder for work due in three days falls two days ahead of now and is left out. An alert
    // dated exactly now is left out too.
    void add(TimePoint at, std::string title, std::string body,
             std::optional<AlertLink> link = std::nullopt) {
        if (at < now_) // nothing is told before it happens
            alerts_.push_back({at, std::move(title), std::move(body), std::move(link)});
    }

    // A time that cannot be read counts as now, so an alert dated by it directly, or some hours
    // after it, is dropped by add().
    TimePoint time(const std::string& iso) const { return parseIsoTime(iso).value_or(now_); }
    // A time of day (Lagos) on a date of the data ("2025-03-04").
    TimePoint onDay(const std::string& date, hours localHour) const {
        // Takes midnight UTC of the date, adds the local hour and subtracts the Lagos offset of
        // one hour: 9 on 2025-03-04 becomes 08:00 UTC. Hours past 24 run into the next day, so 33
        // means nine in the morning a day later and 34 means ten.
        return time(date + "T00:00:00Z") + localHour - SchoolTimes::kLagosOffset;
    }
    // Teachers mark the day after the deadline (or after the work came in, when it
    // came late), during school hours; never before the deadline.
    TimePoint markedAt(TimePoint due, TimePoint handedIn) const {
        // If twenty hours on, moved into school hours, is not yet past, the midpoint between the
        // start and now is used. Work due six hours ago is then marked three hours ago. A start
        // still to come gives a midpoint that is also still to come, which add() drops.
        const TimePoint from = std::max(due, handedIn);
        const TimePoint marked = SchoolTimes::nextPeriod(from + hours(20), ClassHours::Day);
        return marked < now_ ? marked : from + (now_ - from) / 2;
    }

    // Alerts about lessons and work lead to their pages on the site; marks and
    // results, which are sent by e-mail too, carry the page's whole address.
    void asLearner(int64_t learnerId) {
        Statement lessons = db_.prepare(R"(
            SELECT l.title, l.starts_at, l.cancelled, c.name, c.institution_id, l.id, i.slug FROM live_classes l
            JOIN enrolments e ON e.class_id = l.class_id AND e.user_id = ?
            JOIN classes c ON c.id = l.class_id JOIN institutions i ON i.id = c.institution_id
            ORDER BY l.starts_at)");
        lessons.bind(learnerId);
        while (lessons.step()) {
            const TimePoint start = time(lessons.text(1));
            const AlertLink room = liveClassLink(lessons.text(6), lessons.integer(5));
            // Noted for every lesson, even one whose alert is dropped as too early, because
            // schoolNews() needs the school either way.
            schools_.insert(lessons.integer(4));
            // A lesson ten days ahead cannot have been called off two days before its start yet,
            // so three hours ago is used. One held five days ago was called off seven days ago.
            // The earlier of the two is always past, so a cancelled lesson always gets its alert.
            if (lessons.integer(2) != 0)
                add(std::min(start - days(2), now_ - hours(3)), "Class called off: " + lessons.text(0),
                    lessons.text(3) + ": this live class will not take place.", room);
            else
                add(start - minutes(15), "Live class soon: " + lessons.text(0),
                    "The class starts in 15 minutes. Join from the Live classes page.", room);
        }

        Statement work = db_.prepare(R"(
            SELECT a.title, a.due_at, a.set_at, COALESCE(a.max_score, 0), c.name, s.handed_in_at,
                   CASE WHEN s.marked AND s.released THEN s.score END, c.institution_id, a.id, i.slug
            FROM assignments a
            JOIN enrolments e ON e.class_id = a.class_id AND e.user_id = ?1
            JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
            LEFT JOIN submissions s ON s.assignment_id = a.id AND s.user_id = ?1
            ORDER BY a.id)");
        // The one bound id serves both places marked ?1. The left join keeps work that was not
        // handed in, and the CASE leaves the score empty until it is both marked and released, so
        // an unreleased score never reaches the learner.
        work.bind(learnerId);
        while (work.step()) {
            const std::string title = work.text(0);
            const bool hasDue = !work.isNull(1), handedIn = !work.isNull(5), marked = !work.isNull(6);
            const TimePoint due = hasDue ? time(work.text(1)) : now_;
            const TimePoint handedInAt = handedIn ? time(work.text(5)) : now_;
            const AlertLink page = assignmentLink(work.text(9), work.integer(8));
            schools_.insert(work.integer(7));
            add(time(work.text(2)), "New work set: " + title,
                work.text(4) + (hasDue ? ": hand it in before the deadline." : ": there is no deadline."),
                page);
            // No reminder when the work was already in a day before the deadline. For a Friday
            // 17:00 deadline, work handed in on Wednesday brings none, but work handed in on
            // Friday morning does, dated Thursday 17:00.
            if (hasDue && (!handedIn || handedInAt > due - days(1)))
                add(due - days(1), "Reminder: " + title + " is due tomorrow", work.text(4), page);
            // Even a released score is not told before the deadline has passed.
            if (hasDue && due < now_ && handedIn && marked)
                add(markedAt(due, handedInAt), "Marked: " + title,
                    "You scored " + std::to_string(work.integer(6)) + " out of " +
                        std::to_string(work.integer(3)) + ". Open it to see the teacher's comments.",
                    asWholeAddress(page));
        }

        // Results of tests handed in, once released with every answer marked.
        Statement results = db_.prepare(R"(
            SELECT x.title, x.closes_at, MAX(t.submitted_at), x.answers_visible, x.id, i.slug FROM exams x
            JOIN exam_attempts t ON t.exam_id = x.id AND t.user_id = ?1 AND t.submitted_at IS NOT NULL
            JOIN classes c ON c.id = x.class_id JOIN institutions i ON i.id = c.institution_id
            WHERE x.released = 1 AND x.closes_at IS NOT NULL AND NOT EXISTS (
                SELECT 1 FROM exam_answers a JOIN exam_attempts o ON o.id = a.attempt_id
                WHERE o.exam_id = x.id AND o.user_id = ?1 AND a.marks_awarded IS NULL)
            GROUP BY x.id ORDER BY x.id)");
        // Several attempts at one test give one row, dated by the latest hand-in. A single
        // unmarked answer in any of this learner's attempts at the test holds the result back. The
        // closing time must exist because markedAt() counts from the later of closing and hand-in.
        results.bind(learnerId);
        while (results.step())
            add(markedAt(time(results.text(1)), time(results.text(2))), "Result ready: " + results.text(0),
                results.integer(3) != 0 ? "Open it to see your result and the marked answers."
                                        : "Open it to see your result.",
                asWholeAddress(examLink(results.text(5), results.integer(4))));

        Statement missed = db_.prepare("SELECT class_title, missed_at, reason_at, decision FROM absences "
                                       "WHERE user_id = ? ORDER BY missed_at");
        missed.bind(learnerId);
        while (missed.step()) {
            // Two hours after the class, so one missed an hour ago brings nothing yet. The excuse
            // is dated from the reason, one day later, and not from the class.
            add(time(missed.text(1)) + hours(2), "Missed class: " + missed.text(0),
                "Tell the school why you missed it.");
            if (missed.text(3) == "excused")
                add(time(missed.text(2)) + days(1), "Absence excused: " + missed.text(0),
                    "The school excused this missed class.");
        }
    }

    // The children are read into a list first, so this query has ended before child() runs several
    // of its own for each. They come in the order they were linked to the parent.
    void asParent(int64_t parentId) {
        Statement children = db_.prepare(R"(
            SELECT u.id, u.name FROM guardianships g JOIN users u ON u.id = g.child_id
            WHERE g.guardian_id = ? ORDER BY g.rowid)");
        children.bind(parentId);
        std::vector<std::pair<int64_t, std::string>> list;
        while (children.step())
            list.emplace_back(children.integer(0), firstName(children.text(1)));
        for (const auto& [childId, first] : list)
            child(childId, first);
    }

    // Tells one parent about one child, with the child's first name in the titles since a parent
    // may have several. Absences and invoices also put the child's schools into schools_, which is
    // how a parent comes to get school news.
    void child(int64_t childId, const std::string& first) {
        Statement missed = db_.prepare(R"(
            SELECT a.class_title, a.missed_at, a.reason_at, a.decision, c.institution_id FROM absences a
            JOIN classes c ON c.id = a.class_id WHERE a.user_id = ? ORDER BY a.missed_at)");
        missed.bind(childId);
        while (missed.step()) {
            schools_.insert(missed.integer(4));
            add(time(missed.text(1)) + hours(2), first + " missed " + missed.text(0),
                "Give a reason on " + first + "'s page.");
            if (missed.text(3) == "excused")
                add(time(missed.text(2)) + days(1), first + "'s absence was excused: " + missed.text(0),
                    "The school excused this missed class.");
        }

        Statement marked = db_.prepare(R"(
            SELECT a.title, COALESCE(a.max_score, 0), s.handed_in_at, s.score, a.due_at FROM submissions s
            JOIN assignments a ON a.id = s.assignment_id
            WHERE s.user_id = ? AND s.score IS NOT NULL AND s.marked AND s.released ORDER BY s.handed_in_at)");
        // The same conditions and the same markedAt() times as in asLearner, so parent and child
        // hear of a mark at the same moment.
        marked.bind(childId);
        while (marked.step())
            if (!marked.isNull(4) && time(marked.text(4)) < now_)
                add(markedAt(time(marked.text(4)), time(marked.text(2))),
                    first + "'s work was marked: " + marked.text(0),
                    "Score: " + std::to_string(marked.integer(3)) + " out of " +
                        std::to_string(marked.integer(1)) + ".");

        const std::string today = isoDate(now_);
        // Lines and payments are summed in separate subqueries because joining both tables would
        // multiply the rows: with two lines and three payments, each line would count three times.
        // Reversed payments are left out of what was paid.
        Statement invoices = db_.prepare(R"(
            SELECT v.number, v.term, v.issued_on, v.due_on, v.institution_id,
                   (SELECT COALESCE(SUM(amount), 0) FROM invoice_lines WHERE invoice_id = v.id),
                   (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = v.id AND reversed = 0)
            FROM invoices v WHERE v.child_id = ? ORDER BY v.issued_on)");
        invoices.bind(childId);
        while (invoices.step()) {
            schools_.insert(invoices.integer(4));
            const std::string number = invoices.text(0), term = invoices.text(1);
            const int64_t total = invoices.integer(5), paid = invoices.integer(6);
            add(onDay(invoices.text(2), hours(9)), "New invoice for " + first,
                number + ": " + (term.empty() ? "" : term + ", ") + moneyText(total) + ".");
            // Dates written year first compare correctly as text, and an invoice due today is not
            // yet overdue. One due on 2025-03-04 is told at nine on the 5th, Lagos time. What is
            // owed is worked out as of now, so an invoice paid late but in full brings no alert.
            if (total > paid && invoices.text(3) < today)
                add(onDay(invoices.text(3), hours(33)), "Fees overdue for " + first,
                    number + ": " + moneyText(total - paid) + " left to pay.");
        }

        Statement payments = db_.prepare(R"(
            SELECT p.receipt_no, p.paid_on, p.amount, p.reversed, v.number FROM payments p
            JOIN invoices v ON v.id = p.invoice_id WHERE v.child_id = ? ORDER BY p.paid_on)");
        payments.bind(childId);
        while (payments.step()) {
            const std::string amount = moneyText(payments.integer(2));
            add(onDay(payments.text(1), hours(12)), "Payment received for " + first,
                payments.text(0) + ": " + amount + " towards " + payments.text(4) + ".");
            // A reversed payment keeps its "received" alert from noon and gets this second one at
            // ten the next morning.
            if (payments.integer(3) != 0)
                add(onDay(payments.text(1), hours(34)), "Payment reversed: " + payments.text(0),
                    amount + " no longer counts towards " + payments.text(4) + ".");
        }
    }

    // Lessons are found by who hosts them, but work and absences by the classes the person
    // teaches, so the two can cover different classes.
    void asTeacher(int64_t teacherId) {
        Statement lessons = db_.prepare(R"(
            SELECT l.title, l.starts_at, l.cancelled, c.name, c.institution_id, l.id, i.slug FROM live_classes l
            JOIN classes c ON c.id = l.class_id JOIN institutions i ON i.id = c.institution_id
            WHERE l.host_id = ? ORDER BY l.starts_at)");
        lessons.bind(teacherId);
        while (lessons.step()) {
            const TimePoint start = time(lessons.text(1));
            const AlertLink room = liveClassLink(lessons.text(6), lessons.integer(5));
            schools_.insert(lessons.integer(4));
            // The same times as in asLearner, so the host and the learners are told together.
            if (lessons.integer(2) != 0)
                add(std::min(start - days(2), now_ - hours(3)), "Class called off: " + lessons.text(0),
                    lessons.text(3) + ": the learners have been told.", room);
            else
                add(start - minutes(15), "Live class soon: " + lessons.text(0),
                    "Your class " + lessons.text(3) + " starts in 15 minutes.", room);
        }

        Statement handedIn = db_.prepare(R"(
            SELECT a.title, u.name, s.handed_in_at, s.late, c.name, a.id, i.slug FROM submissions s
            JOIN assignments a ON a.id = s.assignment_id
            JOIN teaching t ON t.class_id = a.class_id AND t.user_id = ?
            JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
            JOIN users u ON u.id = s.user_id ORDER BY s.handed_in_at)");
        handedIn.bind(teacherId);
        while (handedIn.step())
            add(time(handedIn.text(2)), handedInTitle(handedIn.integer(3) != 0, handedIn.text(0)),
                handedIn.text(1) + ", " + handedIn.text(4),
                assignmentLink(handedIn.text(6), handedIn.integer(5)));

        Statement reasons = db_.prepare(R"(
            SELECT a.class_title, u.name, a.reason_at FROM absences a
            JOIN teaching t ON t.class_id = a.class_id AND t.user_id = ?
            JOIN users u ON u.id = a.user_id WHERE a.reason_at IS NOT NULL ORDER BY a.reason_at)");
        reasons.bind(teacherId);
        while (reasons.step())
            add(time(reasons.text(2)), "Reason given for a missed class",
                reasons.text(1) + " missed " + reasons.text(0) + ".");
    }

    // Covers only approved schools whose dashboard the person may use; those not approved are left
    // to asApplicant(), so no school is handled by both.
    void asSchoolStaff(int64_t userId) {
        Statement schools = db_.prepare(R"(
            SELECT i.id FROM memberships m JOIN institutions i ON i.id = m.institution_id
            WHERE m.user_id = ? AND i.status = 'approved' AND m.permissions LIKE '%inst.dashboard%')");
        schools.bind(userId);
        std::vector<int64_t> ids;
        while (schools.step())
            ids.push_back(schools.integer(0));
        for (int64_t school : ids) {
            schools_.insert(school);
            Statement payments = db_.prepare(R"(
                SELECT p.receipt_no, p.paid_on, p.amount, p.reversed, u.name FROM payments p
                JOIN invoices v ON v.id = p.invoice_id JOIN users u ON u.id = v.child_id
                WHERE v.institution_id = ? ORDER BY p.paid_on)");
            payments.bind(school);
            while (payments.step()) {
                const std::string amount = moneyText(payments.integer(2));
                // Noon and ten the next morning, as in child(), so the school and the parent see a
                // payment and its reversal at the same times.
                add(onDay(payments.text(1), hours(12)), "Payment recorded: " + payments.text(0),
                    payments.text(4) + ": " + amount + ".");
                if (payments.integer(3) != 0)
                    add(onDay(payments.text(1), hours(34)), "Payment reversed: " + payments.text(0),
                        payments.text(4) + ": " + amount + " no longer counts.");
            }

            Statement overdue = db_.prepare(R"(
                SELECT v.number, v.due_on, u.name,
                       (SELECT COALESCE(SUM(amount), 0) FROM invoice_lines WHERE invoice_id = v.id) -
                       (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = v.id AND reversed = 0)
                FROM invoices v JOIN users u ON u.id = v.child_id
                WHERE v.institution_id = ? AND v.due_on < ? ORDER BY v.due_on)");
            // The query returns every invoice past its date, also those settled or overpaid, where
            // the difference is zero or below. The test in the loop drops these.
            overdue.bind(school, isoDate(now_));
            while (overdue.step())
                if (overdue.integer(3) > 0)
                    add(onDay(overdue.text(1), hours(33)), "Invoice overdue: " + overdue.text(0),
                        overdue.text(2) + " has " + moneyText(overdue.integer(3)) + " left to pay.");

            Statement joined = db_.prepare(R"(
                SELECT u.name, u.created_at, m.role_names FROM memberships m JOIN users u ON u.id = m.user_id
                WHERE m.institution_id = ? AND u.created_at > ? ORDER BY u.created_at)");
            // Goes by when the account was made, not by when the membership began. Times are
            // compared as text, which works because both sides are written in the same ISO form.
            joined.bind(school, isoTime(now_ - days(45)));
            while (joined.step()) {
                const std::string role = listHas(joined.text(2), "Teacher") ? "teacher" : "learner";
                add(time(joined.text(1)) + hours(1), "New " + role + ": " + joined.text(0),
                    "Joined the school on ORLAVI.");
            }
        }
    }

    void asApplicant(int64_t userId) {
        Statement applications = db_.prepare(R"(
            SELECT i.name, i.status, i.submitted_at,
                   (SELECT d.created_at FROM decisions d WHERE d.subject_type = 'institution' AND d.subject_id = i.id
                    ORDER BY d.id DESC LIMIT 1),
                   (SELECT d.reason FROM decisions d WHERE d.subject_type = 'institution' AND d.subject_id = i.id
                    ORDER BY d.id DESC LIMIT 1)
            FROM memberships m JOIN institutions i ON i.id = m.institution_id
            WHERE m.user_id = ? AND i.status <> 'approved' AND m.permissions LIKE '%inst.dashboard%')");
        // The two subqueries pick the decision with the highest id in the same way, so the time
        // and the reason always come from the same one.
        applications.bind(userId);
        while (applications.step()) {
            const std::string name = applications.text(0), status = applications.text(1);
            const TimePoint submitted = time(applications.text(2));
            add(submitted + minutes(5), "Application received: " + name,
                "We will check it, usually within a working day or two, and tell you here.");
            // Asking for more information needs a decision on record, since that supplies both the
            // time and the text.
            if (status == "pending")
                add(submitted + days(1), "Application in review: " + name,
                    "An ORLAVI reviewer is checking the documents.");
            else if (status == "info_requested" && !applications.isNull(3))
                add(time(applications.text(3)), "More information needed for " + name, applications.text(4));
        }

        Statement profile = db_.prepare(R"(
            SELECT p.status, p.submitted_at,
                   (SELECT d.created_at FROM decisions d WHERE d.subject_type = 'professional' AND d.subject_id = p.user_id
                    AND d.decision = 'approve' ORDER BY d.id DESC LIMIT 1)
            FROM professional_profiles p WHERE p.user_id = ?)");
        profile.bind(userId);
        // Only an approving decision dates the second alert. An approved profile without one gets
        // just the first.
        if (profile.step()) {
            const TimePoint submitted = time(profile.text(1));
            add(submitted, "Educator application received",
                "We will check your documents, usually within a working day or two.");
            if (profile.text(0) == "approved" && !profile.isNull(2))
                add(time(profile.text(2)), "Educator profile approved",
                    "You can now teach your own classes on ORLAVI.");
        }
    }

    void asConsole(int64_t userId) {
        Statement me = db_.prepare("SELECT platform_permissions FROM users WHERE id = ?");
        me.bind(userId);
        // An account that is not found gets an empty list, so every check below fails and nothing
        // is added.
        const std::string rights = me.step() ? me.text(0) : "[]";
        me.finish();
        // Each right opens its own list, and someone with all three gets all of them. Only
        // applications still open are told here; once approved or refused they no longer appear.
        if (listHas(rights, "admin.institutions.review")) {
            Statement waiting = db_.prepare(R"(
                SELECT name, type, state, submitted_at FROM institutions
                WHERE type <> 'educator' AND status IN ('pending', 'info_requested') ORDER BY submitted_at)");
            while (waiting.step())
                add(time(waiting.text(3)), "New application: " + waiting.text(0),
                    std::string(waiting.text(1) == "school" ? "School" : "Organisation") + " in " +
                        waiting.text(2) + ", waiting for review.");
        }
        if (listHas(rights, "admin.professionals.review")) {
            Statement waiting = db_.prepare(R"(
                SELECT u.name, p.headline, p.submitted_at FROM professional_profiles p JOIN users u ON u.id = p.user_id
                WHERE p.status = 'pending' ORDER BY p.submitted_at)");
            while (waiting.step())
                add(time(waiting.text(2)), "Educator application: " + waiting.text(0), waiting.text(1));
        }
        if (listHas(rights, "admin.users.view")) {
            Statement suspended = db_.prepare(R"(
                SELECT name, COALESCE(last_seen_at, created_at), COALESCE(status_reason, '') FROM users
                WHERE status = 'suspended' ORDER BY id)");
            // The same two hours after the last visit as in the activity log. An account never
            // seen counts from when it was made.
            while (suspended.step())
                add(time(suspended.text(1)) + hours(2), "Account suspended: " + suspended.text(0),
                    suspended.text(2));
        }
    }

    // Every other week the schools one is in send their news.
    void schoolNews() {
        static const char* const news[] = {
            "The school closes early on Friday for the staff meeting.",
            "Mid-term tests start next week. Check the calendar for your class.",
            "The parents' association meets on Saturday at 10 am in the school hall.",
            "Inter-house sports hold on Friday. Come in your house colours.",
            "The library has new books for every class. Borrow one this week.",
        };
        // A school still waiting for approval can be in the set through a lesson or an invoice,
        // but sends no news.
        for (int64_t school : schools_) {
            Statement st = db_.prepare("SELECT name FROM institutions WHERE id = ? AND status = 'approved'");
            st.bind(school);
            if (!st.step())
                continue;
            const std::string title = "Message from " + st.text(0);
            // The school's id shifts both the day and the text, so that schools do not all write
            // the same thing on the same day. School 4 starts seven days ago with the fifth text,
            // then goes to the first text at 21 days, and ends at 203 days.
            for (int fortnight = 0; fortnight < 15; ++fortnight)
                add(SchoolTimes::previousPeriod(now_ - days(3 + 14 * fortnight + school), ClassHours::Day),
                    title, news[size_t(fortnight + school) % std::size(news)]);
        }
    }

    Database& db_;
    const TimePoint now_;
    std::vector<Alert> alerts_;
    // A set, so a school met through many lessons, invoices and roles still sends its news once
    // per round.
    std::set<int64_t> schools_;
};

} // namespace

// Opens no transaction of its own, so whether the alerts are written as one unit is up to the
// caller.
void seedAlerts(Database& db, TimePoint now) {
    // The accounts of the demo (by e-mail, or name without one): how many alerts
    // each keeps, the newest, and how many of those are unread.
    struct Quota {
        const char* who;
        // An upper limit and not a target: an account with fewer alerts keeps what it has, and
        // nothing is made up to reach the number.
        int kept;
        int unread;
    };
    static const Quota quotas[] = {
        {"ada@orlavi.test", 320, 12}, {"ngozi@orlavi.test", 45, 4},  {"Tolu Bello", 12, 2},
        {"kemi@orlavi.test", 30, 3},  {"daniel@orlavi.test", 25, 5}, {"halima@orlavi.test", 10, 1},
        {"joseph@orlavi.test", 8, 2}, {"funmi@orlavi.test", 8, 2},   {"chidi@orlavi.test", 8, 2},
        {"musa@orlavi.test", 8, 1},   {"bola@orlavi.test", 8, 1},    {"grace@orlavi.test", 8, 1},
        {"tunde@orlavi.test", 8, 2},  {"zainab@orlavi.test", 8, 2},
    };
    AlertMaker maker(db, now);
    for (const Quota& quota : quotas) {
        const int64_t userId = db.scalar("SELECT id FROM users WHERE COALESCE(email, name) = ?", quota.who);
        // No account by that e-mail or name: its line in the table is passed over and the rest go
        // on.
        if (userId == 0)
            continue;
        std::vector<Alert> alerts = maker.forUser(userId);
        // The oldest are at the front, so 350 alerts with a limit of 320 lose the first 30. The
        // size test is needed because counting back from the end of a shorter list would go past
        // its beginning.
        if (alerts.size() > size_t(quota.kept))
            alerts.erase(alerts.begin(), alerts.end() - quota.kept);
        // Taking the smaller number keeps the unsigned subtraction from going below zero. With 320
        // alerts and 12 unread, places 0 to 307 are read and 308 to 319 are not; with one alert
        // and 2 unread, that one is unread.
        const size_t firstUnread = alerts.size() - std::min(alerts.size(), size_t(quota.unread));
        for (size_t i = 0; i < alerts.size(); ++i) {
            std::optional<TimePoint> readAt;
            // Read half an hour after it was told, but at the latest a minute ago: an alert from
            // ten minutes ago would otherwise be read twenty minutes from now. An empty time
            // leaves the alert unread.
            if (i < firstUnread)
                readAt = std::min(alerts[i].at + minutes(30), now - minutes(1));
            writeAlert(db, {userId, alerts[i].title, alerts[i].body, alerts[i].link, alerts[i].at, readAt});
        }
    }
}

} // namespace demo
