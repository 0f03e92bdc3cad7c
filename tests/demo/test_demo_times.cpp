// orlavi-demo started at different days and hours (with --now): the demo data
// keeps the times of a school (deadlines on school days at a teacher's hour,
// tests opening at class periods), and every scenario the demo accounts promise
// holds whenever the demo is started, at night and at the weekend too.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "database.h"

#include <QDateTime>
#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Text ending in Z is read as UTC. Text with no zone would be read as the machine's local time
// before the conversion, so results would then depend on where the tests run.
QDateTime utcOf(const std::string& iso) {
    return QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate).toUTC();
}

// Lagos is one hour ahead of universal time all year.
QDateTime lagosOf(const std::string& iso) {
    // The result still calls itself UTC, but its date() and time() read as the Lagos wall clock.
    // Use it for weekday and hour checks, not for comparing with utcOf(). Near midnight the day
    // changes too: 23:30Z on Sunday 9 March is 00:30 on Monday here.
    return utcOf(iso).addSecs(60 * 60);
}

bool onSchoolDay(const std::string& iso) {
    // Qt numbers the days from Monday as 1 to Sunday as 7, so 5 is Friday.
    return lagosOf(iso).date().dayOfWeek() <= 5;
}

// Minutes since midnight in Lagos, 0 to 1439, with the seconds dropped: 16:56:30 gives 1016.
// Callers that need an exact minute check the seconds themselves.
int minuteOfDay(const std::string& iso) {
    const QTime time = lagosOf(iso).time();
    return time.hour() * 60 + time.minute();
}

// A deadline a teacher sets: on a school day, at 4 pm or at 11:59 pm.
bool teachersDeadline(const std::string& iso) {
    // The two accepted values are 960 and 1439, stored in UTC as 15:00:00Z and 22:59:00Z.
    const int minute = minuteOfDay(iso);
    return onSchoolDay(iso) && (minute == 16 * 60 || minute == 23 * 60 + 59) &&
           lagosOf(iso).time().second() == 0;
}

// The start of a class period: a school day, on the hour or half hour, day
// classes from 8 am to 2 pm and evening classes from 4 pm to 9 pm.
bool atPeriodStart(const std::string& iso, const std::string& classYear) {
    const int minute = minuteOfDay(iso);
    // The class year alone picks the timetable, by a case-sensitive search for "Evening" anywhere
    // in its text.
    const bool evening = classYear.find("Evening") != std::string::npos;
    // The upper bounds are exclusive, so the last starts are 13:30 for day classes and 20:30 for
    // evening ones. A start at 18:00 is minute 1080, which passes for an evening class and fails
    // for a day class.
    const bool inHours =
        evening ? minute >= 16 * 60 && minute < 21 * 60 : minute >= 8 * 60 && minute < 14 * 60;
    return onSchoolDay(iso) && inHours && minute % 30 == 0 && lagosOf(iso).time().second() == 0;
}

// Returns the first match, or null when there is none. The pointer leads into the caller's list,
// so that list must be a variable that outlives it, not the temporary result of a call.
const Json* titled(const Json& list, const std::string& title) {
    for (const Json& item : list)
        if (item.value("title", "") == title)
            return &item;
    return nullptr;
}

// The demo started at one moment, with Ada signed in.
struct StartedDemo {
    // Kept as text because the tests compare it directly with stored times. String order equals
    // time order only while both sides have the same fixed-width UTC form.
    std::string now;
    std::unique_ptr<DemoService> demo;
    std::string ada;
};

} // namespace

// Each test runs once per moment: its _data function supplies the rows, and demoAt() hands over
// the demo for that row's time. The demos are shared through started_ and live as long as this
// object, so a test that changed data would change what later tests see at the same moment. The
// tests here only query.
class TestDemoTimes : public QObject {
    Q_OBJECT

    std::map<QString, StartedDemo> started_;

    // The demo started at `now` (made once per moment, for the tests that follow).
    StartedDemo* demoAt(const QString& now) {
        auto found = started_.find(now);
        // Pointers handed out earlier stay valid as the map grows, because std::map doesn't move
        // its elements on insertion.
        if (found != started_.end())
            return &found->second;
        StartedDemo demo{now.toStdString(), std::make_unique<DemoService>(QStringList{u"--now"_s, now}), {}};
        // A demo that fails to start isn't stored, so the next test for this moment tries again.
        // Callers get null and must check it before use.
        if (!demo.demo->start()) {
            qWarning("%s", demo.demo->problem());
            return nullptr;
        }
        demo.ada = demo.demo->signIn("ada@orlavi.test", "learner-2025");
        // The demo is moved into the map and the address is taken there, since the local variable
        // ends with this call.
        return &(started_[now] = std::move(demo));
    }

