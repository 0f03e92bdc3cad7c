/*
 * Defines the tables behind the dashboards and fills them with demo data, along with invoices and
 * payments for learners who have none. The schema has to be applied before the seeding, which
 * inserts into its tables and also looks up schools, people, memberships and enrolments that must
 * already be there. One transaction wraps the whole run. The names of the term and session are
 * worked out first, because later steps write them into their rows. Dates are counted from a
 * single current time, and random figures come from generators with fixed seeds.
 */
#include "seed_dashboards.h"

#include "school_times.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace demo {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// A school has one row of facts, and one row of activity for each day. The seeder fills both of
// those tables without naming columns, so adding or moving a column there means changing its
// inserts too. The tables are created without a check for existing ones, so the script can be
// applied only once to a database.
const char* const kDashboardsSchema = R"SQL(
CREATE TABLE school_events (
    id INTEGER PRIMARY KEY,
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    day TEXT NOT NULL,
    end_day TEXT,
    cat TEXT NOT NULL,
    title TEXT NOT NULL,
    label TEXT NOT NULL DEFAULT '',
    starts TEXT,
    ends TEXT,
    description TEXT NOT NULL DEFAULT ''
);
CREATE INDEX school_events_by_day ON school_events(institution_id, day);

CREATE TABLE school_facts (
    institution_id INTEGER PRIMARY KEY REFERENCES institutions(id),
    session TEXT NOT NULL DEFAULT '',
    term TEXT NOT NULL DEFAULT '',
    decision_reason TEXT NOT NULL DEFAULT '',
    staff_on_site INTEGER NOT NULL DEFAULT 0,
    open_alerts INTEGER NOT NULL DEFAULT 0,
    pending_invites INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE school_activity (
    institution_id INTEGER NOT NULL REFERENCES institutions(id),
    day TEXT NOT NULL,
    tests INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (institution_id, day)
);

CREATE TABLE ai_drafts (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    title TEXT NOT NULL,
    kind TEXT NOT NULL,
    created_at TEXT NOT NULL,
    reviewed INTEGER NOT NULL DEFAULT 0
);
)SQL";

class DashboardSeeder {
public:
    DashboardSeeder(Database& db, TimePoint now)
        : db_(db)
        , now_(std::chrono::floor<minutes>(now)) {}

    // terms() has to come first: facts(), calendars() and fees() use the session and term names it
    // sets, and would otherwise write empty ones.
    void run() {
        terms();
        facts();
        calendars();
        activity();
        fees();
        drafts();
    }

private:
    int64_t school(const char* slug) {
        return db_.scalar("SELECT id FROM institutions WHERE slug = ?", slug);
    }
    int64_t person(const char* email) { return db_.scalar("SELECT id FROM users WHERE email = ?", email); }
    // A day as text, counted from today in the schools' zone.
    std::string day(int offset) const { return isoDate(now_ + kSchoolOffset + days(offset)); }
    // The school day `offset` days from today, or the first one after it (the
    // last one before it, for a day gone by).
    int schoolDay(int offset) const {
        // Today counts as a day to come, so it moves forward. If days 6 and 7 are not school days,
        // 6 becomes 8; if days -3 and -4 are not, -3 becomes -5. A past day therefore never slides
        // into the future.
        while (!SchoolTimes::isSchoolDay(now_ + days(offset)))
            offset += offset >= 0 ? 1 : -1;
        return offset;
    }

    // The school year starts in September, in three terms.
    void terms() {
        // Takes the date in the schools' zone, since around midnight the month there can differ
        // from the month in UTC.
        const std::chrono::year_month_day today(std::chrono::floor<days>(now_ + kSchoolOffset));
        const int year = int(today.year());
        const unsigned month = unsigned(today.month());
        // From January to August the school year is the one that began the September before: April
        // 2025 gives 2024/25, and September 2025 gives 2025/26.
        const int start = month >= 9 ? year : year - 1;
        session_ = std::to_string(start) + "/" + std::to_string((start + 1) % 100);
        // September to December is the first term, January to April the second and May to August
        // the third.
        term_ = month >= 9 ? "First term" : month <= 4 ? "Second term" : "Third term";
    }

