/*
 * Fills the database with a demo world of schools, people, classes, lessons, work, absences, fees
 * and sign-ins, dated around one given moment. seed() runs a Seeder, which does its part in one
 * transaction, and then calls the separate seeders for dashboards, console, exams, activity and
 * alerts. Inside the Seeder small helpers write single rows, and larger steps call them in a fixed
 * order, because later steps look up the schools, classes and people of earlier ones in maps.
 * Lessons are remembered in memory as well, so that absences refer to lessons that were written.
 */
#include "seed.h"
#include "seed_assignments.h"

#include "school_times.h"
#include "secrets.h"
#include "seed_alerts.h"
#include "seed_dashboards.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace demo {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Hashing is the slow part of seeding: each distinct secret is hashed once, on
// all cores, and accounts that share a published demo password share its hash.
std::map<std::string, std::string> hashAll(const std::vector<std::string>& secrets) {
    // Sized before the threads start, so that each index has its own place and the workers can
    // write without a lock.
    std::vector<std::string> hashes(secrets.size());
    // Hands each index to one worker. A worker stops when the number it draws is past the end, so
    // with 14 secrets and four workers the counter finishes at 18.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < secrets.size();)
            hashes[i] = hashSecret(secrets[i]);
    };
    // An unknown number of cores is reported as 0 and becomes 1: then no thread is started and the
    // caller does all the work.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    // The results may be read only after the joins; until then a worker may still be writing.
    for (auto& t : threads)
        t.join();
    std::map<std::string, std::string> bySecret;
    for (size_t i = 0; i < secrets.size(); ++i)
        bySecret[secrets[i]] = hashes[i];
    return bySecret;
}

// Filled with designated initialisers, which must follow the order of these fields. A field moved
// here has to move in the people below as well.
struct NewUser {
    std::optional<std::string> email;
    std::string name;
    // A password or PIN used for an account has to be in the list at the start of run(), or user()
    // throws.
    std::string password;                  // "" for no login of its own
    std::string pin;                       // "" for no profile PIN
    bool twoStep = false;                  // with a two-step secret of its own,
    std::optional<std::string> chosenTotp; // random unless one is chosen
    std::string kind;
    // Start as empty arrays because a plain Json is null and would be stored as the text null
    // instead of [].
    Json roles = Json::array();
    Json personal = Json::array();
    Json platform = Json::array();
    std::string level, classYear;
    std::string status = "active";
    std::optional<std::string> statusReason;
    std::optional<std::string> phone;
    // Left out, the account counts as 400 days old.
    std::optional<std::string> createdAt;
    std::optional<std::string> lastSeenAt;
};

const Json kAllConsoleRights = {"admin.dashboard",
                                "admin.institutions.review",
                                "admin.institutions.decide",
                                "admin.professionals.review",
                                "admin.professionals.decide",
                                "admin.users.view",
                                "admin.users.manage",
                                "admin.audit.view"};

const char* const kBulkPassword = "people-2025";

// Holds the state of one run. The database and the options are held by reference and have to
// outlive it.
class Seeder {
public:
    // The moment is cut to whole minutes, so the times worked out from it carry no stray seconds.
    Seeder(Database& db, TimePoint now, const SeedOptions& options)
        : db_(db)
        , now_(std::chrono::floor<minutes>(now))
        , options_(options) {}

    void run();

private:
    // Statements are prepared once and run many times.
    Statement& statement(const char* sql) {
        // The key is the address of the SQL text, not its content. Callers pass string literals,
        // which stay at one address for the whole run; a temporary string would not do.
        auto& slot = statements_[sql];
        if (!slot)
            slot = std::make_unique<Statement>(db_.prepare(sql));
        slot->reset();
        return *slot;
    }
    // Binds the arguments to the question marks in order. It serves for UPDATE as well, but there
    // the returned id has no meaning and the callers drop it.
    template <typename... Args> int64_t insert(const char* sql, const Args&... args) {
        Statement& st = statement(sql);
        st.bind(args...);
        st.run();
        return db_.lastId();
    }

    // Offsets count from now_, and negative ones lie in the past. at() gives a full time, on()
    // just a date.
    std::string at(seconds offset) const { return isoTime(now_ + offset); }
    std::string on(days offset) const { return isoDate(now_ + offset); }

    int64_t user(const NewUser& u);
    int64_t institution(const std::string& slug, const std::string& name, const std::string& type,
                        const std::string& status, const std::string& category, const std::string& state,
                        const std::string& lga, days submittedAgo);
    void member(int64_t userId, int64_t institutionId, const Json& permissions, const Json& roleNames,
                const std::string& position = "");
    // Apart from institution() because the schools are written before their owners exist.
    void appliedFor(int64_t institutionId, int64_t userId) {
        insert("UPDATE institutions SET applied_by = ? WHERE id = ?", userId, institutionId);
    }
    int64_t klass(int64_t institutionId, const std::string& name, const std::string& level,
                  const std::string& year);
    void enrol(int64_t userId, int64_t classId) {
        insert("INSERT INTO enrolments VALUES (?, ?)", userId, classId);
    }
    void teach(int64_t userId, int64_t classId) {
        insert("INSERT INTO teaching VALUES (?, ?)", userId, classId);
    }
    // A class's week, the titles its teacher gave the coming lessons, and how
    // long its lessons last.
    struct ClassWeek {
        int64_t classId = 0;
        int64_t hostId = 0;
        ClassHours hours = ClassHours::Day;
        // In minutes. It has to exceed 5 for lessonsNow() to place a lesson that has already
        // begun.
        int duration = 45;
        // The subjects become the titles of past lessons, which absence() looks up by exact text.
        std::vector<WeeklyLesson> week;
        std::map<std::string, std::vector<std::string>> topics; // per subject, for the coming lessons
        int coming = 0;                                         // lessons published ahead
        // Counted from 0 among the coming lessons, so 1 is the second. The default of -1 matches
        // none.
        int calledOff = -1;                                     // the one of them that was called off
    };
    // What live() has written, kept in memory for comingLessons() and absence().
    struct Lesson {
        TimePoint start;
        std::string title;
    };
    void live(const ClassWeek& klass, const std::string& title, TimePoint start, bool cancelled = false);
    // A lesson on now (started a while ago, ending in 5 minutes) and, when `next`
    // is given, the one that follows it in 5 minutes.
    void lessonsNow(const ClassWeek& klass, const std::string& now, const std::string& next = "");
    void comingLessons(const ClassWeek& klass);
    void pastLessons(const ClassWeek& klass);