    // Kept out of the slots below so that Qt Test doesn't run it as a test. It adds its rows to
    // whichever test's _data function called it, and the column name must match the QFETCH in that
    // test.
    void moments() {
        QTest::addColumn<QString>("now");
        QTest::newRow("Saturday evening") << u"2025-03-08T15:56:00Z"_s;     // 16:56 in Lagos
        QTest::newRow("Wednesday morning") << u"2025-03-05T08:10:00Z"_s;    // 9:10
        QTest::newRow("Sunday night") << u"2025-03-09T01:30:00Z"_s;         // 2:30
        QTest::newRow("Friday evening class") << u"2025-03-07T17:20:00Z"_s; // 18:20
        QTest::newRow("Monday before school") << u"2025-03-10T05:00:00Z"_s; // 6:00
    }

private slots:
    void deadlinesFallOnSchoolDaysAtATeachersHour_data() { moments(); }
    void deadlinesFallOnSchoolDaysAtATeachersHour() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        // Reading the database directly covers the assignments of every class, not just those Ada
        // can see.
        demo::Database db(at->demo->databasePath().toStdString(), true);
        demo::Statement work = db.prepare(R"(
            SELECT a.title, a.due_at, a.set_at, c.class_year FROM assignments a JOIN classes c ON c.id = a.class_id)");
        int dated = 0;
        while (work.step()) {
            const QByteArray what = QByteArray::fromStdString(
                work.text(0) + " due " + work.optText(1).value_or("-") + ", set " + work.text(2));
            // Column 3 is the class year, so work for an evening class must have been set in
            // evening hours.
            QVERIFY2(atPeriodStart(work.text(2), work.text(3)), what); // set in a lesson
            QVERIFY2(work.text(2) < at->now, what);
            // Work without a deadline is allowed and isn't counted in dated.
            if (!work.isNull(1)) {
                ++dated;
                QVERIFY2(teachersDeadline(work.text(1)), what);
            }
        }
        // Without a minimum, an empty table would pass, as the loop would check nothing.
        QVERIFY(dated > 20);