    void facts() {
        struct Fact {
            const char* slug;
            int openAlerts;
            int invites;
            const char* reason;
        };
        const std::vector<Fact> facts = {
            {"greenfield-academy", 2, 3, ""}, {"riverside-college", 0, 1, ""}, {"harmattan-hills", 1, 0, ""},
            {"sunrise-montessori", 0, 0, ""}, {"palmgrove-academy", 0, 0, ""},
        };
        for (const Fact& f : facts) {
            // Most of the staff are in today: all but one or two of the school's members who teach or run it.
            const int64_t id = school(f.slug);
            const int64_t staff =
                db_.scalar("SELECT COUNT(*) FROM memberships WHERE institution_id = ? AND "
                           "(permissions LIKE '%inst.teaching%' OR permissions LIKE '%inst.dashboard%')",
                           id);
            // Two or fewer are all counted as present, which keeps small schools from showing
            // nobody. Above that one is away, plus one more for every full eight: 3 gives 2, and
            // 10 gives 8.
            const int64_t onSite = staff > 2 ? staff - 1 - staff / 8 : staff;
            db_.run("INSERT INTO school_facts VALUES (?, ?, ?, ?, ?, ?, ?)", id, session_, term_, f.reason,
                    onSite, f.openAlerts, f.invites);
        }
    }

    // Holidays keep their days; everything else the school holds is on school days,
    // ending on one too.
    void event(int64_t school, int on, std::optional<int> until, const char* cat, const std::string& title,
               const char* label, std::optional<const char*> starts = std::nullopt,
               std::optional<const char*> ends = std::nullopt, const char* description = "") {
        // The category is turned into a string because comparing two char pointers would compare
        // addresses, not text.
        if (std::string(cat) != "holiday") {
            // The length is taken before the start moves, so that the event keeps its span.
            // Examinations on days 38 to 42 have a length of 4; if the start moves to 40, the end
            // moves to 44 and then back to the nearest school day. That search stops at the start
            // at the latest, as the start is itself a school day.
            const int length = until ? *until - on : 0;
            on = schoolDay(on);
            if (until) {
                until = on + length;
                while (!SchoolTimes::isSchoolDay(now_ + days(*until)))
                    --*until;
            }
        }
        db_.run("INSERT INTO school_events (institution_id, day, end_day, cat, title, label, starts, ends, "
                "description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                school, day(on), until ? std::optional<std::string>(day(*until)) : std::nullopt, cat, title,
                label, starts, ends, description);
    }

    // The offsets run from 40 days ago to 70 days ahead, so whenever the data is made each
    // calendar has events behind, around and ahead of today.
    void calendars() {
        for (const char* slug : {"greenfield-academy", "riverside-college", "harmattan-hills"}) {
            const int64_t id = school(slug);
            event(id, -40, std::nullopt, "term", term_ + " begins", "Term", std::nullopt, std::nullopt,
                  "Resumption for all classes.");
            event(id, -12, std::nullopt, "meeting", "Parent-teacher meeting", "Meeting", "16:00", "17:30",
                  "In the main hall. Parents meet each class teacher.");
            event(id, -3, std::nullopt, "test", "Continuous assessment: English", "Test", "09:00", "10:00");
            event(id, 0, std::nullopt, "event", "Inter-house sports heats", "Sports", "14:00", std::nullopt);
            event(id, 6, std::nullopt, "test", "Mid-term test: Mathematics", "Test", "09:00", "10:30",
                  "Bring a ruler and a calculator.");
            event(id, 10, 14, "holiday", "Mid-term break", "Holiday");
            event(id, 21, std::nullopt, "holiday", "Public holiday", "Holiday");
            event(id, 27, std::nullopt, "event", "Science fair", "School event", "10:00", "14:00",
                  "Projects from every class are on show. Families are welcome.");
            event(id, 38, 42, "exam", "End-of-term examinations", "Exams", std::nullopt, std::nullopt,
                  "The timetable is on the notice board and the website.");
            event(id, 45, std::nullopt, "term", term_ + " ends", "Term");
            event(id, 70, std::nullopt, "term", "Next term begins", "Term");
        }
    }

    // Tests taken each day of the last two weeks: a few per class, none at weekends.
    void activity() {
        // The fixed seed repeats the same sequence on each run. The schools share the generator,
        // so changing their order or the number of draws changes the figures of those that follow.
        std::mt19937 random(20250409);
        for (const char* slug : {"greenfield-academy", "riverside-college", "harmattan-hills"}) {
            const int64_t id = school(slug);
            // A learner in several classes of the school is counted once.
            const int64_t learners = db_.scalar(
                "SELECT COUNT(DISTINCT e.user_id) FROM enrolments e JOIN classes c ON c.id = e.class_id "
                "WHERE c.institution_id = ?",
                id);
            for (int offset = -13; offset <= 0; ++offset) {
                const std::chrono::weekday weekday(
                    std::chrono::floor<days>(now_ + kSchoolOffset + days(offset)));
                const bool weekend = weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
                // The result runs from 0 to one below a quarter of the learners: 40 learners give
                // 0 to 9. The lower bound of 1 prevents a remainder by zero in a school with fewer
                // than four. Weekends draw no number at all.
                const int64_t taken =
                    weekend ? 0 : int64_t(random() % uint32_t(std::max<int64_t>(learners / 4, 1)));
                db_.run("INSERT INTO school_activity VALUES (?, ?, ?)", id, day(offset), taken);
            }
        }
    }

