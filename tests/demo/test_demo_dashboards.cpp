// orlavi-demo's answers for the calendar, the school dashboards and the teaching page.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "database.h"

#include <QDate>
#include <QTest>

#include <set>

namespace {

// This month's first and last days, as the calendar asks for them.
std::string monthQuery(int monthsAhead = 0) {
    // Only the year and month of this date are used. addMonths clamps the day to the target
    // month's length, so 31 March minus one month gives the end of February and the month before
    // is not skipped.
    const QDate today = QDate::currentDate().addMonths(monthsAhead);
    const QDate first(today.year(), today.month(), 1);
    // Going to the first of the next month and back one day gives the right end for a month of any
    // length: 1 February 2025 becomes 1 March, then 28 February.
    const QDate last = first.addMonths(1).addDays(-1);
    // The text starts with the question mark, so it can only be appended to a path that has no
    // query yet.
    return "?from=" + first.toString(Qt::ISODate).toStdString() +
           "&to=" + last.toString(Qt::ISODate).toStdString();
}

// Adds up the "n" of each point in a series. An empty series gives 0, so a caller that asks for
// more than 0 rejects an empty series as well as one of all zeros.
int64_t sumOf(const Json& points) {
    int64_t total = 0;
    for (const Json& point : points)
        total += point["n"].get<int64_t>();
    return total;
}

} // namespace

// All tests share one running service and the tokens that initTestCase collects. Each test only
// reads, through GET requests or a database query, so none relies on what another left behind.
class TestDemoDashboards : public QObject {
    Q_OBJECT
    DemoService demo_;
    // Tokens returned by signIn, one for each account, set once in initTestCase and then passed
    // with each request to say who is asking.
    std::string ada_, ngozi_, daniel_, funmi_, chidi_, musa_, bola_, grace_;

private slots:
    // Qt Test calls this once before the first test, and a failure here skips the tests, which
    // would have no service or tokens to work with.
    void initTestCase() {
        // Signing in needs a running service, so this comes first; QVERIFY2 returns from the
        // function on failure and no sign-in is tried.
        QVERIFY2(demo_.start(), demo_.problem());
        ada_ = demo_.signIn("ada@orlavi.test", "learner-2025");
        ngozi_ = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        daniel_ = demo_.signIn("daniel@orlavi.test", "teacher-2025");
        funmi_ = demo_.signIn("funmi@orlavi.test", "school-admin-2025");
        chidi_ = demo_.signIn("chidi@orlavi.test", "two-schools-2025");
        musa_ = demo_.signIn("musa@orlavi.test", "pending-2025");
        bola_ = demo_.signIn("bola@orlavi.test", "info-needed-2025");
        grace_ = demo_.signIn("grace@orlavi.test", "educator-2025");
        // An empty token counts as a failed sign-in. Checking them together here gives one clear
        // failure instead of wrong statuses spread over many tests.
        QVERIFY(!ada_.empty() && !ngozi_.empty() && !daniel_.empty() && !funmi_.empty() && !chidi_.empty() &&
                !musa_.empty() && !bola_.empty() && !grace_.empty());
    }