        demo::Statement replies =
            db.prepare("SELECT class_title, reply_by FROM absences WHERE reply_by IS NOT NULL");
        while (replies.step())
            QVERIFY2(teachersDeadline(replies.text(1)),
                     QByteArray::fromStdString(replies.text(0) + ": reply by " + replies.text(1)));
    }

    // What a school holds (terms, meetings, tests, exams, events) is on school days; holidays are not.
    void schoolEventsFallOnSchoolDays_data() { moments(); }
    void schoolEventsFallOnSchoolDays() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        demo::Database db(at->demo->databasePath().toStdString(), true);
        // COALESCE lets a one-day event, with no end_day, pass through the same two checks as a
        // longer one. Only the first and last day are tested, so an event from Thursday to Tuesday
        // is accepted.
        demo::Statement events =
            db.prepare("SELECT title, day, COALESCE(end_day, day) FROM school_events WHERE cat <> 'holiday'");
        int count = 0;
        while (events.step()) {
            ++count;
            for (int column : {1, 2})
                QVERIFY2(
                    QDate::fromString(QString::fromStdString(events.text(column)), Qt::ISODate).dayOfWeek() <=
                        5,
                    QByteArray::fromStdString(events.text(0) + " on " + events.text(1) + " to " +
                                              events.text(2)));
        }
        QVERIFY(count > 20);
    }

    void handInsKeepToTheirDeadlines_data() { moments(); }
    void handInsKeepToTheirDeadlines() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        demo::Database db(at->demo->databasePath().toStdString(), true);
        // Submissions for work without a deadline are left out, since lateness has no meaning for
        // them.
        demo::Statement handedIn = db.prepare(R"(
            SELECT a.title, a.due_at, s.handed_in_at, s.late, a.set_at FROM submissions s
            JOIN assignments a ON a.id = s.assignment_id WHERE a.due_at IS NOT NULL)");
        while (handedIn.step()) {
            const QByteArray what = QByteArray::fromStdString(handedIn.text(0) + " due " + handedIn.text(1) +
                                                              ", handed in " + handedIn.text(2));
            QVERIFY2(handedIn.text(2) < at->now && handedIn.text(2) > handedIn.text(4), what);
            // Comparing the two truth values tests both directions: late work must carry the flag,
            // and work in time must not. Handing in at exactly the due time counts as in time.
            QVERIFY2((handedIn.integer(3) != 0) == (handedIn.text(2) > handedIn.text(1)),
                     what); // late means after
        }
    }

    void testsOpenAtClassPeriods_data() { moments(); }
    void testsOpenAtClassPeriods() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        demo::Database db(at->demo->databasePath().toStdString(), true);
        demo::Statement exams = db.prepare(R"(
            SELECT x.title, x.opens_at, x.closes_at, c.class_year, x.duration_minutes FROM exams x
            JOIN classes c ON c.id = x.class_id)");
        int count = 0;
        while (exams.step()) {
            ++count;
            const std::string opens = exams.text(1), closes = exams.text(2);
            const QByteArray what =
                QByteArray::fromStdString(exams.text(0) + " from " + opens + " to " + closes);
            QVERIFY2(atPeriodStart(opens, exams.text(3)), what);
            // Closing at a deadline, or a window of a few hours on the day it opens.
            const qint64 length = utcOf(opens).secsTo(utcOf(closes));
            // A window from 9:00 to 12:00 on a Monday is 10800 seconds and passes by the second
            // rule; one that lasts for days must end at a teacher's deadline.
            QVERIFY2(teachersDeadline(closes) || (onSchoolDay(closes) && length < 24 * 60 * 60), what);
            // The window must hold a full sitting: a 45-minute test needs at least 2700 seconds
            // between opening and closing.
            QVERIFY2(length >= exams.integer(4) * 60, what);
        }
        QVERIFY(count >= 8);

        // Attempts handed in were made in a lesson of their window; the one running began minutes ago.
        demo::Statement attempts = db.prepare(R"(
            SELECT x.title, a.started_at, a.ends_at, a.submitted_at, x.opens_at, x.closes_at, c.class_year
            FROM exam_attempts a JOIN exams x ON x.id = a.exam_id JOIN classes c ON c.id = x.class_id)");
        while (attempts.step()) {
            const std::string started = attempts.text(1);
            const QByteArray what = QByteArray::fromStdString(attempts.text(0) + " started " + started);
            // The whole attempt, up to its ends_at, must fit in the exam's window, whether or not
            // it was handed in.
            QVERIFY2(started >= attempts.text(4) && attempts.text(2) <= attempts.text(5), what);
            // A null submitted_at marks an attempt still running. It can't be held to class
            // periods, because it follows the moment of the start: with the demo started at 2:30
            // on a Sunday, it began shortly before that.
            if (attempts.isNull(3))
                QVERIFY2(utcOf(started).secsTo(utcOf(at->now)) < 10 * 60 && attempts.text(2) > at->now, what);
            else
                QVERIFY2(atPeriodStart(started, attempts.text(6)) && attempts.text(3) < at->now, what);
        }
    }

    // What ACCOUNTS.txt promises for Ada's work, whenever the demo starts.
    void adasWorkIsInEveryState_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("open");
        // Each entry holds school slug, title, expected label, and whether Ada can still hand in
        // or change the work. The label doesn't settle the last value: "Handed in late" appears
        // with both true and false.
        const std::vector<std::tuple<const char*, const char*, const char*, bool>> cases = {
            {"greenfield-academy", "Book review: Things Fall Apart", "Due", true},
            {"greenfield-academy", "Map skills: Lagos", "Due", true},
            {"greenfield-academy", "Comprehension passage", "Overdue", true}, // late work accepted
            {"greenfield-academy", "Fractions worksheet", "Missing", false},  // past the deadline
            {"greenfield-academy", "Art portfolio", "Closed", false},
            {"greenfield-academy", "Science fair plan", "Handed in", true},               // handed in twice
            {"greenfield-academy", "Spelling test corrections", "Handed in late", false}, // mark not released
            {"greenfield-academy", "History timeline", "Marked", false},
            {"riverside-college", "Vectors exercise", "Handed in late", true}, // still open to change
            {"riverside-college", "Quadratic equations problem set", "Due", true},
        };
        // The same time strings as in moments(), so demoAt() finds the demos already started. A
        // different spelling of a time would start another one.
        const std::vector<std::pair<const char*, const char*>> times = {
            {"Saturday evening", "2025-03-08T15:56:00Z"},
            {"Wednesday morning", "2025-03-05T08:10:00Z"},
            {"Sunday night", "2025-03-09T01:30:00Z"},
            {"Friday evening class", "2025-03-07T17:20:00Z"},
            {"Monday before school", "2025-03-10T05:00:00Z"}};
        // Five moments times ten cases give 50 rows. The values must be streamed in the order and
        // types of the columns added above.
        for (const auto& [moment, now] : times)
            for (const auto& [slug, title, label, open] : cases)
                QTest::addRow("%s: %s", moment, title)
                    << QString::fromLatin1(now) << QString::fromLatin1(slug) << QString::fromUtf8(title)
                    << QString::fromLatin1(label) << open;
    }
    void adasWorkIsInEveryState() {
        QFETCH(QString, now);
        QFETCH(QString, slug);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(bool, open);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        const std::string school = "/schools/" + slug.toStdString() + "/assignments";
        // Held in a variable because item points into it until the end of the test.
        const Json list = at->demo->get(school, at->ada).data();
        const Json* item = titled(list, title.toStdString());
        QVERIFY2(item, qPrintable(title));
        QCOMPARE(QString::fromStdString((*item)["state_label"]), label);
        const Json record =
            at->demo->get(school + "/" + std::to_string((*item)["id"].get<int64_t>()), at->ada).data();
        // Two conditions together: the assignment accepts work, and Ada has either handed in
        // nothing or may still change what she sent. The null check comes first so that can_change
        // is read only from a real submission.
        const bool canHandIn = record["open"].get<bool>() && (record["submission"].is_null() ||
                                                              record["submission"]["can_change"].get<bool>());
        QCOMPARE(canHandIn, open);
        // The label is also checked against the clock. Only these three labels are tied to the
        // deadline here; "Closed" or "Marked" work may have any due time.
        if (label == u"Overdue"_s || label == u"Missing"_s)
            QVERIFY(record["due_at"].get<std::string>() < at->now);
        if (label == u"Due"_s)
            QVERIFY(record["due_at"].get<std::string>() > at->now);
    }

    void adasHomeHasWorkDueAndClassesOnNow_data() { moments(); }
    void adasHomeHasWorkDueAndClassesOnNow() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        const Json home = at->demo->get("/home", at->ada).data();
        QVERIFY(titled(home["due"], "Comprehension passage")); // overdue, late work accepted
        QVERIFY(home["due"].size() >= 5);
        // The exact size also protects the two lines below: a shorter list ends the test here,
        // before entries 0 and 1 are read. Their order matters, with the running class first.
        QCOMPARE(home["live"].size(), 8u);
        JSON_COMPARE(home["live"][0]["status"], Json("live"));
        JSON_COMPARE(home["live"][1]["can_join"], Json(true)); // starting in 5 minutes
        QCOMPARE(home["missed_classes"].size(), 3u);
        JSON_COMPARE(home["user"]["unread_notifications"], Json(12));
    }

    // The tests and exams of ACCOUNTS.txt, whenever the demo starts.
    void adasTestsAreInEveryState_data() { moments(); }
    void adasTestsAreInEveryState() {
        QFETCH(QString, now);
        StartedDemo* at = demoAt(now);
        QVERIFY(at);
        const Json exams = at->demo->get("/schools/greenfield-academy/exams", at->ada).data();
        // Returns a copy, or an empty object for an unknown title.
        auto exam = [&](const char* title) {
            const Json* found = titled(exams, title);
            return found ? *found : Json::object();
        };
        // The defaults make a missing exam count as not startable: window_open becomes false, and
        // 0 attempts used is not below a maximum of 0. An exam with its only attempt used, 1 of 1,
        // fails as well.
        auto openToStart = [](const Json& x) {
            return x.value("window_open", false) && x.value("attempts_used", 0) < x.value("max_attempts", 0);
        };
        const Json algebra = exam("Algebra practice");
        JSON_COMPARE(algebra["in_progress"], Json(true));
        JSON_COMPARE(algebra["window_open"], Json(true));
        const Json quick = exam("Quick-fire times tables");
        JSON_COMPARE(quick["duration_minutes"], Json(1));
        QVERIFY(openToStart(quick));
        QVERIFY(openToStart(exam("Spelling practice")));
        QVERIFY(openToStart(exam("Fractions and decimals check")));
        QVERIFY(openToStart(exam("Basic Science mid-term")));
        // Two closed exams show the two kinds of result: this one has a mark and its answers
        // released, while the civic quiz further down is still waiting.
        const Json english = exam("English comprehension");
        QVERIFY(english["closes_at"].get<std::string>() < at->now);
        QVERIFY(english["result"].contains("percent"));
        JSON_COMPARE(english["result"]["answers_available"], Json(true));
        const Json civic = exam("Civic Education quiz");
        QVERIFY(civic["closes_at"].get<std::string>() < at->now);
        QVERIFY(civic["result"].contains("waiting"));
        QVERIFY(exam("Mathematics end-of-term exam")["opens_at"].get<std::string>() > at->now);

        const Json evening = at->demo->get("/schools/riverside-college/exams", at->ada).data();
        // The null check must stay on the left of &&, as the right side dereferences the same
        // lookup.
        QVERIFY(titled(evening, "Matrices test") && openToStart(*titled(evening, "Matrices test")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
ORLAVI_TEST_GUILESS_MAIN(TestDemoTimes)
#include "test_demo_times.moc"