    // The term's invoices for every learner of the schools that have none yet,
    // paid in full, in part or not at all.
    void fees() {
        std::mt19937 random(7);
        // The prefix for invoice and receipt numbers, and the tuition in whole units; what is
        // stored is a hundred times as much, so 165000 becomes 16500000.
        const std::map<std::string, std::pair<const char*, int64_t>> tuition = {
            {"greenfield-academy", {"GFA", 165000}},
            {"riverside-college", {"RVC", 210000}},
            {"harmattan-hills", {"HHS", 120000}}};
        const std::string term = term_ + " " + session_;
        for (const auto& [slug, look] : tuition) {
            const int64_t id = school(slug.c_str());
            // One invoice at this school, from whatever term, is enough to leave a learner out.
            // The fixed order matters because each learner takes the next numbers from the
            // generator.
            Statement learners = db_.prepare(R"(
                SELECT DISTINCT e.user_id FROM enrolments e JOIN classes c ON c.id = e.class_id
                WHERE c.institution_id = ?1
                  AND NOT EXISTS (SELECT 1 FROM invoices v WHERE v.child_id = e.user_id AND v.institution_id = ?1)
                ORDER BY e.user_id)");
            learners.bind(id);
            // The ids are collected before anything is inserted, because the query reads the
            // invoices table that the loop below adds to.
            std::vector<int64_t> ids;
            while (learners.step())
                ids.push_back(learners.integer(0));
            learners.reset();
            // Starts again at 500 for each school; the prefix keeps the numbers of different
            // schools apart.
            int number = 500;
            for (int64_t learner : ids) {
                const int64_t amount = look.second * 100;
                // Issued 30 days ago and due between 15 days ago and 24 days ahead, so some
                // invoices are already past their due date.
                db_.run("INSERT INTO invoices (child_id, institution_id, number, term, issued_on, due_on) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        learner, id, std::string(look.first) + "-T-" + std::to_string(number++), term,
                        day(-30), day(int(random() % 40) - 15));
                // Has to be read before the invoice line goes in, which would become the last
                // insert.
                const int64_t invoice = db_.lastId();
                db_.run("INSERT INTO invoice_lines (invoice_id, label, amount) VALUES (?, 'Tuition', ?)",
                        invoice, amount);
                // One roll decides both amount and date. 0 to 5 pays in full 1 to 6 days ago, 6 or
                // 7 pays half 7 or 8 days ago, and 8 or 9 pays nothing and gets no payment row.
                // The roll is made signed before it is negated, as an unsigned value would wrap
                // round.
                const uint32_t roll = random() % 10;
                const int64_t paid = roll < 6 ? amount : roll < 8 ? amount / 2 : 0;
                if (paid > 0)
                    db_.run("INSERT INTO payments (invoice_id, receipt_no, paid_on, method, amount) "
                            "VALUES (?, ?, ?, 'bank_transfer', ?)",
                            invoice, std::string(look.first) + "-R-" + std::to_string(30000 + invoice),
                            day(-int(roll) - 1), paid);
            }
        }
    }

    // The ages are in hours before the current time, so the drafts stay recent whenever the data
    // is made. Each address must belong to a user already in the database.
    void drafts() {
        struct Draft {
            const char* who;
            const char* title;
            const char* kind;
            int hoursAgo;
            bool reviewed;
        };
        const std::vector<Draft> drafts = {
            {"daniel@orlavi.test", "Algebra: solving for x, lesson plan", "lesson_plan", 5, false},
            {"daniel@orlavi.test", "Persuasive writing quiz", "quiz", 26, true},
            {"daniel@orlavi.test", "States of matter, class notes", "notes", 72, true},
            {"halima@orlavi.test", "Quadratic equations worksheet", "worksheet", 30, false},
            {"grace@orlavi.test", "WAEC mathematics revision plan", "lesson_plan", 50, true},
        };
        for (const Draft& d : drafts)
            db_.run(
                "INSERT INTO ai_drafts (user_id, title, kind, created_at, reviewed) VALUES (?, ?, ?, ?, ?)",
                person(d.who), d.title, d.kind, isoTime(now_ - hours(d.hoursAgo)), d.reviewed);
    }

    Database& db_;
    TimePoint now_;
    // Empty until terms() has run, like the term name below.
    std::string session_;
    std::string term_;
};

} // namespace

const char* dashboardsSchema() {
    return kDashboardsSchema;
}

// The commit is reached only when every step has returned, so an exception on the way leaves
// before it.
void seedDashboards(Database& db, TimePoint now) {
    Transaction transaction(db);
    DashboardSeeder(db, now).run();
    transaction.commit();
}

} // namespace demo