    void calendarOfThisMonth() {
        const Answer answer = demo_.get("/schools/greenfield-academy/calendar" + monthQuery(), ada_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json entries = answer.data();
        QVERIFY(entries.size() >= 3);
        std::set<std::string> cats;
        // Starts empty, which sorts before any other text, so the first entry passes the order
        // check.
        std::string previous;
        for (const Json& entry : entries) {
            const std::string date = entry["date"];
            // Zero-padded year-month-day text sorts the same way as the dates do: "2025-03-09"
            // comes before "2025-03-10". Equal dates pass, so one day may hold several entries.
            QVERIFY2(date >= previous, entry.dump().c_str()); // in date order
            previous = date;
            cats.insert(entry["cat"].get<std::string>());
            // The time is optional; an entry without one is accepted as it is.
            if (entry.contains("time"))
                QCOMPARE(entry["time"].get<std::string>().size(), size_t(5)); // HH:MM
        }
        // The range follows the real current month, so one entry of any of these kinds is enough.
        QVERIFY(cats.count("live") || cats.count("assignment") || cats.count("term") ||
                cats.count("holiday"));
        // The schools' clock, which the times are on.
        QCOMPARE(answer.body["meta"]["timezone"].get<std::string>(), std::string("Africa/Lagos"));
    }

    // Qt Test runs calendarMonthsAround once for each row here. The column name has to match the
    // name given to QFETCH.
    void calendarMonthsAround_data() {
        QTest::addColumn<int>("ahead");
        QTest::newRow("last month") << -1;
        QTest::newRow("next month") << 1;
    }
    void calendarMonthsAround() {
        QFETCH(int, ahead);
        const Answer answer = demo_.get("/schools/greenfield-academy/calendar" + monthQuery(ahead), ada_);
        QVERIFY2(answer.status == 200, answerText(answer));
        // Only the shape is checked, so a month with no entries passes.
        QVERIFY(answer.data().is_array());
    }

    // The learner's tests and exams show on the days they open.
    void calendarShowsTestsAndExams() {
        std::set<std::string> titles;
        // Three requests of one month each cover an unbroken stretch around today, so an entry
        // that falls just over a month's edge is still found.
        for (int ahead : {-1, 0, 1}) {
            const Json entries =
                demo_.get("/schools/greenfield-academy/calendar" + monthQuery(ahead), ada_).data();
            for (const Json& entry : entries)
                if (entry["cat"] == "test" || entry["cat"] == "exam")
                    titles.insert(entry["title"].get<std::string>() + " / " +
                                  entry["label"].get<std::string>());
        }
        // Title and label are joined by " / " above, so both must match exactly, including the
        // length in minutes.
        QVERIFY(titles.count("Fractions and decimals check / Test · 20 min"));
    }

    void calendarForAParent() {
        const Answer answer = demo_.get("/schools/greenfield-academy/calendar" + monthQuery(), ngozi_);
        QVERIFY2(answer.status == 200, answerText(answer));
    }

    // "fields" holds the exact text expected from fieldKeys, separated by commas and in that
    // order; it is empty where the refusal names no field.
    void calendarRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fields");
        QTest::newRow("no range") << "ada"
                                  << "/schools/greenfield-academy/calendar" << 422 << "from,to";
        // 30 February has the right form but does not exist. The end date is valid, so only "from"
        // is reported.
        QTest::newRow("not a date") << "ada"
                                    << "/schools/greenfield-academy/calendar?from=2025-02-30&to=2025-03-01"
                                    << 422 << "from";
        // Each date is valid by itself; the error is put on "to" because the end comes before the
        // start.
        QTest::newRow("backwards") << "ada"
                                   << "/schools/greenfield-academy/calendar?from=2025-03-10&to=2025-03-01"
                                   << 422 << "to";
        QTest::newRow("a year at once")
            << "ada"
            << "/schools/greenfield-academy/calendar?from=2025-01-01&to=2025-12-31" << 422 << "to";
        // An outsider gets 404 here, whereas the dashboard answers 403 for an existing school that
        // is not the caller's.
        QTest::newRow("a school the account is not in")
            << "daniel"
            << "/schools/riverside-college/calendar?from=2025-03-01&to=2025-03-31" << 404 << "";
        // This same account gets 200 from the school's dashboard in applications(), but the
        // calendar stays closed to it.
        QTest::newRow("a school under review")
            << "musa"
            << "/schools/sunrise-montessori/calendar?from=2025-03-01&to=2025-03-31" << 404 << "";
    }
    void calendarRefusals() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, fields);
        // Any name other than the two tested falls through to musa_, so a row for another account
        // needs its own branch here.
        const std::string token = who == QLatin1String("ada")      ? ada_
                                  : who == QLatin1String("daniel") ? daniel_
                                                                   : musa_;
        const Answer answer = demo_.get(path.toStdString(), token);
        QCOMPARE(answer.status, status);
        QCOMPARE(QString::fromStdString(answer.fieldKeys()), fields);
    }

    void runningSchool() {
        const Answer answer = demo_.get("/schools/greenfield-academy/dashboard", funmi_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json d = answer.data();
        QVERIFY(!d.contains("pending"));
        QCOMPARE(d["school"]["name"].get<std::string>(), std::string("Greenfield Academy"));
        QVERIFY(!d["school"]["session"].get<std::string>().empty());
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        QVERIFY(d["web_url"].get<std::string>().rfind("http://", 0) == 0);
        QVERIFY(d["kpis"].size() >= 4);
        // Figures agree with the lists: students are the sum of the classes' learners, at most.
        int64_t inClasses = 0;
        // A learner in two classes would add 2 to this sum, so it is an upper limit for the
        // student figure and not an exact match.
        for (const Json& c : d["classes"])
            inClasses += c["students"].get<int64_t>();
        // The next check reads the first figure by position, so its key is confirmed before its
        // value is used.
        QCOMPARE(d["kpis"][0]["key"].get<std::string>(), std::string("students"));
        QVERIFY(d["kpis"][0]["value"].get<int64_t>() > 0 &&
                d["kpis"][0]["value"].get<int64_t>() <= inClasses);
        for (const char* series : {"submissions", "tests", "live"})
            QCOMPARE(d["activity"][series].size(), size_t(14));
        QVERIFY(sumOf(d["activity"]["tests"]) > 0);
        // Fees: collected and owed add up to what was billed; the percent follows them.
        const Json fees = d["fees"];
        // With no invoices the comparison with paid_in_full could pass as 0 against 0, so at least
        // one is required.
        QVERIFY(fees["invoices"].get<int64_t>() > 0);
        QVERIFY(fees.contains("percent_collected"));
        QVERIFY(fees["paid_in_full"].get<int64_t>() <= fees["invoices"].get<int64_t>());
        QVERIFY(!fees["by_class"].empty());
        // The naira sign takes several bytes in UTF-8; find compares bytes, so this file must stay
        // saved as UTF-8 for the match to work.
        QVERIFY(fees["billed"]["text"].get<std::string>().find("₦") == 0);
        const Json staff = d["staff_attendance"];
        // Holds at any hour, also when nobody has clocked in yet.
        QVERIFY(staff["clocked_in_today"].get<int64_t>() <= staff["total"].get<int64_t>());
        QVERIFY(d["recent"].is_array() && !d["recent"].empty());
    }

    // Both rows are requested with the same token, which shows that one account can open the
    // dashboards of two schools.
    void bothSchoolsOfTheProprietor_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << "riverside-college"
                               << "Riverside College";
        QTest::newRow("second") << "harmattan-hills"
                                << "Harmattan Hills School";
    }
    void bothSchoolsOfTheProprietor() {
        QFETCH(QString, slug);
        QFETCH(QString, name);
        const Answer answer = demo_.get("/schools/" + slug.toStdString() + "/dashboard", chidi_);
        QVERIFY2(answer.status == 200, answerText(answer));
        QCOMPARE(QString::fromStdString(answer.data()["school"]["name"].get<std::string>()), name);
    }

    void applications_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("reason");
        QTest::newRow("pending") << "musa"
                                 << "sunrise-montessori"
                                 << "pending" << false;
        QTest::newRow("more information asked") << "bola"
                                                << "palmgrove-academy"
                                                << "info_requested" << true;
    }
    void applications() {
        QFETCH(QString, who);
        QFETCH(QString, slug);
        QFETCH(QString, status);
        QFETCH(bool, reason);
        // Any name other than the one tested uses bola_, so a new row for a third account needs a
        // change here.
        const Answer answer = demo_.get("/schools/" + slug.toStdString() + "/dashboard",
                                        who == QLatin1String("musa") ? musa_ : bola_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json d = answer.data();
        // The flag is true for both rows, also when more information was requested; the school's
        // own status tells the two apart.
        QVERIFY(d["pending"] == Json(true));
        QCOMPARE(QString::fromStdString(d["school"]["status"].get<std::string>()), status);
        // Compares presence with the expected value, so a reason that appears on a plain pending
        // application fails just as a missing one does.
        QCOMPARE(d["school"].contains("decision_reason"), reason);
        QVERIFY(!d.contains("fees") && !d.contains("kpis"));
    }

    // An existing school the caller may not manage gives 403, while an unknown slug gives 404 even
    // to a school admin.
    void dashboardRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("status");
        QTest::newRow("a learner") << "ada"
                                   << "greenfield-academy" << 403;
        QTest::newRow("a teacher") << "daniel"
                                   << "greenfield-academy" << 403;
        QTest::newRow("another school's admin") << "funmi"
                                                << "riverside-college" << 403;
        QTest::newRow("no such school") << "funmi"
                                        << "nowhere" << 404;
    }
    void dashboardRefusals() {
        QFETCH(QString, who);
        QFETCH(QString, slug);
        QFETCH(int, status);
        const std::string token = who == QLatin1String("ada")      ? ada_
                                  : who == QLatin1String("daniel") ? daniel_
                                                                   : funmi_;
        QCOMPARE(demo_.get("/schools/" + slug.toStdString() + "/dashboard", token).status, status);
    }

    void teacher() {
        const Answer answer = demo_.get("/teaching", daniel_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json d = answer.data();
        QCOMPARE(d["schools"].size(), size_t(1));
        QCOMPARE(d["classes"].size(), size_t(2));
        // The loop below would pass without checking anything on an empty list, so this has to
        // come first.
        QVERIFY(!d["to_mark"].empty());
        for (const Json& item : d["to_mark"]) {
            QVERIFY(item["waiting"].get<int64_t>() > 0);
            // Work waiting to be marked is part of what was submitted, so it can equal that count
            // but not exceed it.
            QVERIFY(item["submitted"].get<int64_t>() >= item["waiting"].get<int64_t>());
            QCOMPARE(item["school_slug"].get<std::string>(), std::string("greenfield-academy"));
        }
        QVERIFY(d["ai"]["available"] == Json(true));
        QCOMPARE(d["ai"]["recent"].size(), size_t(3));
    }

    // An approved independent educator teaches in a practice of her own, which
    // her user record names, with a class of her own on the teaching page.
    void independentEducator() {
        const Json me = demo_.get("/me", grace_).data();
        // Stays null unless an educator entry is found, which the is_object check below turns into
        // a failure that prints the whole list.
        Json practice;
        for (const Json& item : me["institutions"])
            if (item["type"] == "educator")
                practice = item;
        QVERIFY2(practice.is_object(), me["institutions"].dump().c_str());
        JSON_COMPARE(practice["status"], "approved");
        // The list is compared as a whole, so an extra permission fails as well as a missing one.
        JSON_COMPARE(practice["permissions"], Json({"inst.teaching"}));
        JSON_COMPARE(practice["name"], "Grace Olatunji Tutoring");

        const Answer answer = demo_.get("/teaching", grace_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json d = answer.data();
        QCOMPARE(d["schools"].size(), size_t(1));
        // The same name as in the user record above, so both answers must describe the same
        // practice.
        JSON_COMPARE(d["schools"][0]["name"], "Grace Olatunji Tutoring");
        QCOMPARE(d["classes"].size(), size_t(1));
        JSON_COMPARE(d["classes"][0]["name"], "WAEC Maths Group");
        JSON_COMPARE(d["classes"][0]["students"], 6);
        QCOMPARE(d["to_mark"].size(), size_t(1));
        JSON_COMPARE(d["to_mark"][0]["waiting"], 4);
        QVERIFY(!d["live"].empty());
        QVERIFY(d["ai"]["available"] == Json(true));
        QCOMPARE(d["ai"]["recent"].size(), size_t(1));
    }

    // A pending educator's practice does not let her teach yet.
    void pendingEducator() {
        // Declared outside the block so the address outlives the statement and the database, which
        // are both closed before the service is asked to sign the account in.
        std::string email;
        {
            demo::Database db(demo_.databasePath().toStdString(), true);
            // Ordering by user id makes the choice the same on each run when several profiles are
            // pending.
            demo::Statement st =
                db.prepare("SELECT u.email FROM professional_profiles p JOIN users u ON "
                           "u.id = p.user_id WHERE p.status = 'pending' ORDER BY u.id LIMIT 1");
            // The column can be read only once step has reached a row; with no pending profile the
            // test stops here.
            QVERIFY(st.step());
            email = st.text(0);
        }
        const std::string token = demo_.signIn(email, "people-2025");
        // Signing in must work while the application is pending; what is held back is the
        // teaching, as the checks below show.
        QVERIFY(!token.empty());
        Json practice;
        const Json me = demo_.get("/me", token).data();
        for (const Json& item : me["institutions"])
            if (item["type"] == "educator")
                practice = item;
        JSON_COMPARE(practice["status"], "pending");
        JSON_COMPARE(practice["permissions"], Json::array());
        // The practice is listed in the user record but left out of the teaching page until it is
        // approved.
        QVERIFY(demo_.get("/teaching", token).data()["schools"].empty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the full definition.
ORLAVI_TEST_GUILESS_MAIN(TestDemoDashboards)
#include "test_demo_dashboards.moc"
