// The activity log of the demo data. Every entry comes from a record the data
// holds, by the one who could have done it, at the time the record says: the
// accounts' sign-ins (their tokens), registrations, applications and the
// decisions on them (all by the super admin), suspensions, work and tests
// handed in, reasons for missed classes, and payments recorded by each
// school's staff.

#include "activity_words.h"
#include "seed.h"

#include <chrono>
#include <string>
#include <vector>

namespace demo {

namespace {

using std::chrono::hours;

struct Entry {
    std::optional<int64_t> actor;
    std::string action, subjectType;
    int64_t subjectId;
    std::string description, at;
};

class ActivitySeeder {
public:
    ActivitySeeder(Database& db, TimePoint now)
        : db_(db)
        , now_(isoTime(now)) {}

    void run() {
        tunde_ = db_.scalar("SELECT id FROM users WHERE email = 'tunde@orlavi.test'");
        signIns();
        registrations();
        applications();
        decisions();
        suspensions();
        handIns();
        reasons();
        payments();
        Statement insert = db_.prepare(R"(
            INSERT INTO activity (actor_id, action, subject_type, subject_id, description, ip, created_at)
            VALUES (?, ?, ?, ?, ?, ?, ?))");
        for (const Entry& e : entries_) {
            if (e.at >= now_) // nothing is logged before it happens
                continue;
            insert.reset();
            insert.bind(e.actor, e.action, e.subjectType, e.subjectId, e.description, addressOf(e.actor),
                        e.at);
            insert.run();
        }
    }

private:
    // Each person signs in from an address of their own.
    static std::string addressOf(std::optional<int64_t> who) {
        const int64_t n = who.value_or(0);
        return "102.89." + std::to_string(n / 250 % 250 + 1) + "." + std::to_string(n % 250 + 1);
    }

    template <typename Row> void each(const char* sql, Row row) {
        Statement st = db_.prepare(sql);
        while (st.step())
            row(st);
    }
    void add(std::optional<int64_t> actor, std::string action, std::string subjectType, int64_t subjectId,
             std::string description, std::string at) {
        entries_.push_back({actor, std::move(action), std::move(subjectType), subjectId,
                            std::move(description), std::move(at)});
    }

    // Every sign-in the accounts' tokens record; one that waited for its code went on when it was given.
    void signIns() {
        each(R"(SELECT t.user_id, t.device_name, t.signed_in_at, u.totp_secret IS NOT NULL FROM tokens t
                JOIN users u ON u.id = t.user_id WHERE t.profile_guardian_id IS NULL ORDER BY t.id)",
             [&](Statement& st) {
                 const bool twoStep = st.integer(3) != 0;
                 add(st.integer(0), "auth.signed_in", "user", st.integer(0),
                     words::signedIn(st.text(1), twoStep), st.text(2));
                 if (twoStep) {
                     const TimePoint at =
                         parseIsoTime(st.text(2)).value_or(TimePoint()) + std::chrono::seconds(40);
                     add(st.integer(0), "auth.two_step_passed", "user", st.integer(0),
                         "Gave the two-step code", isoTime(at));
                 }
             });
    }

    // Accounts made by their owners; a child's profile by the parent who added it.
    void registrations() {
        each(R"(SELECT u.id, u.kind, u.created_at, u.email IS NULL, g.guardian_id, u.name,
                       EXISTS (SELECT 1 FROM professional_profiles p WHERE p.user_id = u.id)
                       OR EXISTS (SELECT 1 FROM institutions i WHERE i.applied_by = u.id),
                       u.platform_permissions NOT IN ('', '[]')
                FROM users u LEFT JOIN guardianships g ON g.child_id = u.id ORDER BY u.id)",
             [&](Statement& st) {
                 if (st.integer(3) != 0 && !st.isNull(4))
                     add(st.integer(4), "child.added", "user", st.integer(0),
                         "Added " + st.text(5) + "'s profile", st.text(2));
                 else if (st.integer(3) == 0 && st.integer(7) == 0) // platform staff are made, not registered
                     add(st.integer(0), "auth.registered", "user", st.integer(0),
                         words::registered(st.text(1), st.integer(6) != 0), st.text(2));
             });
    }

