// orlavi-demo's console: the super admin (with the two-step code) decides on
// applications and suspends and reactivates an account, each step found in the
// activity log; the support admin reads but cannot decide or suspend; the
// filters, searches and pages of the lists.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "database.h"

#include <QDateTime>
#include <QTest>
#include <QUrl>

namespace {

// The body is cut to 400 bytes, so a failed check on a long list prints the status and the start
// of the answer rather than pages of JSON.
QByteArray _shortText(const Answer& answer) {
    return QByteArray::fromStdString(std::to_string(answer.status) + " " + answer.raw.substr(0, 400));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with each `_data` slot supplying
// the rows for the test of the same name. They share one service and one database, so what a test
// changes stays changed for those after it: the school approved in superAdminDecides is still
// approved later. A test that has to change an account's rights starts a service of its own.
class TestDemoAdmin : public QObject {
    Q_OBJECT

    DemoService demo_;
    // Sign-in tokens of the super admin and the support admin, set once by initTestCase. They
    // belong to the shared service; a separate DemoService needs sign-ins of its own.
    std::string tunde_, zainab_;

    // The id of the institution named `name`, whatever its status; 0 when none.
    long long institutionId(const std::string& name) {
        // The name goes into a query string, so it is percent-encoded: "Sunrise Montessori"
        // becomes "Sunrise%20Montessori". A search may find other schools too, so only a row with
        // exactly this name counts. The statuses are asked for one after the other, which keeps
        // the lookup working after a test has moved a school from pending to approved.
        const std::string q = QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString();
        for (const std::string status : {"pending", "info_requested", "approved", "rejected"})
            for (const Json& row :
                 demo_.get("/admin/institutions?status=" + status + "&q=" + q, tunde_).data())
                if (row["name"] == name)
                    return row["id"];
        return 0;
    }

    // The labels of the newest activity entries that a search finds.
    std::vector<std::string> logged(const std::string& q) {
        // The search text is put into the address as it stands, so callers pass it already
        // encoded, as in "Ada%20Okafor". Only the first page is read, newest entry first, and
        // callers rely on that order when they compare the first labels.
        std::vector<std::string> labels;
        for (const Json& entry : demo_.get("/admin/audit?page=1&q=" + q, tunde_).data())
            labels.push_back(entry["label"]);
        return labels;
    }

private slots:
    void initTestCase() {
        // Qt Test skips the test functions when initTestCase fails, so a service that did not
        // start is reported once, with its reason, and not by every test.
        QVERIFY2(demo_.start(), demo_.problem());
        tunde_ = demo_.signIn("tunde@orlavi.test", "super-admin-2025");
        QVERIFY(!tunde_.empty());
        // The password alone already gives a token. Posting the current code with that token
        // completes the sign-in, so tunde_ keeps its value and is good for the admin pages from
        // here on.
        const Answer verified =
            demo_.post("/auth/verify", {{"code", demo_.totp("tunde@orlavi.test")}}, tunde_);
        QVERIFY2(verified.status == 200, _shortText(verified));
        zainab_ = demo_.signIn("zainab@orlavi.test", "support-2025");
        QVERIFY(!zainab_.empty());
    }

    void superAdminDecides() {
        const long long sunrise = institutionId("Sunrise Montessori");
        QVERIFY(sunrise > 0);
        const Answer before = demo_.get("/admin/institutions/" + std::to_string(sunrise), tunde_);
        JSON_COMPARE(before.status, 200);
        // What may be decided follows from the status: three choices are offered before the
        // approval, and only "suspend" is left after it.
        JSON_COMPARE(before.data()["choices"], Json({"approve", "request_info", "reject"}));
        JSON_COMPARE(before.data()["documents"].size(), size_t(2));

        // A document downloads as its bytes.
        const std::string url = before.data()["documents"][0]["url"];
        // The record's url already begins with "/api/v1", and get adds that prefix itself, so it
        // is cut off first: "/api/v1/x" is passed as "/x".
        const Answer document = demo_.get(url.substr(std::string("/api/v1").size()), tunde_);
        JSON_COMPARE(document.status, 200);
        // The check reads raw because a PDF is not JSON and leaves body null. Searching backwards
        // from position 0 can match only at the very start.
        QVERIFY(document.raw.rfind("%PDF", 0) == 0);

        const Answer approved = demo_.post("/admin/institutions/" + std::to_string(sunrise) + "/decide",
                                           {{"decision", "approve"}, {"reason", ""}}, tunde_);
        QVERIFY2(approved.status == 200, _shortText(approved));
        JSON_COMPARE(approved.data()["status"], "approved");
        JSON_COMPARE(approved.data()["choices"], Json({"suspend"}));
        JSON_COMPARE(approved.data()["decision"]["by"], "Tunde Bakare");
        JSON_COMPARE(approved.data()["history"][0]["label"], "Approved Sunrise Montessori");

        // The owner sees the school approved.
        const std::string musa = demo_.signIn("musa@orlavi.test", "pending-2025");
        // Starts as false, so the test also fails when the school is missing from the owner's
        // list, not only when its status is a different one.
        bool approvedForOwner = false;
        const Json me = demo_.get("/me", musa).data();
        for (const Json& school : me["institutions"])
            if (school.value("name", "") == "Sunrise Montessori")
                approvedForOwner = school.value("status", "") == "approved";
        QVERIFY(approvedForOwner);

        // The same decision again no longer applies.
        const Answer again = demo_.post("/admin/institutions/" + std::to_string(sunrise) + "/decide",
                                        {{"decision", "approve"}, {"reason", ""}}, tunde_);
        // 409 says that the request conflicts with the present status. It differs from the 422
        // that reasonsOfTenCharacters expects for a reason that is not acceptable.
        JSON_COMPARE(again.status, 409);
    }

    void reasonsOfTenCharacters_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << QString() << 422;
        QTest::newRow("nine characters") << QStringLiteral("too short") << 422;
        // Twelve characters as sent, but five once the spaces around them are gone, so a count
        // made before trimming would wrongly accept it.
        QTest::newRow("spaces do not count") << QStringLiteral("   short    ") << 422;
        // Each é takes two bytes in UTF-8. A count of bytes would reach ten and accept this
        // reason; a count of characters gives five.
        QTest::newRow("five characters in ten bytes") << QStringLiteral("ééééé") << 422;
        // Exactly ten characters, the shortest reason accepted. This row stands last because it
        // changes the application, so the refused rows run before that.
        QTest::newRow("ten characters") << QStringLiteral("Send a CAC") << 200;
    }
    void reasonsOfTenCharacters() {
        QFETCH(QString, reason);
        QFETCH(int, status);
        const long long id = institutionId("Unity Model School");
        QVERIFY(id > 0);
        const Answer answer =
            demo_.post("/admin/institutions/" + std::to_string(id) + "/decide",
                       {{"decision", "request_info"}, {"reason", reason.toStdString()}}, tunde_);
        QVERIFY2(answer.status == status, _shortText(answer));
        if (status == 200) {
            JSON_COMPARE(answer.data()["status"], "info_requested");
            JSON_COMPARE(answer.data()["decision"]["reason"], "Send a CAC");
            // The request just made is the newest entry about this school, so it must come first
            // in the log.
            JSON_COMPARE(logged("Unity").front(), "Asked for more information from Unity Model School");
        } else {
            // A refusal has to name the field at fault, and no other field, so that the form can
            // show the error in its place.
            JSON_COMPARE(answer.fieldKeys(), "reason");
        }
    }

    void suspensionSignsOutAtOnce() {
        // The token is taken before the suspension and kept. The same token is tried again after
        // the suspension and once more after the reactivation.
        const std::string kemi = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        // The id has to be read now: once the account is suspended, /me no longer answers this
        // token.
        const long long id = demo_.get("/me", kemi).data()["id"];
        const std::string path = "/admin/users/" + std::to_string(id);
        JSON_COMPARE(demo_.get(path, tunde_).data()["can_suspend"], true);

        const Answer suspended = demo_.post(
            path + "/status", {{"action", "suspend"}, {"reason", "Shared answers in a test"}}, tunde_);
        QVERIFY2(suspended.status == 200, _shortText(suspended));
        JSON_COMPARE(suspended.data()["status"], "suspended");
        JSON_COMPARE(suspended.data()["suspended_reason"], "Shared answers in a test");
        // The two refusals differ. The old token is no longer a valid sign-in, hence 401; the
        // password is still right but the account may not enter, hence 403.
        JSON_COMPARE(demo_.get("/me", kemi).status, 401);
        JSON_COMPARE(demo_.post("/auth/login", loginBody("kemi@orlavi.test", "kemi-learns-2025")).status,
                     403);

        const Answer reactivated =
            demo_.post(path + "/status", {{"action", "reactivate"}, {"reason", ""}}, tunde_);
        QVERIFY2(reactivated.status == 200, _shortText(reactivated));
        JSON_COMPARE(reactivated.data()["status"], "active");
        JSON_COMPARE(reactivated.data()["suspended_reason"], "");
        JSON_COMPARE(demo_.get("/me", kemi).status, 401); // the old sign-in stays revoked
        // A new sign-in works again. It also writes a log entry newer than both decisions, which
        // is why the sign-ins are left out below.
        QVERIFY(!demo_.signIn("kemi@orlavi.test", "kemi-learns-2025").empty());

        // Newest first; her own sign-ins are logged among them.
        std::vector<std::string> decisions;
        // Newest first, the log now reads: signed in, reactivated, suspended, signed in, then
        // whatever is older. Without the sign-ins the two decisions move to places 0 and 1.
        for (const std::string& label : logged("Kemi%20Bello"))
            if (label.find("Signed in") == std::string::npos)
                decisions.push_back(label);
        QVERIFY(decisions.size() >= 2);
        JSON_COMPARE(decisions[0], "Reactivated Kemi Bello");
        JSON_COMPARE(decisions[1], "Suspended Kemi Bello");
    }

    // A suspension's reason is counted in characters too.
    void suspensionReasonInCharacters() {
        const Json row = demo_.get("/admin/users?q=owner.3%40applicants", tunde_).data()[0];
        const std::string path = "/admin/users/" + std::to_string(row["id"].get<long long>()) + "/status";
        // Five characters in ten bytes, refused as in reasonsOfTenCharacters; the accepted reason
        // below has ten characters in twenty bytes.
        const Answer tooShort = demo_.post(path, {{"action", "suspend"}, {"reason", "ééééé"}}, tunde_);
        QVERIFY2(tooShort.status == 422, _shortText(tooShort));
        JSON_COMPARE(tooShort.fieldKeys(), "reason");
        const Answer enough = demo_.post(path, {{"action", "suspend"}, {"reason", "éééééééééé"}}, tunde_);
        QVERIFY2(enough.status == 200, _shortText(enough));
        // The account is made active again, so later tests do not meet one more suspended person.
        QCOMPARE(demo_.post(path, {{"action", "reactivate"}, {"reason", ""}}, tunde_).status, 200);
    }

    // A search is for the whole text sent: a NUL does not end it.
    void searchesTakeTheWholeText_data() {
        // Each path ends in "q=", so the test only has to append the search text.
        QTest::addColumn<QString>("path");
        QTest::newRow("accounts") << "/admin/users?q=";
        QTest::newRow("activity") << "/admin/audit?page=1&q=";
        QTest::newRow("schools") << "/admin/institutions?status=all&q=";
        QTest::newRow("educators") << "/admin/professionals?status=all&q=";
    }
    void searchesTakeTheWholeText() {
        QFETCH(QString, path);
        // "a%00b" decodes to three characters with a NUL in the middle. Code that treats it as a C
        // string would search for "a" alone and find plenty, so a total of 0 shows that the whole
        // text was used.
        const Answer cut = demo_.get(path.toStdString() + "a%00b", tunde_);
        QVERIFY2(cut.status == 200, _shortText(cut));
        JSON_COMPARE(cut.body["meta"]["total"], 0);
        // Without the NUL the same letters find something, in any case.
        QVERIFY(demo_.get(path.toStdString() + "A", tunde_).body["meta"]["total"].get<int>() > 0);
    }

    void supportAdminReadsOnly() {
        // institutionId asks with the super admin's token. The support admin could not look the
        // school up herself, since the very next request refuses her the list.
        const long long palmgrove = institutionId("Palmgrove Academy");
        JSON_COMPARE(demo_.get("/admin/institutions?status=pending", zainab_).status, 403);
        JSON_COMPARE(demo_
                         .post("/admin/institutions/" + std::to_string(palmgrove) + "/decide",
                               {{"decision", "approve"}, {"reason", ""}}, zainab_)
                         .status,
                     403);
        const Answer overview = demo_.get("/admin/overview?range=7d", zainab_);
        JSON_COMPARE(overview.status, 200);
        // `can` tells the app which sections to offer. It has to agree with the answers:
        // institutions are refused to her, while the requests for accounts below succeed.
        JSON_COMPARE(overview.data()["can"]["institutions"], false);
        JSON_COMPARE(overview.data()["can"]["users"], true);
        JSON_COMPARE(overview.data()["range"]["key"], "7d");
        // Nothing waiting is listed to her: every row would open on a refusal.
        JSON_COMPARE(overview.data()["review_queue"], Json::array());
        QVERIFY(overview.data()["queue"]["institutions"].get<int>() > 0); // the figures stay
        // The same overview for the super admin does list six rows, so the empty queue above comes
        // from her rights and not from a lack of waiting applications.
        JSON_COMPARE(demo_.get("/admin/overview?range=7d", tunde_).data()["review_queue"].size(), size_t(6));

        const long long segun = demo_.get("/admin/users?q=segun%40orlavi", zainab_).data()[0]["id"];
        const Answer account = demo_.get("/admin/users/" + std::to_string(segun), zainab_);
        // She may open the account but is told that she cannot suspend it, and the service
        // enforces this too: the request below is refused although no button would offer it.
        JSON_COMPARE(account.data()["can_suspend"], false);
        JSON_COMPARE(demo_
                         .post("/admin/users/" + std::to_string(segun) + "/status",
                               {{"action", "reactivate"}}, zainab_)
                         .status,
                     403);
        JSON_COMPARE(demo_.get("/admin/audit?page=1", zainab_).status, 200);

        // A learner with a valid sign-in also gets 403: being signed in is not enough for the
        // admin pages.
        const std::string ada = demo_.signIn("ada@orlavi.test", "learner-2025");
        JSON_COMPARE(demo_.get("/admin/users", ada).status, 403);
    }

    // Every entry of the seeded log is one that its actor could have made, about
    // a record that says it happened.
    void seededLogAgreesWithRolesAndRecords() {
        // Opens the database file that the running service uses. It also holds what earlier tests
        // did, so their decisions and sign-ins are held to the same rules as the seeded ones.
        demo::Database db(demo_.databasePath().toStdString(), true);
        // Decisions and suspensions only by those with the right to take them.
        demo::Statement decisions = db.prepare(R"(
            SELECT a.action, a.description, COALESCE(u.platform_permissions, '[]') FROM activity a
            LEFT JOIN users u ON u.id = a.actor_id
            WHERE a.action IN ('institution.approved', 'institution.info_requested', 'institution.rejected',
                               'professional.approved', 'user.suspended', 'user.reactivated'))");
        // Counts the entries examined. Without it, a query that found nothing would pass the loop
        // unnoticed.
        int decided = 0;
        while (decisions.step()) {
            const std::string action = decisions.text(0);
            // The right follows from the start of the action's name: "institution.rejected" needs
            // admin.institutions.decide, "professional.approved" needs admin.professionals.decide.
            // What remains in the query are the two user actions, which need admin.users.manage.
            const std::string right = action.rfind("institution.", 0) == 0    ? "admin.institutions.decide"
                                      : action.rfind("professional.", 0) == 0 ? "admin.professionals.decide"
                                                                              : "admin.users.manage";
            // The rights are stored as a JSON list in text form. Searching with the quotes
            // included matches a whole name and not part of a longer one. An actor that is not in
            // the users table has "[]" here and so fails.
            QVERIFY2(decisions.text(2).find('"' + right + '"') != std::string::npos,
                     (decisions.text(1) + " by someone without " + right).c_str());
            ++decided;
        }
        QVERIFY(decided > 20);
        // Sign-ins are the account's own, on a device it signed in with.
        QCOMPARE(db.scalar(R"(
            SELECT COUNT(*) FROM activity a WHERE a.action = 'auth.signed_in' AND (a.subject_id IS NOT a.actor_id
              OR NOT EXISTS (SELECT 1 FROM tokens t WHERE t.user_id = a.actor_id
                             AND a.description LIKE 'Signed in on ' || t.device_name || '%')))"),
                 int64_t(0));
        // Hand-ins and reasons are of work and classes of the learner's own.
        QCOMPARE(db.scalar(R"(
            SELECT COUNT(*) FROM activity a WHERE a.action = 'assignment.handed_in' AND NOT EXISTS (
                SELECT 1 FROM submissions s WHERE s.assignment_id = a.subject_id AND s.user_id = a.actor_id))"),
                 int64_t(0));
        // Counts the entries that no absence record supports, so 0 means that each one is backed.
        // It is not enough that the absence exists: its reason must have been given by the entry's
        // own actor.
        QCOMPARE(db.scalar(R"(
            SELECT COUNT(*) FROM activity a WHERE a.action = 'absence.reason_given' AND NOT EXISTS (
                SELECT 1 FROM absences x WHERE x.id = a.subject_id AND x.reason_by = a.actor_id))"),
                 int64_t(0));
        // Shows that the zero counts above come from a full log and not from an empty table.
        QVERIFY(db.scalar("SELECT COUNT(*) FROM activity") > 3000);

        // An application whose history tells of a decision shows that decision.
        demo::Statement told = db.prepare(R"(
            SELECT DISTINCT subject_id FROM activity WHERE subject_type = 'institution'
            AND action IN ('institution.approved', 'institution.info_requested', 'institution.rejected'))");
        // The ids are collected to the end before the first request is made, so the query is not
        // left half read while the service works on the same database. DISTINCT keeps a school
        // with several decisions from being asked for twice.
        std::vector<long long> ids;
        while (told.step())
            ids.push_back(told.integer(0));
        QVERIFY(ids.size() > 5);
        for (long long id : ids) {
            const Json record = demo_.get("/admin/institutions/" + std::to_string(id), tunde_).data();
            QVERIFY2(record.contains("decision"), record["name"].dump().c_str());
            // A school that was decided on once may have moved on since, so the test does not ask
            // for a certain status, only that it is no longer pending.
            QVERIFY2(record["status"] != "pending", record["name"].dump().c_str());
        }
        // Every application asked for more information says what was asked.
        for (const Json& row : demo_.get("/admin/institutions?status=info_requested", tunde_).data()) {
            // The list is used only to find the ids; the reason is read from each application's
            // own record.
            const Json record =
                demo_.get("/admin/institutions/" + std::to_string(row["id"].get<long long>()), tunde_).data();
            QVERIFY2(!record["decision"]["reason"].get<std::string>().empty(), record["name"].dump().c_str());
        }

        // Ada's history holds only what she did or what was done to her account.
        const long long ada = db.scalar("SELECT id FROM users WHERE email = 'ada@orlavi.test'");
        const Json history = demo_.get("/admin/users/" + std::to_string(ada), tunde_).data()["history"];
        // An empty history would pass the loop below without checking anything.
        QVERIFY(!history.empty());
        for (const Json& entry : history)
            QVERIFY2(entry["actor"] == "Ada Okafor" ||
                         (entry["target_type"] == "user" && entry["target_id"] == std::to_string(ada)),
                     entry.dump().c_str());
    }

    // What is done through the service is logged as it is done.
    void handInsAreLogged() {
        // The device name is unusual on purpose: it returns in the log's label, which ties the
        // entry to this very sign-in.
        const std::string ada = demo_.signIn("ada@orlavi.test", "learner-2025", "ADA-TABLET");
        // 0 stands for not found. Both are checked before any path is built from them, so a
        // renamed title fails here and not as a puzzling answer later.
        long long book = 0, quiz = 0;
        for (const Json& item : demo_.get("/schools/greenfield-academy/assignments", ada).data())
            if (item["title"] == "Book review: Things Fall Apart")
                book = item["id"];
        for (const Json& item : demo_.get("/schools/greenfield-academy/exams", ada).data())
            if (item["title"] == "Quick-fire times tables")
                quiz = item["id"];
        QVERIFY(book && quiz);
        // Handing in goes as a multipart form. The two empty strings are the file name and content
        // type, which makes `body` a plain text field and not a file.
        const Answer handedIn =
            demo_.postForm("/schools/greenfield-academy/assignments/" + std::to_string(book) + "/submit",
                           {{"body", "Okonkwo is proud and afraid of weakness.", "", ""}}, ada);
        QVERIFY2(handedIn.status == 200, _shortText(handedIn));
        // An exam has to be started before it can be handed in. No answers are sent: for the log
        // it only matters that it was handed in.
        const std::string exam = "/schools/greenfield-academy/exams/" + std::to_string(quiz);
        QCOMPARE(demo_.post(exam + "/start", Json::object(), ada).status, 200);
        QCOMPARE(demo_.post(exam + "/submit", Json::object(), ada).status, 200);

        // The labels come back in the reverse order of the steps: the quiz, the book review, then
        // the sign-in. Starting the exam is not among them, or it would stand between the first
        // two.
        const std::vector<std::string> labels = logged("Ada%20Okafor");
        QVERIFY(labels.size() >= 3);
        JSON_COMPARE(labels[0], "Handed in Quick-fire times tables");
        JSON_COMPARE(labels[1], "Handed in Book review: Things Fall Apart");
        JSON_COMPARE(labels[2], "Signed in on ADA-TABLET");
    }

    // The last sign-in is the latest of the account's sign-ins, seeded or made now.
    void lastSignInFromTheSignIns() {
        demo::Database db(demo_.databasePath().toStdString(), true);
        // Asks the service afresh on every call, so a value read after a sign-in is not an earlier
        // copy.
        auto account = [&](const std::string& email) {
            const long long id = db.scalar("SELECT id FROM users WHERE email = ?", email);
            return demo_.get("/admin/users/" + std::to_string(id), tunde_).data();
        };
        // Finds the same account through the list's search, so the list and the account's own page
        // can be held against each other. The address is encoded for its "@".
        auto row = [&](const std::string& email) {
            return demo_
                .get("/admin/users?q=" + QUrl::toPercentEncoding(QString::fromStdString(email)).toStdString(),
                     tunde_)
                .data()[0];
        };
        // Ngozi's devices: the office laptop was the last signed in, six days ago.
        demo::Statement latest = db.prepare(
            "SELECT MAX(t.signed_in_at) FROM tokens t JOIN users u ON u.id = t.user_id WHERE u.email = ?");
        latest.bind(std::string("ngozi@orlavi.test"));
        // MAX gives one row even when no token matches, with null in it, so a successful step
        // alone does not prove that there was a sign-in.
        QVERIFY(latest.step() && !latest.isNull(0));
        const std::string ngozi = latest.text(0);
        latest.finish();
        // The expected value comes straight from the tokens table, so the page must derive it from
        // the sign-ins and cannot show a separate value that has drifted from them.
        JSON_COMPARE(account("ngozi@orlavi.test")["last_login_at"], ngozi);
        JSON_COMPARE(account("ngozi@orlavi.test")["app_devices"], 4);
        JSON_COMPARE(row("ngozi@orlavi.test")["last_login_at"], ngozi);
        // The generated accounts have signed in before, too.
        QCOMPARE(
            db.scalar("SELECT COUNT(*) FROM users u WHERE u.email LIKE '%@people.orlavi.test' AND EXISTS "
                      "(SELECT 1 FROM tokens t WHERE t.user_id = u.id)") > 900,
            true);

        // Signing in now makes it now.
        const std::string before =
            QDateTime::currentDateTimeUtc().addSecs(-2).toString(Qt::ISODate).toStdString();
        // The comparison time lies two seconds back because the text holds whole seconds: a
        // sign-in at 12:00:05.9 may be stored as 12:00:05, which would seem earlier than the
        // moment before it.
        QVERIFY(!demo_.signIn("halima@orlavi.test", "teacher-2025").empty());
        const Json halima = account("halima@orlavi.test");
        // Null is ruled out first, since reading it as text would throw. Times written in the same
        // ISO form sort as text in the order of time, so a plain string comparison is enough.
        QVERIFY2(halima["last_login_at"].is_string() && halima["last_login_at"].get<std::string>() >= before,
                 halima.dump().c_str());
    }

    // Approving an educator lets her teach in her practice, which the schools'
    // list does not show.
    void approvedEducatorTeaches() {
        const Json waiting = demo_.get("/admin/professionals?status=pending", tunde_).data();
        QVERIFY(!waiting.empty());
        // Takes whichever educator waits first, so the test depends on no particular name, only on
        // there being one.
        const long long id = waiting[0]["id"];
        const std::string email = waiting[0]["email"];
        const std::string educator = demo_.signIn(email, "people-2025");
        // Reads /me again on each call with the same token. The checks after the approval
        // therefore show that the new right applies at once, without another sign-in.
        auto practice = [&] {
            const Json me = demo_.get("/me", educator).data();
            for (const Json& item : me["institutions"])
                if (item["type"] == "educator")
                    return item;
            return Json();
        };
        // Before the approval the practice exists but allows nothing. If it were missing, the
        // lambda would give null, which is not equal to an empty list, so this check covers both.
        JSON_COMPARE(practice()["permissions"], Json::array());
        const Answer approved = demo_.post("/admin/professionals/" + std::to_string(id) + "/decide",
                                           {{"decision", "approve"}, {"reason", ""}}, tunde_);
        QVERIFY2(approved.status == 200, _shortText(approved));
        JSON_COMPARE(practice()["status"], "approved");
        // The approval adds exactly one right; the comparison is with the whole list, so an extra
        // one would fail as well.
        JSON_COMPARE(practice()["permissions"], Json({"inst.teaching"}));
        for (const Json& row : demo_.get("/admin/institutions?status=all&q=tutoring", tunde_).data())
            QVERIFY2(row["type"] != "educator", row.dump().c_str());
        JSON_COMPARE(demo_.get("/admin/institutions?status=all&q=tutoring", tunde_).body["meta"]["total"], 0);
    }

    // The representative of an application is the person who applied, not the
    // school's first member (a learner, for a running school).
    void representativeIsWhoApplied_data() {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("representative");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("email");
        QTest::newRow("running school") << "Greenfield Academy"
                                        << "Funmi Adeyemi"
                                        << "Head of administration"
                                        << "funmi@orlavi.test";
        QTest::newRow("pending school") << "Sunrise Montessori"
                                        << "Musa Ibrahim"
                                        << "Proprietor"
                                        << "musa@orlavi.test";
    }
    void representativeIsWhoApplied() {
        QFETCH(QString, school);
        QFETCH(QString, representative);
        QFETCH(QString, position);
        QFETCH(QString, email);
        // superAdminDecides has approved the second school by the time this runs. institutionId
        // still finds it, because it does not look among the pending ones alone.
        const long long id = institutionId(school.toStdString());
        QVERIFY(id > 0);
        const Json record = demo_.get("/admin/institutions/" + std::to_string(id), tunde_).data();
        JSON_COMPARE(record["representative"], representative.toStdString());
        JSON_COMPARE(record["position"], position.toStdString());
        // The representative and the account that made the application must be the same person, so
        // both are compared with one expected name.
        JSON_COMPARE(record["created_by"], representative.toStdString());
        JSON_COMPARE(record["created_by_email"], email.toStdString());
        // The list says the same, and finds the school by its representative.
        const std::string q = QUrl::toPercentEncoding(representative).toStdString();
        const Json rows = demo_.get("/admin/institutions?status=all&q=" + q, tunde_).data();
        // Exactly one result: the search must reach the representative's name, and must not bring
        // in schools where that person is merely a member.
        QCOMPARE(rows.size(), size_t(1));
        JSON_COMPARE(rows[0]["name"], school.toStdString());
        JSON_COMPARE(rows[0]["representative"], representative.toStdString());
    }

    // A reviewer may look at applications but not decide: nothing is offered to
    // her, and the overview lists only the kind she reviews.
    void reviewerWithoutTheDecideRight() {
        // This test rewrites the support admin's rights, on which supportAdminReadsOnly depends. A
        // service with its own fresh database keeps that change away from the shared one.
        DemoService own;
        QVERIFY2(own.start(), own.problem());
        {
            // The inner block closes this connection before the first request, and the sign-in
            // comes after the update, so the whole session runs under the new rights.
            demo::Database db(own.databasePath().toStdString());
            db.run("UPDATE users SET platform_permissions = "
                   "'[\"admin.dashboard\", \"admin.institutions.review\", \"admin.users.view\"]' "
                   "WHERE email = 'zainab@orlavi.test'");
        }
        const std::string zainab = own.signIn("zainab@orlavi.test", "support-2025");
        const Answer pending = own.get("/admin/institutions?status=pending", zainab);
        QVERIFY2(pending.status == 200, _shortText(pending));
        const long long id = pending.data()[0]["id"];
        const Answer record = own.get("/admin/institutions/" + std::to_string(id), zainab);
        JSON_COMPARE(record.data()["status"], "pending");
        // The application is pending, and the super admin was offered three choices in
        // superAdminDecides. The empty list therefore comes from the missing right and not from
        // the status.
        JSON_COMPARE(record.data()["choices"], Json::array());
        JSON_COMPARE(own.post("/admin/institutions/" + std::to_string(id) + "/decide",
                              {{"decision", "approve"}, {"reason", ""}}, zainab)
                         .status,
                     403);
        // Her rights name institutions but nothing for educators, so that list stays closed to
        // her.
        JSON_COMPARE(own.get("/admin/professionals?status=pending", zainab).status, 403);

        const Json queue = own.get("/admin/overview", zainab).data()["review_queue"];
        // The queue must hold something, or the loop would prove nothing. supportAdminReadsOnly
        // expects it empty for the same account with its usual rights.
        QVERIFY(!queue.empty());
        for (const Json& row : queue)
            JSON_COMPARE(row["kind"], "institution");
        // Nor may she suspend anyone.
        const long long segun = own.get("/admin/users?q=segun%40orlavi", zainab).data()[0]["id"];
        JSON_COMPARE(own.get("/admin/users/" + std::to_string(segun), zainab).data()["can_suspend"], false);
    }

    void listsPageAndFilter() {
        const Answer first = demo_.get("/admin/users?page=1", tunde_);
        JSON_COMPARE(first.body["meta"]["page"], 1);
        // With more than 1000 accounts at 25 to a page there are at least 41 pages, so the last
        // page differs from the first.
        QVERIFY(first.body["meta"]["total"].get<int>() > 1000);
        JSON_COMPARE(first.data().size(), size_t(25));
        // The page count comes from the service and is used to ask for the last page. If it were
        // rounded up once too often, that page would be empty and the check below would fail.
        const int pages = first.body["meta"]["pages"];
        const Answer last = demo_.get("/admin/users?page=" + std::to_string(pages), tunde_);
        QVERIFY(last.data().size() >= 1);

        // Both filters are sent together, and each row has to satisfy both.
        for (const Json& row : demo_.get("/admin/users?status=suspended&type=learner", tunde_).data()) {
            JSON_COMPARE(row["status"], "suspended");
            JSON_COMPARE(row["account_type"], "learner");
        }
        // "%25" decodes to a single "%". Passed on as a pattern it would match every account, so
        // an empty result shows that it is searched for literally.
        JSON_COMPARE(demo_.get("/admin/users?q=%25", tunde_).data().size(),
                     size_t(0)); // % is a character, not a pattern

        const Answer audit = demo_.get("/admin/audit?page=2", tunde_);
        JSON_COMPARE(audit.body["meta"]["page"], 2);
        // The total counts the whole log, not the rows of the page asked for, so it is as large on
        // page 2 as on page 1.
        QVERIFY(audit.body["meta"]["total"].get<int>() > 3000);

        const Answer schools = demo_.get("/admin/institutions?status=all&type=cbt_organisation", tunde_);
        // Checked before the loop, which would otherwise pass on an empty list.
        QVERIFY(schools.data().size() > 0);
        for (const Json& row : schools.data())
            JSON_COMPARE(row["type"], "cbt_organisation");
        // The counts come as one number for each status. They are added up, so the check does not
        // depend on how earlier tests have moved schools from one status to another.
        long long sum = 0;
        for (const auto& [status, count] : schools.body["meta"]["counts"].items())
            sum += count.get<long long>();
        QVERIFY(sum >= 27);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestDemoAdmin)
#include "test_demo_admin.moc"