    // Carries the deadline as it really fell, after moving to a school day, so that handIn()
    // counts from there. It is empty for work without a deadline.
    struct Work {
        int64_t id;
        std::optional<TimePoint> due;
    };
    // Due about `dueIn` from now, on a school day at the hour the class's deadlines fall;
    // set in a lesson some days before.
    Work work(int64_t classId, const std::string& title, std::optional<seconds> dueIn, int maxScore = 100);
    // Handed in `fromDue` before (negative) or after the deadline.
    void handIn(const Work& work, int64_t userId, seconds fromDue, std::optional<int> score);
    // The learner missed the latest lesson of `subject` in the class at least `missedAgo` ago.
    int64_t absence(int64_t userId, int64_t classId, const std::string& subject, seconds missedAgo,
                    std::optional<seconds> replyIn, std::optional<std::string> reason = std::nullopt,
                    std::optional<std::string> decision = std::nullopt);
    int64_t invoice(int64_t childId, int64_t institutionId, const std::string& number,
                    const std::string& term, days issued, days due);
    // Amounts are given in naira and stored in hundredths: 25000 becomes 2500000.
    void line(int64_t invoiceId, const std::string& label, int64_t naira) {
        insert("INSERT INTO invoice_lines (invoice_id, label, amount) VALUES (?, ?, ?)", invoiceId, label,
               naira * 100);
    }
    void payment(int64_t invoiceId, const std::string& receipt, days paidOn, const std::string& method,
                 int64_t naira, bool reversed = false) {
        insert("INSERT INTO payments (invoice_id, receipt_no, paid_on, method, amount, reversed) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               invoiceId, receipt, on(paidOn), method, naira * 100, reversed);
    }
    // Both times are given as how long ago, so signedInAgo should be the larger.
    void device(int64_t userId, const std::string& name, const std::string& platform,
                const std::string& version, seconds signedInAgo, seconds lastUsedAgo);

    void schools();
    void people();
    void family();
    void timetable();
    void fees();
    void devices();
    void bulk();
    void practices();
    void applications();
    // Sign-ins of a generated account, the latest just before it was last seen.
    void signIns(int64_t userId, TimePoint created, TimePoint lastSeen, std::optional<TimePoint> suspendedAt);

    Database& db_;
    TimePoint now_;
    const SeedOptions& options_;
    std::map<const char*, std::unique_ptr<Statement>> statements_;
    std::map<std::string, std::string> hashes_;
    // A fixed start value, so the generator gives the same numbers in each run.
    std::mt19937 random_{20250304};
    std::mt19937 signInRandom_{20250305}; // apart, so that the generated people stay who they were
    int phoneSeq_ = 0;

    // Read with [], which gives 0 for an unknown key instead of failing. A slug or name has to be
    // spelt exactly as where it was made.
    std::map<std::string, int64_t> school_;            // by slug
    std::map<std::string, int64_t> class_;             // by name
    std::map<std::string, int64_t> person_;            // by first name
    // Filled by klass() and read with at(), which throws for a class made in another way.
    std::map<int64_t, ClassHours> hoursOf_;            // by class
    // Not in order of time: the present and coming lessons are added before the past ones.
    std::map<int64_t, std::vector<Lesson>> lessonsOf_; // by class
    std::map<int64_t, TimePoint> presentFrom_;         // by class: when its lessons on now start
};

int64_t Seeder::user(const NewUser& u) {
    // An empty secret gives null rather than a hash. Any other has to be in hashes_, where at()
    // throws if it is missing.
    auto hash = [&](const std::string& secret) {
        return secret.empty() ? std::optional<std::string>() : std::optional<std::string>(hashes_.at(secret));
    };
    std::optional<std::string> totp;
    // Sealed before it is stored. The argument of value_or() is worked out in either case, so a
    // fresh secret is made and left unused when one was chosen.
    if (u.twoStep)
        totp = options_.secrets.seal(u.chosenTotp.value_or(newTotpSecret()));
    return insert(R"(
        INSERT INTO users (email, name, phone, password_hash, pin_hash, totp_secret, status, kind, roles,
                           personal_permissions, platform_permissions, level, class_year, created_at,
                           last_seen_at, status_reason)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                  u.email, u.name, u.phone, hash(u.password), hash(u.pin), totp, u.status, u.kind,
                  u.roles.dump(), u.personal.dump(), u.platform.dump(), u.level, u.classYear,
                  u.createdAt.value_or(at(-days(400))), u.lastSeenAt, u.statusReason);
}

int64_t Seeder::institution(const std::string& slug, const std::string& name, const std::string& type,
                            const std::string& status, const std::string& category, const std::string& state,
                            const std::string& lga, days submittedAgo) {
    return insert(R"(
        INSERT INTO institutions (slug, name, type, status, category, state, lga, address, email, phone,
                                  submitted_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                  slug, name, type, status, category, state, lga, "12 " + name + " Road, " + lga,
                  "office@" + slug + ".example", "+234 803 555 " + std::to_string(1000 + phoneSeq_++),
                  at(-submittedAgo));
}

// The membership is approved whatever the institution's own status is, as for the owners of
// schools still waiting. Permissions and role names are stored as JSON text.
void Seeder::member(int64_t userId, int64_t institutionId, const Json& permissions, const Json& roleNames,
                    const std::string& position) {
    insert("INSERT INTO memberships (user_id, institution_id, permissions, role_names, status, position) "
           "VALUES (?, ?, ?, ?, 'approved', ?)",
           userId, institutionId, permissions.dump(), roleNames.dump(), position);
}

// Records the id by name alone, so a second class of the same name, even in another school, would
// replace the first in class_. The hours come from the class year and later decide the deadlines.
int64_t Seeder::klass(int64_t institutionId, const std::string& name, const std::string& level,
                      const std::string& year) {
    const int64_t id =
        insert("INSERT INTO classes (institution_id, name, level, class_year) VALUES (?, ?, ?, ?)",
               institutionId, name, level, year);
    class_[name] = id;
    hoursOf_[id] = hoursOfClass(year);
    return id;
}

// The steps of the Seeder write their lessons through here, which keeps the table and lessonsOf_
// in step.
void Seeder::live(const ClassWeek& klass, const std::string& title, TimePoint start, bool cancelled) {
    const TimePoint end = start + minutes(klass.duration);
    insert(R"(
        INSERT INTO live_classes (class_id, title, starts_at, ends_at, duration_minutes, host_id, cancelled)
        VALUES (?, ?, ?, ?, ?, ?, ?))",
           klass.classId, title, isoTime(start), isoTime(end), klass.duration, klass.hostId, cancelled);
    lessonsOf_[klass.classId].push_back({start, title});
}

// At 10:00 with lessons of 45 minutes, the first runs from 09:20 to 10:05 and the next from 10:05
// to 10:50. Neither has to fit the timetable or the school's hours.
void Seeder::lessonsNow(const ClassWeek& klass, const std::string& now, const std::string& next) {
    const TimePoint start = now_ + minutes(5) - minutes(klass.duration);
    live(klass, now, start);
    if (!next.empty())
        live(klass, next, now_ + minutes(5));
    // pastLessons() stops at this moment, so that no past lesson overlaps the one on now.
    presentFrom_[klass.classId] = start;
}

void Seeder::comingLessons(const ClassWeek& klass) {
    // Moves past the end of the lessons already placed, so lessonsNow() has to run first. With a
    // following lesson from 10:05 to 10:50, the timetable takes over from 10:50.
    TimePoint after = now_;
    for (const Lesson& lesson : lessonsOf_[klass.classId])
        after = std::max(after, lesson.start + minutes(klass.duration));
    // Counts lessons per subject, so that each takes the next of its subject's topics, whatever
    // other subjects lie between.
    std::map<std::string, size_t> given;
    int n = 0;
    for (const auto& next : SchoolTimes::occurrences(klass.week, after, after + days(28))) {
        if (n == klass.coming)
            break;
        const std::string& subject = next.lesson->subject;
        auto topics = klass.topics.find(subject);
        // The count goes up for subjects without topics as well. With two topics for Mathematics,
        // its third coming lesson has just the subject as its title.
        const size_t k = given[subject]++;
        const std::string title = topics != klass.topics.end() && k < topics->second.size()
                                      ? subject + ": " + topics->second[k]
                                      : subject;
        // n still counts from 0 here, as calledOff does, so it may go up only afterwards.
        live(klass, title, next.start, n == klass.calledOff);
        ++n;
    }
}

void Seeder::pastLessons(const ClassWeek& klass) {
    // A school year's worth so far, under the subject's name as the timetable has it.
    auto present = presentFrom_.find(klass.classId);
    // The start of the lesson on now, or now_ for a class without one.
    const TimePoint before = present != presentFrom_.end() ? present->second : now_;
    // A lesson is past when it has ended by then: with 45 minutes and a limit of 09:40, one that
    // began at 09:00 is left out.
    for (const auto& past : SchoolTimes::occurrences(klass.week, now_ - std::chrono::weeks(30), before))
        if (past.start + minutes(klass.duration) <= before)
            live(klass, past.lesson->subject, past.start);
}

Seeder::Work Seeder::work(int64_t classId, const std::string& title, std::optional<seconds> dueIn,
                          int maxScore) {
    const ClassHours hours = hoursOf_.at(classId);
    std::optional<TimePoint> due;
    // For work without a deadline: set in the last period that began at least ten days ago.
    TimePoint set = SchoolTimes::previousPeriod(now_ - days(10), hours);
    if (dueIn) {
        due = SchoolTimes::deadline(now_, *dueIn, SchoolTimes::deadlineTime(hours));
        // The earlier of the two keeps the work set both well before its deadline and in the past.
        // Due in 4 days, the first gives about yesterday, so three days ago is taken; due 9 days
        // ago, it was set about 14 days ago.
        set = SchoolTimes::previousPeriod(std::min(*due - days(5), now_ - days(3)), hours);
    }
    std::optional<std::string> dueText;
    if (due)
        dueText = isoTime(*due);
    const int64_t id =
        insert("INSERT INTO assignments (class_id, title, instructions, due_at, max_score, set_at) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               classId, title, "Read the notes from class, then answer every question in full sentences.",
               dueText, maxScore, isoTime(set));
    return {id, due};
}

// The work must have a deadline, since it is read without a check. An empty score means not marked
// yet, which differs from a score of 0.
void Seeder::handIn(const Work& work, int64_t userId, seconds fromDue, std::optional<int> score) {
    const TimePoint handedIn = *work.due + fromDue;
    // Handed in exactly at the deadline is not late.
    insert("INSERT INTO submissions (assignment_id, user_id, body, handed_in_at, late, score) VALUES (?, ?, "
           "?, ?, ?, ?)",
           work.id, userId, "My answers are attached.", isoTime(handedIn), fromDue > seconds(0), score);
}

// Finds a lesson already written instead of making up a time, so pastLessons() must have run for
// the class.
int64_t Seeder::absence(int64_t userId, int64_t classId, const std::string& subject, seconds missedAgo,
                        std::optional<seconds> replyIn, std::optional<std::string> reason,
                        std::optional<std::string> decision) {
    const TimePoint latest = now_ - missedAgo;
    // lessonsOf_ is in no order of time, so the whole list is searched for the latest match.
    // Lessons with a topic in their title do not match.
    std::optional<TimePoint> missed;
    for (const Lesson& lesson : lessonsOf_[classId])
        if (lesson.title == subject && lesson.start <= latest && (!missed || lesson.start > *missed))
            missed = lesson.start;
    // Reached when a subject is misspelt or no longer in the class's week. It stops the seeding
    // instead of storing an absence from no lesson.
    if (!missed)
        throw std::logic_error("The demo timetable has no " + subject + " lesson to miss.");
    std::optional<std::string> replyBy;
    // A negative replyIn gives a time for the reply that has already gone by.
    if (replyIn)
        replyBy =
            isoTime(SchoolTimes::deadline(now_, *replyIn, SchoolTimes::deadlineTime(hoursOf_.at(classId))));
    std::optional<std::string> reasonAt;
    // Given 20 hours after the lesson, but at least an hour ago, so that a recent absence does not
    // get a reason from the future.
    if (reason)
        reasonAt = isoTime(std::min(*missed + hours(20), now_ - hours(1)));
    return insert(R"(
        INSERT INTO absences (user_id, class_id, class_title, missed_at, reply_by, reason, note, reason_at,
                              reason_by, decision)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                  userId, classId, subject, isoTime(*missed), replyBy, reason, std::nullopt, reasonAt,
                  reason ? std::optional<int64_t>(userId) : std::nullopt, decision);
}

int64_t Seeder::invoice(int64_t childId, int64_t institutionId, const std::string& number,
                        const std::string& term, days issued, days due) {
    return insert("INSERT INTO invoices (child_id, institution_id, number, term, issued_on, due_on) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  childId, institutionId, number, term, on(issued), on(due));
}

// A sign-in expires 30 days after it was made, however lately it was used, so a device that should
// still be signed in needs a signedInAgo below that.
void Seeder::device(int64_t userId, const std::string& name, const std::string& platform,
                    const std::string& version, seconds signedInAgo, seconds lastUsedAgo) {
    // Sign-ins made in the seed carry random tokens that nobody holds; they are
    // there to be listed and signed out.
    insert(R"(
        INSERT INTO tokens (user_id, token_hash, device_name, platform, app_version, signed_in_at, last_used_at,
                            expires_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
           userId, tokenDigest(newToken()), name, platform, version, at(-signedInAgo), at(-lastUsedAgo),
           at(-signedInAgo + days(30)));
}

// Writes its rows in one transaction; if a step throws, the commit at the end is not reached.
void Seeder::run() {
    std::vector<std::string> secrets = {
        "learner-2025",      "parent-2025",      "2468",           "kemi-learns-2025", "teacher-2025",
        "school-admin-2025", "two-schools-2025", "pending-2025",   "info-needed-2025", "educator-2025",
        "super-admin-2025",  "support-2025",     "suspended-2025", kBulkPassword};
    // Done before the transaction opens, so that the slow work does not prolong it.
    hashes_ = hashAll(secrets);
    Transaction transaction(db_);
    // Schools come first, since people join them and their classes. timetable() in turn needs the
    // teachers and learners of people() and family().
    schools();
    people();
    family();
    timetable();
    // Runs after the timetable's work is written and before bulk() adds the generated people.
    seedAssignments(db_, now_);
    fees();
    devices();
    // Must come before practices(), which reads the educators made here and fills a class with
    // generated learners.
    bulk();
    practices();
    applications();
    transaction.commit();
}

void Seeder::schools() {
    school_["greenfield-academy"] = institution("greenfield-academy", "Greenfield Academy", "school",
                                                "approved", "combined", "Lagos", "Ikeja", days(700));
    school_["riverside-college"] =
        institution("riverside-college", "Riverside College", "school", "approved", "secondary",
                    "Federal Capital Territory", "Gwagwalada", days(640));
    school_["harmattan-hills"] = institution("harmattan-hills", "Harmattan Hills School", "school",
                                             "approved", "nursery_primary", "Kano", "Nassarawa", days(500));
    // The number of days matches the age of the owner's account in people(): two days here, nine
    // for the school below.
    school_["sunrise-montessori"] = institution("sunrise-montessori", "Sunrise Montessori", "school",
                                                "pending", "nursery_primary", "Oyo", "Ibadan North", days(2));
    school_["palmgrove-academy"] =
        institution("palmgrove-academy", "Palmgrove Academy", "school", "info_requested", "secondary",
                    "Rivers", "Obio-Akpor", days(9));

    // Code, label and whether a note has to go with the reason; just the last one asks for it.
    const std::vector<std::tuple<const char*, const char*, bool>> reasons = {
        {"illness", "Illness", false},
        {"medical", "Medical or dental appointment", false},
        {"family", "Family emergency", false},
        {"transport", "Transport problem", false},
        {"religious", "Religious observance", false},
        {"other", "Other", true},
    };
    // Given to the approved schools; the two others have no classes here to miss.
    for (const char* slug : {"greenfield-academy", "riverside-college", "harmattan-hills"}) {
        // Starts again for each school, so each list is numbered 1 to 6.
        int position = 0;
        for (const auto& [code, label, needsNote] : reasons)
            insert("INSERT INTO absence_reasons VALUES (?, ?, ?, ?, ?)", school_[slug], code, label,
                   needsNote, ++position);
    }

    const int64_t greenfield = school_["greenfield-academy"];
    const int64_t riverside = school_["riverside-college"];
    const int64_t harmattan = school_["harmattan-hills"];
    klass(greenfield, "JSS 2 Gold", "Junior secondary", "JSS 2");
    klass(greenfield, "JSS 3 Blue", "Junior secondary", "JSS 3");
    klass(greenfield, "Primary 5 Rose", "Primary", "Primary 5");
    klass(riverside, "SS 1 Science", "Senior secondary", "SS 1");
    // The class year, not the name, makes this an evening class for hoursOfClass().
    klass(riverside, "Further Maths Evening", "Senior secondary", "Evening class");
    klass(harmattan, "Primary 3 Green", "Primary", "Primary 3");
    klass(harmattan, "Primary 6 Amber", "Primary", "Primary 6");
}

void Seeder::people() {
    // Braces round a single string make a JSON array of one, not a string.
    const Json student = {"inst.learning"};
    const int64_t greenfield = school_["greenfield-academy"];
    const int64_t riverside = school_["riverside-college"];

    // In two schools, and in both a day and an evening class, so that timetable() can place a
    // lesson on now for this account at whatever hour the seeding runs.
    NewUser ada{.email = "ada@orlavi.test",
                .name = "Ada Okafor",
                .password = "learner-2025",
                .kind = "learner",
                .roles = {"learner", "inst_student"},
                .level = "Junior secondary",
                .classYear = "JSS 2",
                .phone = "+234 803 111 2233"};
    person_["ada"] = user(ada);
    member(person_["ada"], greenfield, student, {"Student"});
    member(person_["ada"], riverside, student, {"Student"});
    enrol(person_["ada"], class_["JSS 2 Gold"]);
    enrol(person_["ada"], class_["Further Maths Evening"]);

    NewUser daniel{.email = "daniel@orlavi.test",
                   .name = "Daniel Eze",
                   .password = "teacher-2025",
                   .kind = "teacher",
                   .roles = {"teacher"}};
    person_["daniel"] = user(daniel);
    member(person_["daniel"], greenfield, {"inst.teaching"}, {"Teacher", "Form tutor"});
    teach(person_["daniel"], class_["JSS 2 Gold"]);
    teach(person_["daniel"], class_["JSS 3 Blue"]);

    NewUser halima{.email = "halima@orlavi.test",
                   .name = "Halima Sani",
                   .password = "teacher-2025",
                   .kind = "teacher",
                   .roles = {"teacher"}};
    person_["halima"] = user(halima);
    member(person_["halima"], riverside, {"inst.teaching"}, {"Teacher"});
    teach(person_["halima"], class_["SS 1 Science"]);
    teach(person_["halima"], class_["Further Maths Evening"]);

    // Teaches in two schools, which takes a membership in each.
    NewUser joseph{.email = "joseph@orlavi.test",
                   .name = "Joseph Adamu",
                   .password = "teacher-2025",
                   .kind = "teacher",
                   .roles = {"teacher"}};
    person_["joseph"] = user(joseph);
    member(person_["joseph"], greenfield, {"inst.teaching"}, {"Teacher"});
    teach(person_["joseph"], class_["Primary 5 Rose"]);
    teach(person_["joseph"], class_["Primary 3 Green"]);
    member(person_["joseph"], school_["harmattan-hills"], {"inst.teaching"}, {"Visiting teacher"});

    NewUser funmi{.email = "funmi@orlavi.test",
                  .name = "Funmi Adeyemi",
                  .password = "school-admin-2025",
                  .kind = "staff",
                  .roles = {"inst_admin"}};
    person_["funmi"] = user(funmi);
    member(person_["funmi"], greenfield, {"inst.dashboard"}, {"School admin"}, "Head of administration");
    appliedFor(greenfield, person_["funmi"]);

    // Owns two schools, with a membership and an application for each.
    NewUser chidi{.email = "chidi@orlavi.test",
                  .name = "Chidi Nwosu",
                  .password = "two-schools-2025",
                  .kind = "school",
                  .roles = {"inst_owner"}};
    person_["chidi"] = user(chidi);
    member(person_["chidi"], riverside, {"inst.dashboard"}, {"Proprietor"}, "Proprietor");
    member(person_["chidi"], school_["harmattan-hills"], {"inst.dashboard"}, {"Proprietor", "Bursar"},
           "Proprietor");
    appliedFor(riverside, person_["chidi"]);
    appliedFor(school_["harmattan-hills"], person_["chidi"]);

    NewUser musa{.email = "musa@orlavi.test",
                 .name = "Musa Ibrahim",
                 .password = "pending-2025",
                 .kind = "school",
                 .roles = {"inst_owner"},
                 .createdAt = at(-days(2))};
    person_["musa"] = user(musa);
    member(person_["musa"], school_["sunrise-montessori"], {"inst.dashboard"}, {"School owner"},
           "Proprietor");
    appliedFor(school_["sunrise-montessori"], person_["musa"]);

    NewUser bola{.email = "bola@orlavi.test",
                 .name = "Bola Ahmed",
                 .password = "info-needed-2025",
                 .kind = "school",
                 .roles = {"inst_owner"},
                 .createdAt = at(-days(9))};
    person_["bola"] = user(bola);
    member(person_["bola"], school_["palmgrove-academy"], {"inst.dashboard"}, {"School owner"}, "Principal");
    appliedFor(school_["palmgrove-academy"], person_["bola"]);

    // Joins no school here; practices() later opens an institution for this account from the
    // profile below.
    NewUser grace{.email = "grace@orlavi.test",
                  .name = "Grace Olatunji",
                  .password = "educator-2025",
                  .kind = "professional",
                  .roles = {"professional"}};
    person_["grace"] = user(grace);
    // Without column names the values follow the order of the table's columns, so a column added
    // to the schema changes this line too.
    insert("INSERT INTO professional_profiles VALUES (?, ?, ?, ?, ?, 'approved', ?)", person_["grace"],
           "Mathematics teacher, 8 years in secondary schools",
           "Mathematics, further mathematics, WAEC preparation", "I help learners enjoy numbers.",
           "teaching_certificate", at(-days(200)));

    // The secret for the second step comes from the options, so whoever starts the seeding can
    // choose it.
    NewUser tunde{.email = "tunde@orlavi.test",
                  .name = "Tunde Bakare",
                  .password = "super-admin-2025",
                  .twoStep = true,
                  .chosenTotp = options_.superAdminTotpSecret,
                  .kind = "staff",
                  .roles = {"super_admin"},
                  .platform = kAllConsoleRights};
    person_["tunde"] = user(tunde);

    // May look at the console but neither decide nor manage: three of the eight rights above.
    NewUser zainab{.email = "zainab@orlavi.test",
                   .name = "Zainab Musa",
                   .password = "support-2025",
                   .kind = "staff",
                   .roles = {"support_admin"},
                   .platform = {"admin.dashboard", "admin.users.view", "admin.audit.view"}};
    person_["zainab"] = user(zainab);

    // Last seen ten days ago, which devices() has to agree with: the sign-in there was last used
    // then and ended two hours later.
    NewUser segun{.email = "segun@orlavi.test",
                  .name = "Segun Lawal",
                  .password = "suspended-2025",
                  .kind = "learner",
                  .roles = {"learner", "inst_student"},
                  .status = "suspended",
                  .statusReason = "Repeated abuse in class chat.",
                  .lastSeenAt = at(-days(10))};
    person_["segun"] = user(segun);
    member(person_["segun"], greenfield, student, {"Student"});
    enrol(person_["segun"], class_["JSS 3 Blue"]);
}

void Seeder::family() {
    const int64_t greenfield = school_["greenfield-academy"];
    const int64_t riverside = school_["riverside-college"];

    NewUser ngozi{.email = "ngozi@orlavi.test",
                  .name = "Ngozi Bello",
                  .password = "parent-2025",
                  .kind = "guardian",
                  .roles = {"guardian"},
                  .personal = {"guardian.children"},
                  .phone = "+234 805 222 3344"};
    person_["ngozi"] = user(ngozi);
    // An empty array, because {} would make a null Json. The membership gives no rights in the
    // school; this account's one permission is personal.
    member(person_["ngozi"], greenfield, Json::array(), {"Parent"});
    member(person_["ngozi"], riverside, Json::array(), {"Parent"});

    // Tolu has no login of her own: a parent opens her profile with its PIN.
    NewUser tolu{.name = "Tolu Bello",
                 .pin = "2468",
                 .kind = "child",
                 .roles = {"learner", "inst_student"},
                 .level = "Primary",
                 .classYear = "Primary 5"};
    person_["tolu"] = user(tolu);
    member(person_["tolu"], greenfield, {"inst.learning"}, {"Student"});
    enrol(person_["tolu"], class_["Primary 5 Rose"]);

    NewUser kemi{.email = "kemi@orlavi.test",
                 .name = "Kemi Bello",
                 .password = "kemi-learns-2025",
                 .kind = "learner",
                 .roles = {"learner", "inst_student"},
                 .level = "Senior secondary",
                 .classYear = "SS 1"};
    person_["kemi"] = user(kemi);
    member(person_["kemi"], riverside, {"inst.learning"}, {"Student"});
    enrol(person_["kemi"], class_["SS 1 Science"]);
    enrol(person_["kemi"], class_["Further Maths Evening"]);

    insert("INSERT INTO guardianships VALUES (?, ?, ?)", person_["ngozi"], person_["tolu"], "Mother");
    insert("INSERT INTO guardianships VALUES (?, ?, ?)", person_["ngozi"], person_["kemi"], "Mother");
}

// Sets up six class weeks, then writes the lessons on now, the coming and the past ones, then
// work, and last the absences, which need the past lessons. The lessons in each week begin at
// starts listed in SchoolTimes::periodStarts().
void Seeder::timetable() {
    using std::chrono::Friday, std::chrono::Monday, std::chrono::Thursday, std::chrono::Tuesday,
        std::chrono::Wednesday;
    using namespace std::chrono_literals;
    const int64_t ada = person_["ada"], tolu = person_["tolu"], kemi = person_["kemi"];
    const int64_t daniel = person_["daniel"], halima = person_["halima"], joseph = person_["joseph"];
    const int64_t gold = class_["JSS 2 Gold"], maths = class_["Further Maths Evening"];
    const int64_t rose = class_["Primary 5 Rose"], science = class_["SS 1 Science"],
                  blue = class_["JSS 3 Blue"];

    // The values follow the fields of ClassWeek. After the week and the topics come 4 coming
    // lessons, of which the one at index 1 is called off.
    const ClassWeek goldWeek{gold,
                             daniel,
                             ClassHours::Day,
                             45,
                             {{Monday, 9h, "Mathematics"},
                              {Monday, 11h + 30min, "English Language"},
                              {Tuesday, 9h, "Basic Science"},
                              {Wednesday, 10h, "Mathematics"},
                              {Wednesday, 12h + 30min, "Social Studies"},
                              {Thursday, 9h, "English Language"},
                              {Thursday, 11h + 30min, "Physical Education"},
                              {Friday, 10h, "Civic Education"}},
                             {{"Mathematics", {"fractions and decimals", "revision for the mid-term test"}},
                              {"English Language", {"letter writing", "reading comprehension"}},
                              {"Basic Science", {"states of matter"}},
                              {"Social Studies", {"our community"}},
                              {"Physical Education", {"fitness circuit"}},
                              {"Civic Education", {"rights and duties"}}},
                             4,
                             1};
    // Three lessons are published ahead and three topics are given, so each has its own. calledOff
    // stays at -1.
    const ClassWeek mathsWeek{
        maths,
        halima,
        ClassHours::Evening,
        60,
        {{Tuesday, 17h, "Further Mathematics"}, {Thursday, 17h, "Further Mathematics"}},
        {{"Further Mathematics",
          {"quadratic equations", "matrices and determinants", "calculus: first steps"}}},
        3};
    // Chemistry and Biology have to stay in this week, as absences below look for them.
    const ClassWeek scienceWeek{science,
                                halima,
                                ClassHours::Day,
                                45,
                                {{Monday, 10h, "Physics"},
                                 {Tuesday, 12h + 30min, "Chemistry"},
                                 {Wednesday, 10h, "Biology"},
                                 {Friday, 12h + 30min, "Chemistry"}},
                                {{"Chemistry", {"the periodic table", "acids and bases"}},
                                 {"Biology", {"cells"}},
                                 {"Physics", {"measurement"}}},
                                2};
    const ClassWeek roseWeek{rose,
                             joseph,
                             ClassHours::Day,
                             30,
                             {{Monday, 8h, "Numeracy"},
                              {Tuesday, 10h, "Literacy"},
                              {Wednesday, 8h, "Creative Arts"},
                              {Thursday, 10h, "Numeracy"}},
                             {{"Numeracy", {"times tables challenge"}},
                              {"Literacy", {"phonics and spelling"}},
                              {"Creative Arts", {"nature drawing"}}},
                             2};
    // The same teacher hosts the gold class, so the hours must not clash: on Monday that one meets
    // at 09:00 and 11:30 and this one at 10:00.
    const ClassWeek blueWeek{
        blue,
        daniel,
        ClassHours::Day,
        45,
        {{Monday, 10h, "Mathematics"}, {Wednesday, 11h + 30min, "Mathematics"}, {Friday, 8h, "Mathematics"}},
        {{"Mathematics", {"statistics"}}},
        1};
    const ClassWeek greenWeek{class_["Primary 3 Green"],
                              joseph,
                              ClassHours::Day,
                              30,
                              {{Tuesday, 12h + 30min, "Numeracy"}, {Thursday, 12h + 30min, "Literacy"}},
                              {{"Numeracy", {"counting in fives"}}},
                              1};

    // Ada has a class on now and the next one about to start, and Kemi a class on
    // now: these are placed at the present moment, whatever the hour, in the class
    // that would meet at this hour (Further Maths Evening, which Kemi also takes,
    // on a school-day evening; the day classes otherwise).
    if (SchoolTimes::withinHours(now_, ClassHours::Evening)) {
        // From 17:00 to 19:30 on a school day one class serves both learners.
        lessonsNow(mathsWeek, "Further Mathematics: vectors", "Further Mathematics: sequences and series");
    } else {
        // Two classes are needed here, since the learners share none by day. The second has no
        // following lesson.
        lessonsNow(goldWeek, "Mathematics: solving for x", "English Language: persuasive writing");
        lessonsNow(scienceWeek, "Physics: motion");
    }
    // Runs after lessonsNow(), whose lessons bound the coming ones on one side and the past ones
    // on the other.
    for (const ClassWeek* klass : {&goldWeek, &mathsWeek, &scienceWeek, &roseWeek, &blueWeek, &greenWeek}) {
        comingLessons(*klass);
        pastLessons(*klass);
    }

    // Work: due soon, past due, far off, without a deadline, handed in and marked.
    work(gold, "Fractions worksheet", -hours(3));
    // On a Friday at 10:00 this asks for Saturday 06:00 and becomes Monday 16:00, so the real
    // distance may be days longer.
    work(gold, "Essay: My community", hours(20));
    work(gold, "Science project: plant growth", days(4));
    // No deadline, so the result must not go to handIn().
    work(gold, "Reading log", std::nullopt);
    // The result of work() is passed on, so the two hours count back from the real deadline and
    // not from five days ago.
    handIn(work(gold, "Algebra practice set 3", -days(5)), ada, -hours(2), 78);
    handIn(work(gold, "Poem recital video", -days(9)), ada, days(1), std::nullopt);
    work(maths, "Quadratic equations problem set", hours(30), 20);
    work(maths, "Matrices exercise", days(6), 20);
    handIn(work(maths, "Induction proofs", -days(2), 20), ada, -hours(5), 18);

    work(rose, "Spelling list week 6", days(2), 20);
    work(rose, "Times tables sheet", -days(1), 10);
    // A score of 0 is a mark, unlike std::nullopt in the next line.
    handIn(work(rose, "Mental maths quiz", -days(4), 10), tolu, -hours(3), 0);
    handIn(work(rose, "Handwriting practice", -days(6), 10), tolu, days(1), std::nullopt);
    work(rose, "Nature walk drawing", std::nullopt, 10);

    work(science, "Lab report: density", days(3));
    work(science, "Periodic table flash cards", std::nullopt);
    handIn(work(science, "Motion graphs", -days(6)), kemi, days(1), 65);
    handIn(work(science, "Cell diagram", -days(12)), kemi, -hours(4), 88);

    // Missed classes: waiting for a reason, already explained, closed, and decided by the school.
    absence(ada, gold, "Mathematics", days(2) + hours(3), days(3));
    // On a Wednesday at 17:30 the limit is Tuesday 16:30, so Tuesday's lesson at 17:00 is too late
    // and the one of the Thursday before is taken.
    absence(ada, maths, "Further Mathematics", days(1) + hours(1), days(5));
    absence(ada, gold, "English Language", days(6), days(1));
    absence(ada, gold, "Basic Science", days(8), days(2), "illness");
    // Missed 20 days ago or a little earlier, with the time to reply over for 13 days: closed
    // without a reason.
    absence(ada, gold, "Physical Education", days(20), -days(13));
    absence(ada, gold, "Social Studies", days(30), -days(23), "medical", "excused");
    absence(tolu, rose, "Numeracy", days(1) + hours(4), days(4));
    absence(tolu, rose, "Creative Arts", days(15), -days(8), "family", "excused");
    absence(kemi, science, "Chemistry", days(3), days(2));
    absence(kemi, science, "Biology", days(10), days(1), "transport");
}

void Seeder::fees() {
    const int64_t tolu = person_["tolu"], kemi = person_["kemi"];
    const int64_t greenfield = school_["greenfield-academy"], riverside = school_["riverside-college"];
    // The school year starts in September.
    const std::chrono::year_month_day today(std::chrono::floor<days>(now_));
    const int year = int(today.year());
    // The year in which the current session began: 2025 in October 2025, and still 2025 in March
    // 2026.
    const int start = unsigned(today.month()) >= 9 ? year : year - 1;
    // 2025 gives "2025/26": the second year keeps its last two digits.
    auto sessionFrom = [](int first) {
        return std::to_string(first) + "/" + std::to_string((first + 1) % 100);
    };
    const std::string session = sessionFrom(start);
    const std::string lastSession = sessionFrom(start - 1);

    // Tolu: last term paid in full; this term part paid, with one payment reversed.
    const int64_t old = invoice(tolu, greenfield, "GFA-" + std::to_string(year - 1) + "-0311",
                                "Third term " + lastSession, -days(200), -days(170));
    // 150000 + 25000 + 18500 = 193500, and the two payments below, 100000 and 93500, come to the
    // same.
    line(old, "Tuition", 150000);
    line(old, "Books and materials", 25000);
    line(old, "Uniform", 18500);
    payment(old, "GFA-R-20418", -days(195), "Bank transfer", 100000);
    payment(old, "GFA-R-20577", -days(172), "Card", 93500);

    const int64_t current = invoice(tolu, greenfield, "GFA-" + std::to_string(year) + "-0142",
                                    "First term " + session, -days(20), days(25));
    // The lines add up to 185000. With 60000 paid and the 25000 reversed, 125000 stays open.
    line(current, "Tuition", 165000);
    line(current, "ICT levy", 12000);
    line(current, "Excursion to the National Museum", 8000);
    payment(current, "GFA-R-21904", -days(15), "Bank transfer", 60000);
    payment(current, "GFA-R-21988", -days(10), "POS", 25000, true);

    // Kemi: an older invoice paid, the term's invoice overdue, and exam fees with no term.
    const int64_t paid = invoice(kemi, riverside, "RVC-" + std::to_string(year - 1) + "-0877",
                                 "Third term " + lastSession, -days(160), -days(130));
    line(paid, "Tuition", 200000);
    payment(paid, "RVC-R-5521", -days(140), "Card", 200000);

    const int64_t overdue = invoice(kemi, riverside, "RVC-" + std::to_string(year) + "-0215",
                                    "First term " + session, -days(45), -days(10));
    // 232500 in all against 100000 paid leaves 132500, due ten days ago.
    line(overdue, "Tuition", 210000);
    line(overdue, "Laboratory fee", 15000);
    line(overdue, "Sports and clubs", 7500);
    payment(overdue, "RVC-R-6013", -days(30), "Bank transfer", 100000);

    const int64_t exam =
        invoice(kemi, riverside, "RVC-" + std::to_string(year) + "-0390", "", -days(5), days(30));
    line(exam, "WAEC registration", 28000);
}

void Seeder::devices() {
    const int64_t ngozi = person_["ngozi"];
    device(ngozi, "Ngozi's MacBook Air", "macos", "2.1.0", days(12), hours(2));
    device(ngozi, "FAMILY-PC", "windows", "2.0.4", days(20), days(3));
    device(ngozi, "Office laptop", "windows", "", days(6), days(1));
    device(ngozi, "Ngozi's iPad", "ios", "1.9.2", days(28), days(7));
    device(person_["ada"], "ADA-LAPTOP", "windows", "2.1.0", days(9), hours(20));
    device(person_["ada"], "School library PC", "windows", "2.0.4", days(16), days(4));
    device(person_["kemi"], "Kemi's phone", "android", "2.1.0", days(3), hours(6));
    device(person_["tunde"], "ORLAVI-OPS-01", "windows", "2.1.0", days(2), hours(1));
    device(person_["zainab"], "ORLAVI-SUPPORT-02", "windows", "2.1.0", days(1), hours(3));
    // Segun last signed in before his suspension, which signed him out.
    device(person_["segun"], "Segun's phone", "android", "2.0.4", days(11), days(10));
    // Ends the account's sign-ins two hours after the last use, the same gap as for most suspended
    // people in bulk().
    insert("UPDATE tokens SET revoked_at = ? WHERE user_id = ?", at(-days(10) + hours(2)), person_["segun"]);
}

// Works backwards from the latest sign-in to earlier ones, all on the same device. Its draws come
// from signInRandom_ alone, so changes here leave the people of bulk() as they are.
void Seeder::signIns(int64_t userId, TimePoint created, TimePoint lastSeen,
                     std::optional<TimePoint> suspendedAt) {
    static const std::pair<const char*, const char*> kinds[] = {{"windows", "LAPTOP"},
                                                                {"android", "Phone"},
                                                                {"windows", "DESKTOP"},
                                                                {"macos", "MacBook"},
                                                                {"ios", "iPhone"}};
    const auto& [platform, what] = kinds[signInRandom_() % std::size(kinds)];
    const std::string name = std::string(what) + "-" + std::to_string(1000 + signInRandom_() % 9000);
    const int count = 1 + int(signInRandom_() % 3);
    TimePoint signedIn = lastSeen - minutes(5 + signInRandom_() % 300);
    TimePoint lastUsed = lastSeen;
    // At most three, and fewer when going back reaches the time the account was made. An account
    // last seen within minutes of its creation may get none.
    for (int n = 0; n < count && signedIn > created; ++n) {
        // A suspension ends the older sign-ins as well, with the same time on each.
        const std::optional<std::string> revoked =
            suspendedAt ? std::optional<std::string>(isoTime(*suspendedAt)) : std::nullopt;
        insert(R"(
            INSERT INTO tokens (user_id, token_hash, device_name, platform, app_version, signed_in_at, last_used_at,
                                expires_at, revoked_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))",
               userId, tokenDigest(newToken()), name, platform, "2.1.0", isoTime(signedIn), isoTime(lastUsed),
               isoTime(signedIn + days(30)), revoked);
        // The earlier sign-in was last used one to five days before the later one began, and had
        // itself begun 1 to 48 hours before that use.
        lastUsed = signedIn - days(1 + signInRandom_() % 5);
        signedIn = lastUsed - hours(1 + signInRandom_() % 48);
    }
}

// Makes 1000 people with random names, ages, kinds and schools. The numbers are drawn in a fixed
// order, so a draw moved, added or taken out changes the people who come after it.
void Seeder::bulk() {
    static const char* const firsts[] = {
        "Adaeze",  "Babajide", "Chiamaka", "Damilola", "Emeka",  "Fatima",  "Gbenga",  "Hauwa",
        "Ifeanyi", "Jumoke",   "Kelechi",  "Ladi",     "Maryam", "Nnamdi",  "Olumide", "Precious",
        "Rukayat", "Sani",     "Temitope", "Uchenna",  "Victor", "Wuraola", "Yetunde", "Zubair",
        "Amina",   "Bisi",     "Chinedu",  "Dayo",     "Efe",    "Folake",  "Garba",   "Ibrahim",
        "Kunle",   "Lola",     "Mohammed", "Nkechi"};
    static const char* const lasts[] = {
        "Abubakar", "Adebayo",  "Afolabi",   "Akande",   "Balogun", "Chukwu",   "Danjuma", "Ekwueme",
        "Eze",      "Fashola",  "Garuba",    "Ibekwe",   "Idowu",   "Ike",      "Jibril",  "Kalu",
        "Lawal",    "Mohammed", "Nwachukwu", "Obi",      "Odukoya", "Ogunleye", "Okeke",   "Okoro",
        "Olawale",  "Onyeka",   "Salami",    "Suleiman", "Uche",    "Usman",    "Yakubu",  "Yusuf"};
    const std::vector<int64_t> approved = {school_["greenfield-academy"], school_["riverside-college"],
                                           school_["harmattan-hills"]};
    // Keeps learners in classes of their own school. A new class has to be added here to receive
    // generated learners.
    std::map<int64_t, std::vector<int64_t>> classesOf = {
        {approved[0], {class_["JSS 2 Gold"], class_["JSS 3 Blue"], class_["Primary 5 Rose"]}},
        {approved[1], {class_["SS 1 Science"], class_["Further Maths Evening"]}},
        {approved[2], {class_["Primary 3 Green"], class_["Primary 6 Amber"]}}};

    // The C++ standard fixes the numbers of mt19937 but not those of a distribution, so another
    // standard library may give other people.
    std::uniform_int_distribution<int> percent(0, 99);
    // At least 1, which keeps the remainder taken for lastSeen from dividing by zero.
    std::uniform_int_distribution<int> ageDays(1, 720);
    for (int n = 1; n <= 1000; ++n) {
        const std::string first = firsts[size_t(random_() % std::size(firsts))];
        const std::string last = lasts[size_t(random_() % std::size(lasts))];
        // The number keeps e-mails apart when the same pair of names is drawn twice.
        std::string email = first + "." + last + "." + std::to_string(n) + "@people.orlavi.test";
        std::transform(email.begin(), email.end(), email.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });

        // One roll decides the kind: 0 to 67 learner, 68 to 83 guardian, 84 to 92 teacher, 93 to
        // 99 professional. Rolls 0 to 2 are suspended too, so those are learners.
        const int roll = percent(random_);
        NewUser u{.email = email, .name = first + " " + last, .password = kBulkPassword};
        const int age = ageDays(random_);
        u.createdAt = at(-days(age));
        // Fewer minutes back than the account is old: for an age of one day, 0 to 1439. So nobody
        // was last seen before the account was made.
        const TimePoint lastSeen = now_ - minutes(random_() % (uint32_t(age) * 24 * 60));
        u.lastSeenAt = isoTime(lastSeen);
        // Suspended two hours after they were last seen, as the console's alerts tell.
        std::optional<TimePoint> suspendedAt;
        if (roll < 3) {
            u.status = "suspended";
            u.statusReason = "Reported for sharing answers during a test.";
            // Not later than a minute ago: someone last seen 30 minutes ago was suspended one
            // minute ago, not 90 minutes from now.
            suspendedAt = std::min(lastSeen + hours(2), now_ - minutes(1));
        }
        const int64_t school = approved[size_t(random_() % approved.size())];
        if (roll < 68) {
            u.kind = "learner";
            u.roles = {"learner", "inst_student"};
            const int64_t id = user(u);
            signIns(id, now_ - days(age), lastSeen, suspendedAt);
            member(id, school, {"inst.learning"}, {"Student"});
            const auto& options = classesOf[school];
            // Learners take one draw more than the others, so moving the limits between the kinds
            // also shifts the people that follow.
            enrol(id, options[size_t(random_() % options.size())]);
        } else if (roll < 84) {
            u.kind = "guardian";
            u.roles = {"guardian"};
            u.personal = {"guardian.children"};
            signIns(user(u), now_ - days(age), lastSeen, suspendedAt);
        } else if (roll < 93) {
            u.kind = "teacher";
            u.roles = {"teacher"};
            const int64_t id = user(u);
            signIns(id, now_ - days(age), lastSeen, suspendedAt);
            member(id, school, {"inst.teaching"}, {"Teacher"});
        } else {
            u.kind = "professional";
            u.roles = {"professional"};
            const int64_t id = user(u);
            signIns(id, now_ - days(age), lastSeen, suspendedAt);
            // The profile follows n and draws nothing: number 16 would be a Mathematics tutor with
            // 3 years, a cv, still pending, submitted 16 days ago.
            static const char* const subjects[] = {"Mathematics", "English Language", "Physics", "Chemistry",
                                                   "Biology",     "Computer Studies", "French",  "Music"};
            const std::string subject = subjects[size_t(n) % std::size(subjects)];
            insert("INSERT INTO professional_profiles VALUES (?, ?, ?, ?, ?, ?, ?)", id,
                   subject + " tutor, " + std::to_string(2 + n % 15) + " years of teaching", subject,
                   "I teach small groups online and in person.", n % 2 ? "teaching_certificate" : "cv",
                   n % 3 ? "pending" : "approved", at(-days(n % 40)));
        }
    }
}

// Every independent educator teaches in a practice of their own, an institution
// of the type "educator" whose state is their application's: approved, they
// teach there ("inst.teaching"); otherwise they do not yet. Grace's has a class
// of her own with a few learners, its lessons and work handed in to mark.
void Seeder::practices() {
    Statement educators = db_.prepare(R"(
        SELECT p.user_id, u.name, p.status, p.submitted_at FROM professional_profiles p
        JOIN users u ON u.id = p.user_id ORDER BY p.user_id)");
    // The rows are copied out first, so that the query is finished before practices are opened in
    // the loop below.
    std::vector<std::tuple<int64_t, std::string, std::string, std::string>> list;
    while (educators.step())
        list.emplace_back(educators.integer(0), educators.text(1), educators.text(2), educators.text(3));
    educators.reset();
    // Stays 0 until the loop meets the profile written in people(); the class below needs the id.
    int64_t graces = 0;
    for (const auto& [id, name, status, submitted] : list) {
        const int64_t practice = openPractice(db_, id, name, status, submitted);
        if (id == person_["grace"])
            graces = practice;
    }

    // The class year makes the hours evening ones, so its deadlines fall at 23:59.
    const int64_t group = klass(graces, "WAEC Maths Group", "Senior secondary", "Evening class");
    const int64_t grace = person_["grace"];
    teach(grace, group);
    // The lowest ids among the active generated learners; the e-mail pattern keeps the named ones
    // out.
    Statement learners = db_.prepare("SELECT id FROM users WHERE kind = 'learner' AND status = 'active' AND "
                                     "email LIKE '%@people.orlavi.test' "
                                     "ORDER BY id LIMIT 6");
    std::vector<int64_t> group6;
    while (learners.step())
        group6.push_back(learners.integer(0));
    learners.reset();
    for (int64_t learner : group6)
        enrol(learner, group);

    using std::chrono::Wednesday, std::chrono::Thursday;
    using namespace std::chrono_literals;
    const ClassWeek week{group,
                         grace,
                         ClassHours::Evening,
                         60,
                         {{Wednesday, 17h, "Mathematics"}, {Thursday, 18h + 30min, "Mathematics"}},
                         {{"Mathematics", {"simultaneous equations", "past questions: algebra"}}},
                         2};
    comingLessons(week);
    pastLessons(week);
    const Work paper = work(group, "WAEC practice paper 1", -days(2), 50);
    // The first four hand in, 3, 8, 13 and 18 hours before the deadline, and wait for a mark; the
    // other two do not hand in. The size is tested in case fewer learners were found.
    for (size_t i = 0; i < group6.size() && i < 4; ++i)
        handIn(paper, group6[i], -hours(3 + int(i) * 5), std::nullopt);
}

// Each name yields an institution, an account for its owner, a membership and the link between
// them. The place in the list decides the status, state and age, so moving a name changes them.
void Seeder::applications() {
    // Schools and organisations waiting for the platform's review, with their owners.
    static const char* const names[] = {
        "Unity Model School",          "Crescent Learning Centre", "Bright Stars Academy",
        "Kings and Queens College",    "Harvest Tutorial Centre",  "Mainland Code Club",
        "Royal Palm Schools",          "Evergreen Nursery",        "Northgate High School",
        "Zion Girls Academy",          "Lakeside Montessori",      "Delta Tech Hub",
        "Peace Foundation School",     "Oasis Learning Trust",     "Trinity Science College",
        "Summit Prep School",          "New Dawn Academy",         "Coastline Skills Centre",
        "Savannah Heights School",     "Bridgeway College",        "Little Lights Nursery",
        "Premier Vocational Institute"};
    static const char* const states[] = {"Lagos", "Ogun", "Oyo", "Kaduna", "Enugu", "Rivers", "Edo", "Kwara"};
    int n = 0;
    for (const char* name : names) {
        ++n;
        // The name decides the type. The last one, an institute, holds none of the four words and
        // becomes a school.
        const bool organisation = std::string(name).find("Hub") != std::string::npos ||
                                  std::string(name).find("Centre") != std::string::npos ||
                                  std::string(name).find("Trust") != std::string::npos ||
                                  std::string(name).find("Club") != std::string::npos;
        std::string slug;
        // Letters and digits are lower-cased and the rest becomes hyphens: "New Dawn Academy"
        // gives "new-dawn-academy".
        for (const char* p = name; *p; ++p)
            slug += std::isalnum(static_cast<unsigned char>(*p)) ? char(std::tolower(*p)) : '-';
        // Numbers 5, 10, 15 and 20 are asked for information, 7, 14 and 21 are rejected, and the
        // other 15 are pending.
        const std::string status = n % 5 == 0 ? "info_requested" : (n % 7 == 0 ? "rejected" : "pending");
        const int64_t id = institution(slug, name, organisation ? "organisation" : "school", status,
                                       organisation ? "training_centre" : "secondary", states[n % 8],
                                       "Central", days(n * 2));
        // The owner's account is as old as the application, and the number keeps the e-mails
        // apart.
        NewUser owner{.email = "owner." + std::to_string(n) + "@applicants.orlavi.test",
                      .name = std::string("Owner of ") + name,
                      .password = kBulkPassword,
                      .kind = organisation ? "organisation" : "school",
                      .roles = {"inst_owner"},
                      .createdAt = at(-days(n * 2))};
        const int64_t ownerId = user(owner);
        member(ownerId, id, {"inst.dashboard"}, {organisation ? "Owner" : "School owner"}, "Director");
        appliedFor(id, ownerId);
    }
}

} // namespace

// The Seeder commits before the others begin, so a failure later leaves its data in place.
// Activity and alerts come last because they tell of people already written.
void seed(Database& db, TimePoint now, const SeedOptions& options) {
    // A temporary object: it is gone, with its prepared statements, before the next seeder starts.
    Seeder(db, now, options).run();
    seedDashboards(db, now);
    seedConsole(db, now);
    seedExams(db, now);
    // The log of what the people above did, then the alerts that tell of it.
    seedActivity(db, std::chrono::floor<std::chrono::minutes>(now));
    Transaction transaction(db);
    // Cut to the minute like now_ in the Seeder, so that both count from the same moment.
    seedAlerts(db, std::chrono::floor<std::chrono::minutes>(now));
    transaction.commit();
}

} // namespace demo