    void applications() {
        each(
            R"(SELECT id, name, submitted_at, applied_by FROM institutions WHERE applied_by IS NOT NULL AND type <> 'educator' ORDER BY id)",
            [&](Statement& st) {
                add(st.integer(3), "institution.applied", "institution", st.integer(0),
                    words::applied(st.text(1)), st.text(2));
            });
    }

    void decisions() {
        each(R"(SELECT d.subject_type, d.subject_id, d.decision, d.by_id, d.created_at,
                       COALESCE(i.name, u.name, '') FROM decisions d
                LEFT JOIN institutions i ON d.subject_type = 'institution' AND i.id = d.subject_id
                LEFT JOIN users u ON d.subject_type = 'professional' AND u.id = d.subject_id ORDER BY d.id)",
             [&](Statement& st) {
                 add(st.optInteger(3), words::decisionAction(st.text(0), st.text(2)), st.text(0),
                     st.integer(1), words::decided(st.text(2), st.text(5)), st.text(4));
             });
    }

    // Two hours after the account was last seen, as the console's alerts tell.
    void suspensions() {
        each(
            R"(SELECT id, name, COALESCE(last_seen_at, created_at) FROM users WHERE status = 'suspended' ORDER BY id)",
            [&](Statement& st) {
                const TimePoint seen = parseIsoTime(st.text(2)).value_or(TimePoint());
                const TimePoint now = parseIsoTime(now_).value_or(seen);
                add(tunde_, "user.suspended", "user", st.integer(0), words::suspended(st.text(1)),
                    isoTime(std::min(seen + hours(2), now - std::chrono::minutes(1))));
            });
    }

    void handIns() {
        each(R"(SELECT s.user_id, s.assignment_id, a.title, s.handed_in_at FROM submissions s
                JOIN assignments a ON a.id = s.assignment_id ORDER BY s.handed_in_at)",
             [&](Statement& st) {
                 add(st.integer(0), "assignment.handed_in", "assignment", st.integer(1),
                     words::handedIn(st.text(2)), st.text(3));
             });
        each(R"(SELECT t.user_id, t.exam_id, x.title, t.submitted_at, t.auto_submitted FROM exam_attempts t
                JOIN exams x ON x.id = t.exam_id WHERE t.submitted_at IS NOT NULL ORDER BY t.submitted_at)",
             [&](Statement& st) {
                 add(st.integer(0), "exam.handed_in", "exam", st.integer(1),
                     st.integer(4) != 0 ? words::handedInWhenTimeRanOut(st.text(2))
                                        : words::handedIn(st.text(2)),
                     st.text(3));
             });
    }

    void reasons() {
        each(
            R"(SELECT id, class_title, reason_at, reason_by FROM absences WHERE reason_at IS NOT NULL ORDER BY id)",
            [&](Statement& st) {
                add(st.optInteger(3), "absence.reason_given", "absence", st.integer(0),
                    words::reasonGiven(st.text(1)), st.text(2));
            });
    }

    // At noon in the schools' zone on the day paid, by the first of the school's staff who runs it.
    void payments() {
        each(R"(SELECT p.invoice_id, p.receipt_no, p.paid_on, u.name,
                       (SELECT m.user_id FROM memberships m WHERE m.institution_id = v.institution_id
                        AND m.permissions LIKE '%"inst.dashboard"%' ORDER BY m.rowid LIMIT 1)
                FROM payments p JOIN invoices v ON v.id = p.invoice_id JOIN users u ON u.id = v.child_id
                ORDER BY p.paid_on, p.id)",
             [&](Statement& st) {
                 add(st.optInteger(4), "invoice.payment_recorded", "invoice", st.integer(0),
                     words::paymentRecorded(st.text(1), st.text(3)), st.text(2) + "T11:00:00Z");
             });
    }

    Database& db_;
    const std::string now_;
    int64_t tunde_ = 0;
    std::vector<Entry> entries_;
};

} // namespace

void seedActivity(Database& db, TimePoint now) {
    Transaction transaction(db);
    ActivitySeeder(db, now).run();
    transaction.commit();
}

} // namespace demo
