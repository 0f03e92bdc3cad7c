// orlavi-demo's work and alerts over HTTP: the list's states, one assignment,
// handing in text and files, changing the work, files with their names, and the
// alerts' paging and marking.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// The id of the assignment titled `title` in a list.
int64_t idOf(const Json& list, const std::string& title) {
    for (const Json& item : list)
        if (item.value("title", "") == title)
            return item["id"].get<int64_t>();
    return 0;
}

std::string work(int64_t id) {
    return "/schools/greenfield-academy/assignments/" + std::to_string(id);
}

} // namespace

class TestDemoAssignments : public QObject {
    Q_OBJECT

    DemoService demo_;
    std::string ada_;
    Json list_;

private slots:
    void initTestCase() {
        QVERIFY2(demo_.start(), demo_.problem());
        ada_ = demo_.signIn("ada@orlavi.test", "learner-2025");
        QVERIFY(!ada_.empty());
        const Answer answer = demo_.get("/schools/greenfield-academy/assignments", ada_);
        QCOMPARE(answer.status, 200);
        list_ = answer.data();
    }

    void listStates_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("due") << u"Book review: Things Fall Apart"_s << u"due"_s << u"Due"_s;
        QTest::newRow("past, late accepted") << u"Comprehension passage"_s << u"missing"_s << u"Overdue"_s;
        QTest::newRow("past, late not accepted") << u"Fractions worksheet"_s << u"missing"_s << u"Missing"_s;
        QTest::newRow("closed") << u"Art portfolio"_s << u"missing"_s << u"Closed"_s;
        QTest::newRow("handed in") << u"Science fair plan"_s << u"submitted"_s << u"Handed in"_s;
        QTest::newRow("marked, not released")
            << u"Spelling test corrections"_s << u"late"_s << u"Handed in late"_s;
        QTest::newRow("marked") << u"History timeline"_s << u"graded"_s << u"Marked"_s;
    }
    void listStates() {
        QFETCH(QString, title);
        QFETCH(QString, state);
        QFETCH(QString, label);
        const int64_t id = idOf(list_, title.toStdString());
        QVERIFY2(id, qPrintable(title));
        for (const Json& item : list_)
            if (item["id"] == id) {
                QCOMPARE(QString::fromStdString(item["state"]), state);
                QCOMPARE(QString::fromStdString(item["state_label"]), label);
                QCOMPARE(item["score"].is_null(), state != u"graded"_s);
                QVERIFY(item.contains("class") && item.contains("subject") && item.contains("due_at"));
            }
    }

    void otherSchoolsAndStrangersSeeNothing() {
        const std::string kemi = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        QCOMPARE(demo_.get(work(id), kemi).status, 404);
        QCOMPARE(demo_.get("/schools/nowhere/assignments", ada_).status, 404);
        // A school one does not belong to is not there, for its work as for its tests.
        QCOMPARE(demo_.get("/schools/greenfield-academy/assignments", kemi).status, 404);
        QCOMPARE(demo_.get("/schools/greenfield-academy/exams", kemi).status, 404);
        // A member with no class there has neither work nor tests.
        const std::string ngozi = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        const Answer work = demo_.get("/schools/greenfield-academy/assignments", ngozi);
        const Answer tests = demo_.get("/schools/greenfield-academy/exams", ngozi);
        QCOMPARE(work.status, 200);
        QCOMPARE(tests.status, 200);
        JSON_COMPARE(work.data(), Json::array());
        JSON_COMPARE(tests.data(), Json::array());
    }

    // An answer is counted in characters: 15,000 accented letters are 30,000 bytes.
    void answerLengthInCharacters_data() {
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("status");
        QTest::newRow("15,000 accented letters") << 15000 << 200;
        QTest::newRow("20,000 accented letters") << 20000 << 200;
        QTest::newRow("20,001 accented letters") << 20001 << 422;
    }
    void answerLengthInCharacters() {
        QFETCH(int, letters);
        QFETCH(int, status);
        std::string body;
        for (int i = 0; i < letters; ++i)
            body += "\xc3\xa9";
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        const Answer answer = demo_.postForm(work(id) + "/submit", {{"body", body, "", ""}}, ada_);
        QVERIFY2(answer.status == status, answerText(answer).left(300));
        if (status == 422)
            QCOMPARE(answer.fieldKeys(), std::string("body"));
    }

    // A file name with a double quote or a line break arrives escaped as the
    // HTML form rules (and the app) write it, and is kept under its real name.
    void fileNamesAsSent_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("double quotes") << u"say %22hi%22.txt"_s << u"say \"hi\".txt"_s;
        QTest::newRow("line break") << u"two%0D%0Alines.txt"_s << u"two\r\nlines.txt"_s;
        QTest::newRow("lower case") << u"%0a.txt"_s << u"\n.txt"_s;
        QTest::newRow("other escapes stay") << u"100%25 %41.txt"_s << u"100%25 %41.txt"_s;
    }
    void fileNamesAsSent() {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        const int64_t id = idOf(list_, "Science fair plan");
        const Answer answer =
            demo_.postForm(work(id) + "/submit",
                           {{"body", "", "", ""}, {"work[]", "x", sent.toStdString(), "text/plain"}}, ada_);
        QVERIFY2(answer.status == 200, answerText(answer));
        const Json files = demo_.get(work(id), ada_).data()["submission"]["files"];
        JSON_COMPARE(files.back()["name"], kept.toStdString());
    }

    // An answer to a test question must be one the question can take.
    void examAnswersFitTheirQuestion_data() {
        QTest::addColumn<int>("question"); // its place in the test
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("an option") << 0 << "OPTION" << 200;
        QTest::newRow("no answer") << 0 << "null" << 200;
        QTest::newRow("another question's option") << 0 << "12345" << 422;
        QTest::newRow("a text for a choice") << 0 << R"("4")" << 422;
        QTest::newRow("a large text for a choice") << 0 << "LARGE" << 422;
        QTest::newRow("short text") << 1 << R"("5x")" << 200;
        QTest::newRow("a number for a text") << 1 << "5" << 422;
        QTest::newRow("301 characters for a short answer") << 1 << "LONG" << 422;
    }
    void examAnswersFitTheirQuestion() {
        QFETCH(int, question);
        QFETCH(QString, answer);
        QFETCH(int, status);
        long long examId = 0;
        for (const Json& item : demo_.get("/schools/greenfield-academy/exams", ada_).data())
            if (item["title"] == "Algebra practice")
                examId = item["id"];
        QVERIFY(examId);
        const std::string exam = "/schools/greenfield-academy/exams/" + std::to_string(examId);
        const Answer started = demo_.post(exam + "/start", Json::object(), ada_);
        QVERIFY2(started.status == 200, answerText(started));
        const Json q = started.data()["questions"][question];
        Json value;
        if (answer == u"OPTION"_s)
            value = q["options"][1]["id"];
        else if (answer == u"LARGE"_s)
            value = std::string(900 * 1024, 'x');
        else if (answer == u"LONG"_s)
            value = std::string(301, 'x');
        else
            value = Json::parse(answer.toStdString());
        const Answer saved =
            demo_.post(exam + "/answer", {{"question_id", q["id"]}, {"answer", value}}, ada_);
        QVERIFY2(saved.status == status, answerText(saved).left(300));
        if (status == 422)
            QCOMPARE(saved.fieldKeys(), std::string("answer"));
    }

    void recordOfAMarkedAssignment() {
        const Answer answer = demo_.get(work(idOf(list_, "History timeline")), ada_);
        QCOMPARE(answer.status, 200);
        const Json a = answer.data();
        JSON_COMPARE(a["max_score"], Json(50));
        const Json& s = a["submission"];
        JSON_COMPARE(s["revision"], Json(3));
        JSON_COMPARE(s["marked"], Json(true));
        JSON_COMPARE(s["score"], Json("44/50"));
        JSON_COMPARE(s["can_change"], Json(false));
        QVERIFY(!s["feedback"].get<std::string>().empty());
        QCOMPARE(s["files"].size(), size_t(1));

        const Json unreleased =
            demo_.get(work(idOf(list_, "Spelling test corrections")), ada_).data()["submission"];
        JSON_COMPARE(unreleased["marked"], Json(true));
        QVERIFY(unreleased["score"].is_null());
    }

    void emptyHandInIsRefusedOnBody() {
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        const Answer answer = demo_.postForm(work(id) + "/submit", {{"body", "  ", "", ""}}, ada_);
        QCOMPARE(answer.status, 422);
        QCOMPARE(answer.fieldKeys(), std::string("body"));
    }

    void handInChangeAndDownload() {
        const int64_t id = idOf(list_, "Map skills: Lagos");
        const Answer first =
            demo_.postForm(work(id) + "/submit",
                           {{"body", "", "", ""},
                            {"work[]", "one", "../one.txt", "text/plain"},
                            {"work[]", std::string(1000, 'x'), "two.bin", "application/octet-stream"}},
                           ada_);
        QCOMPARE(first.status, 200);
        JSON_COMPARE(first.data()["resubmitted"], Json(false));
        JSON_COMPARE(first.data()["late"], Json(false));
        Json sub = demo_.get(work(id), ada_).data()["submission"];
        QCOMPARE(sub["files"].size(), size_t(2));
        JSON_COMPARE(sub["files"][0]["name"], Json("../one.txt"));
        JSON_COMPARE(sub["can_change"], Json(true));
        const int64_t one = sub["files"][0]["id"];

        const Answer change =
            demo_.postForm(work(id) + "/submit",
                           {{"body", "", "", ""}, {"remove_file[0]", std::to_string(one), "", ""}}, ada_);
        QCOMPARE(change.status, 200);
        JSON_COMPARE(change.data()["resubmitted"], Json(true));
        sub = demo_.get(work(id), ada_).data()["submission"];
        JSON_COMPARE(sub["revision"], Json(2));
        QCOMPARE(sub["files"].size(), size_t(1));
        JSON_COMPARE(sub["files"][0]["name"], Json("two.bin"));

        // The kept file's bytes, under its name.
        httplib::Client client("127.0.0.1", demo_.port());
        const std::string url = sub["files"][0]["url"];
        auto result = client.Get(url, {{"Authorization", "Bearer " + ada_}});
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(result->body, std::string(1000, 'x'));
        QVERIFY(result->get_header_value("Content-Disposition").find("filename=\"two.bin\"") !=
                std::string::npos);

        // Removing it and adding nothing leaves an empty hand-in: refused.
        const Answer empty =
            demo_.postForm(work(id) + "/submit",
                           {{"body", "", "", ""},
                            {"remove_file[0]", std::to_string(int64_t(sub["files"][0]["id"])), "", ""}},
                           ada_);
        QCOMPARE(empty.status, 422);
        QCOMPARE(empty.fieldKeys(), std::string("body"));
    }

    void teachersFileWithAHostileName() {
        const Json files = demo_.get(work(idOf(list_, "Map skills: Lagos")), ada_).data()["files"];
        QCOMPARE(files.size(), size_t(2));
        httplib::Client client("127.0.0.1", demo_.port());
        auto result = client.Get(files[1]["url"].get<std::string>(), {{"Authorization", "Bearer " + ada_}});
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const std::string disposition = result->get_header_value("Content-Disposition");
        // The quoted name escapes its quotes; the UTF-8 form is percent-encoded on the
        // wire (this HTTP client decodes header values again).
        QVERIFY2(disposition.find("filename=\"Week 3 <draft>: \\\"notes\\\" / answers?*|\\\\.txt\"") !=
                     std::string::npos,
                 disposition.c_str());
        QVERIFY2(disposition.find("filename*=UTF-8''Week 3 <draft>: \"notes\"") != std::string::npos,
                 disposition.c_str());
        QCOMPARE(size_t(files[1]["size"].get<int64_t>()), result->body.size());
        // Without a sign-in, nothing.
        QCOMPARE(client.Get(files[1]["url"].get<std::string>())->status, 401);
    }

    void closedAndMarkedCannotChange() {
        QCOMPARE(demo_.postForm(work(idOf(list_, "Art portfolio")) + "/submit", {{"body", "x", "", ""}}, ada_)
                     .status,
                 409);
        QCOMPARE(
            demo_
                .postForm(work(idOf(list_, "Fractions worksheet")) + "/submit", {{"body", "x", "", ""}}, ada_)
                .status,
            409);
        QCOMPARE(
            demo_.postForm(work(idOf(list_, "History timeline")) + "/submit", {{"body", "x", "", ""}}, ada_)
                .status,
            409);
    }

    void lateHandIn() {
        const Answer late = demo_.postForm(work(idOf(list_, "Comprehension passage")) + "/submit",
                                           {{"body", "Answers", "", ""}}, ada_);
        QCOMPARE(late.status, 200);
        JSON_COMPARE(late.data()["late"], Json(true));
    }

    void alertsPageByPage() {
        const Answer first = demo_.get("/notifications", ada_);
        QCOMPARE(first.status, 200);
        const Json page = first.data();
        QCOMPARE(page.size(), size_t(30));
        const Json cursor = first.body["meta"]["next_before"];
        QVERIFY(cursor.is_number_integer());
        JSON_COMPARE(cursor, page.back()["id"]);
        const Answer second =
            demo_.get("/notifications?before=" + std::to_string(cursor.get<int64_t>()), ada_);
        QCOMPARE(second.data().size(), size_t(30));
        QVERIFY(second.data()[0]["created_at"] <= page.back()["created_at"]);
        QVERIFY(second.data()[0]["id"] != page.back()["id"]);
        QCOMPARE(demo_.get("/notifications?before=abc", ada_).status, 422);

        // Every page to the end: all of the account's alerts, once each.
        std::set<int64_t> seen;
        Json next = nullptr;
        for (int guard = 0; guard < 100; ++guard) {
            const Answer a =
                demo_.get(next.is_null() ? "/notifications"
                                         : "/notifications?before=" + std::to_string(next.get<int64_t>()),
                          ada_);
            for (const Json& item : a.data())
                QVERIFY(seen.insert(item["id"].get<int64_t>()).second);
            next = a.body["meta"]["next_before"];
            if (next.is_null())
                break;
        }
        QCOMPARE(seen.size(), size_t(320));
    }

    void markingAlertsRead() {
        const std::string kemi = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        const Json page = demo_.get("/notifications", kemi).data();
        int64_t unreadId = 0;
        for (const Json& item : page)
            if (!item["read"].get<bool>())
                unreadId = item["id"];
        QVERIFY(unreadId);
        const Answer one = demo_.post("/notifications/read", {{"ids", {unreadId}}}, kemi);
        QCOMPARE(one.status, 200);
        JSON_COMPARE(one.data()["unread"], Json(2));
        // Another account's alert is not touched.
        JSON_COMPARE(demo_.post("/notifications/read", {{"ids", {unreadId}}}, ada_).data()["unread"],
                     Json(12));
        QCOMPARE(demo_.post("/notifications/read", {{"ids", "all"}}, kemi).status, 422);
        JSON_COMPARE(demo_.post("/notifications/read", Json::object(), kemi).data()["unread"], Json(0));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestDemoAssignments)
#include "test_demo_assignments.moc"
