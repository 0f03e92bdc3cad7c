// orlavi-demo's work and alerts over HTTP: the list's states, one assignment,
// handing in text and files, changing the work, files with their names, and the
// alerts' paging, marking and links.

#include "demo_fixture.h"
#include "runner/test_registry.h"

#include "database.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The id of the assignment titled `title` in a list.
int64_t idOf(const Json& list, const std::string& title) {
    // Titles are compared whole and the first match wins, so a title has to be unique in its list
    // for the id to be the one meant.
    for (const Json& item : list)
        if (item.value("title", "") == title)
            return item["id"].get<int64_t>();
    // 0 stands for "not found". Some tests check for it; where it goes unchecked into work(), the
    // path ends in /0 and the status check is what has to fail.
    return 0;
}

// The school is fixed here. A test about another school's work, such as the Riverside row of
// handingInTellsTheTeachers, has to build its own path.
std::string work(int64_t id) {
    return "/schools/greenfield-academy/assignments/" + std::to_string(id);
}

// What the title of an alert about something on the site names, and which page
// of the site it is: "live", "assignments" or "exams".
struct Named {
    // Spelled exactly like the middle part of a link's path, because alertLinksLeadToTheirPages
    // compares the two as strings.
    std::string page;
    std::string name;
};
std::optional<Named> namedBy(const std::string& title) {
    // Each entry is the text before the name, the text after it and the page. The colon keeps
    // "Handed in: " and "Handed in late: " from matching the same title, so the order of the
    // entries doesn't matter.
    static const std::vector<std::tuple<std::string, std::string, std::string>> kinds = {
        {"Live class soon: ", "", "live"},       {"Class called off: ", "", "live"},
        {"New work set: ", "", "assignments"},   {"Reminder: ", " is due tomorrow", "assignments"},
        {"Marked: ", "", "assignments"},         {"Handed in: ", "", "assignments"},
        {"Handed in late: ", "", "assignments"}, {"Result ready: ", "", "exams"}};
    // The length check comes before the suffix comparison because the sizes are unsigned and the
    // two ends must not overlap. "Reminder: Essay is due tomorrow" has 10 + 5 + 16 characters and
    // gives "Essay". "Reminder: is due tomorrow" has 25, one short of the 26 needed, since both
    // ends would claim the same space.
    for (const auto& [prefix, suffix, page] : kinds)
        if (title.rfind(prefix, 0) == 0 && title.size() >= prefix.size() + suffix.size() &&
            title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
            return Named{page, title.substr(prefix.size(), title.size() - prefix.size() - suffix.size())};
    // No match is itself an answer: the caller then expects the alert to have no link.
    return std::nullopt;
}

// Every alert of an account, newest first, through the pages the app asks for.
Json allAlerts(DemoService& demo, const std::string& token) {
    Json all = Json::array();
    // Null means no cursor yet, so the first request goes out without "before". Later the same
    // null, coming from next_before, ends the walk.
    Json next = nullptr;
    // The bound keeps a cursor that never turns null from hanging the test. At 30 alerts a page it
    // leaves room for 3,000; after that the function returns what it has gathered.
    for (int guard = 0; guard < 100; ++guard) {
        const Answer a =
            demo.get(next.is_null() ? "/notifications"
                                    : "/notifications?before=" + std::to_string(next.get<int64_t>()),
                     token);
        for (const Json& item : a.data())
            all.push_back(item);
        next = a.body["meta"]["next_before"];
        if (next.is_null())
            break;
    }
    return all;
}

// The first alert link that is a whole web address, through the pages as `client` asks for them.
std::string firstWholeAddress(httplib::Client& client, const httplib::Headers& headers) {
    // Uses a bare client instead of DemoService's get so that the caller can set the Host header.
    // The path therefore spells out /api/v1. An empty result stands for no reply, an unreadable
    // reply or no such link on any page read.
    Json next = nullptr;
    for (int guard = 0; guard < 100; ++guard) {
        const std::string path = next.is_null()
                                     ? "/api/v1/notifications"
                                     : "/api/v1/notifications?before=" + std::to_string(next.get<int64_t>());
        const auto result = client.Get(path.c_str(), headers);
        if (!result)
            return "";
        // With exceptions turned off, a body that is not JSON gives a discarded value. That is not
        // an object, so the check below catches it along with valid JSON of the wrong shape.
        const Json answer = Json::parse(result->body, nullptr, false);
        if (!answer.is_object())
            return "";
        // Links that are null are passed over, and a link starting with "/" is a path on the site.
        // What remains counts as a whole address.
        for (const Json& item : answer["data"])
            if (item["link"].is_string() && item["link"].get<std::string>().rfind("/", 0) != 0)
                return item["link"];
        next = answer["meta"]["next_before"];
        if (next.is_null())
            return "";
    }
    return "";
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share one running
// service. Hand-ins and read marks left by one test are seen by the later ones, so moving a test
// can change its result. A slot named with _data supplies the rows for the slot of the same name
// without it.
class TestDemoAssignments : public QObject {
    Q_OBJECT

    DemoService demo_;
    // Ada's sign-in token, sent with most requests. The list below it is her assignments as they
    // stood before any test handed something in. It is used for ids and by listStates, and it
    // isn't refreshed, so current state has to be fetched again.
    std::string ada_;
    Json list_;

private slots:
    // Runs once before the other slots. If a check fails here, Qt Test skips the rest, so they can
    // rely on a started service, a token and a list.
    void initTestCase() {
        QVERIFY2(demo_.start(), demo_.problem());
        ada_ = demo_.signIn("ada@orlavi.test", "learner-2025");
        QVERIFY(!ada_.empty());
        const Answer answer = demo_.get("/schools/greenfield-academy/assignments", ada_);
        QCOMPARE(answer.status, 200);
        list_ = answer.data();
    }

    // The label says more than the state: "missing" is shown as Overdue while late work is still
    // taken, as Missing when it isn't, and as Closed for closed work. Marked work that isn't
    // released still shows how it was handed in.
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
        // A zero id fails here. Without this the loop below would match nothing and the row would
        // pass unchecked.
        QVERIFY2(id, qPrintable(title));
        for (const Json& item : list_)
            if (item["id"] == id) {
                QCOMPARE(QString::fromStdString(item["state"]), state);
                QCOMPARE(QString::fromStdString(item["state_label"]), label);
                // Both sides are booleans: a score must be there for graded work and null for
                // every other row, including the one that is marked but not released.
                QCOMPARE(item["score"].is_null(), state != u"graded"_s);
                QVERIFY(item.contains("class") && item.contains("subject") && item.contains("due_at"));
            }
    }

    void otherSchoolsAndStrangersSeeNothing() {
        const std::string kemi = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        // The id is real and taken from Ada's list, so the 404 comes from who is asking and not
        // from a missing assignment.
        QCOMPARE(demo_.get(work(id), kemi).status, 404);
        // A school that doesn't exist gives the same 404 as one the account isn't in, so the
        // answer doesn't reveal which of the two it is.
        QCOMPARE(demo_.get("/schools/nowhere/assignments", ada_).status, 404);
        // A school one does not belong to is not there, for its work as for its tests.
        QCOMPARE(demo_.get("/schools/greenfield-academy/assignments", kemi).status, 404);
        QCOMPARE(demo_.get("/schools/greenfield-academy/exams", kemi).status, 404);
        // A member with no class there has neither work nor tests.
        const std::string ngozi = demo_.signIn("ngozi@orlavi.test", "parent-2025");
        // From here to the end of the method this variable hides the work() helper, so calls that
        // build an assignment path have to stay above it.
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
        // The limit lies between this row and the one before. 20,000 letters take 40,000 bytes and
        // pass; one letter more is refused. A limit of 20,000 counted in bytes would already
        // refuse the first row.
        QTest::newRow("20,001 accented letters") << 20001 << 422;
    }
    void answerLengthInCharacters() {
        QFETCH(int, letters);
        QFETCH(int, status);
        std::string body;
        // The two bytes are one accented letter in UTF-8, so the string's size is twice the number
        // of letters.
        for (int i = 0; i < letters; ++i)
            body += "\xc3\xa9";
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        // A form part is its name, content, file name and content type; text fields leave the last
        // two empty. All rows use the same assignment, so the second accepted row changes the work
        // handed in by the first.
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
        // Only the escapes for the double quote, carriage return and line feed are undone.
        // Ordinary URL decoding would turn this name into "100% A.txt" and lose what the learner
        // really called the file.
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
        // The assignment already has a hand-in, and files stay with it unless they are removed, so
        // each row adds one more. The newest is expected last, which is why the check looks at the
        // back of the list.
        const Json files = demo_.get(work(id), ada_).data()["submission"]["files"];
        JSON_COMPARE(files.back()["name"], kept.toStdString());
    }

    // An answer to a test question must be one the question can take.
    void examAnswersFitTheirQuestion_data() {
        // 0 is a choice question and 1 a short text. The rows depend on that order in the seeded
        // test.
        QTest::addColumn<int>("question"); // its place in the test
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        // OPTION, LARGE and LONG are markers that the test swaps for real values. Every other
        // answer is JSON text, so "4" in quotes is a string while 5 is a number.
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
        // Runs again for every row, so starting has to succeed for a test this account has already
        // started.
        const Answer started = demo_.post(exam + "/start", Json::object(), ada_);
        QVERIFY2(started.status == 200, answerText(started));
        const Json q = started.data()["questions"][question];
        Json value;
        // Option ids are known only from the running service, so a valid one is read from the
        // question just received. The large value is 921,600 bytes: it must be turned down as a
        // wrong answer, with the error on the field, and not fail in some other way.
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

    // Unlike listStates this fetches the assignment afresh. The maximum is a number, while the
    // learner's score is ready-made text, "44/50", so the two must not be compared as the same
    // kind of value.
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

        // The learner may know that the work is marked before the marks are released, but the
        // score has to stay null until then.
        const Json unreleased =
            demo_.get(work(idOf(list_, "Spelling test corrections")), ada_).data()["submission"];
        JSON_COMPARE(unreleased["marked"], Json(true));
        QVERIFY(unreleased["score"].is_null());
    }

    // Spaces alone count as no text. By now this assignment holds the long answer from an earlier
    // test, and that doesn't excuse a blank body with no files.
    void emptyHandInIsRefusedOnBody() {
        const int64_t id = idOf(list_, "Book review: Things Fall Apart");
        const Answer answer = demo_.postForm(work(id) + "/submit", {{"body", "  ", "", ""}}, ada_);
        QCOMPARE(answer.status, 422);
        QCOMPARE(answer.fieldKeys(), std::string("body"));
    }

    // This must be the first hand-in for this assignment, or "resubmitted" would already be true.
    // The empty body is accepted because files come with it.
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
        // The name is kept exactly as sent, path characters included. It is a label to show, and
        // the file is reached through its id and url.
        JSON_COMPARE(sub["files"][0]["name"], Json("../one.txt"));
        JSON_COMPARE(sub["can_change"], Json(true));
        const int64_t one = sub["files"][0]["id"];

        // A change sends just the differences: the id of a file to drop. two.bin isn't sent again
        // and must survive, leaving one file and revision 2.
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
        // The url is used as the service gives it, through a bare client, so that the raw bytes
        // and the header can be checked.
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
        // Emptiness is judged on what would be left: one file, less the one removed, plus none
        // added, with no text. The error goes on "body" although the request was about a file.
        QCOMPARE(empty.status, 422);
        QCOMPARE(empty.fieldKeys(), std::string("body"));
    }

    void teachersFileWithAHostileName() {
        // These are the files the teacher attached to the assignment, at the top level of the
        // record, not the learner's own under "submission".
        const Json files = demo_.get(work(idOf(list_, "Map skills: Lagos")), ada_).data()["files"];
        QCOMPARE(files.size(), size_t(2));
        httplib::Client client("127.0.0.1", demo_.port());
        auto result = client.Get(files[1]["url"].get<std::string>(), {{"Authorization", "Bearer " + ada_}});
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // The name holds two double quotes and a backslash. In the quoted form each gets a
        // backslash in front, or the first inner quote would end the name early.
        const std::string disposition = result->get_header_value("Content-Disposition");
        // The quoted name escapes its quotes; the UTF-8 form is percent-encoded on the
        // wire (this HTTP client decodes header values again).
        QVERIFY2(disposition.find("filename=\"Week 3 <draft>: \\\"notes\\\" / answers?*|\\\\.txt\"") !=
                     std::string::npos,
                 disposition.c_str());
        QVERIFY2(disposition.find("filename*=UTF-8''Week 3 <draft>: \"notes\"") != std::string::npos,
                 disposition.c_str());
        // The size shown in the list has to equal the number of bytes really served.
        QCOMPARE(size_t(files[1]["size"].get<int64_t>()), result->body.size());
        // Without a sign-in, nothing.
        QCOMPARE(client.Get(files[1]["url"].get<std::string>())->status, 401);
    }

    // Three reasons for the same refusal: closed, past its date with late work not accepted, and
    // already marked. 409 says the assignment's state forbids it, where 422 would blame a field of
    // the form.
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

    // The counterpart of the Fractions worksheet above: also past its date, but late work is
    // accepted here, so it goes through and is flagged late.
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
        // The cursor is the id of the last alert on the page, and "before" leaves that alert out.
        // If it were included, the second page would begin by repeating it.
        const Json cursor = first.body["meta"]["next_before"];
        QVERIFY(cursor.is_number_integer());
        JSON_COMPARE(cursor, page.back()["id"]);
        const Answer second =
            demo_.get("/notifications?before=" + std::to_string(cursor.get<int64_t>()), ada_);
        QCOMPARE(second.data().size(), size_t(30));
        // Equal times are allowed, since two alerts can be created at the same moment. The ids
        // below tell them apart.
        QVERIFY(second.data()[0]["created_at"] <= page.back()["created_at"]);
        QVERIFY(second.data()[0]["id"] != page.back()["id"]);
        QCOMPARE(demo_.get("/notifications?before=abc", ada_).status, 422);

        // Every page to the end: all of the account's alerts, once each.
        std::set<int64_t> seen;
        // Walks the pages itself instead of calling allAlerts, so that a repeated id fails at
        // once: insert reports false for an id already in the set. 320 alerts at 30 a page make
        // ten full pages and one of 20.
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

    // Alerts about a live class, a piece of work or a result lead to its page on
    // the site: as a path, or, for marks and results, as the whole address of the
    // site the caller reached. It is the page of what the title names, in one of
    // the account's own classes; other alerts lead nowhere.
    void alertLinksLeadToTheirPages_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // True demands at least one whole address for the account. False demands nothing, so such
        // an alert would still be accepted and checked.
        QTest::addColumn<bool>("wholeAddresses");
        QTest::newRow("learner in two schools") << u"ada@orlavi.test"_s << u"learner-2025"_s << true;
        QTest::newRow("older child") << u"kemi@orlavi.test"_s << u"kemi-learns-2025"_s << false;
        QTest::newRow("teacher") << u"daniel@orlavi.test"_s << u"teacher-2025"_s << false;
        QTest::newRow("educator") << u"grace@orlavi.test"_s << u"educator-2025"_s << false;
    }
    void alertLinksLeadToTheirPages() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, wholeAddresses);
        const std::string token = demo_.signIn(email.toStdString(), password.toStdString());
        QVERIFY(!token.empty());
        // Links are checked against the stored rows, not against other answers of the service,
        // which could share the same mistake.
        demo::Database db(demo_.databasePath().toStdString(), true);
        const int64_t me = db.scalar("SELECT id FROM users WHERE email = ?", email.toStdString());
        const std::string site = "http://127.0.0.1:" + std::to_string(demo_.port());
        const QRegularExpression onSite(u"^/i/([a-z0-9-]+)/(live|assignments|exams)/([0-9]+)$"_s);
        int paths = 0, whole = 0;
        for (const Json& alert : allAlerts(demo_, token)) {
            const std::string title = alert["title"];
            const QByteArray where = QByteArray::fromStdString(title + " -> " + alert["link"].dump());
            const std::optional<Named> named = namedBy(title);
            // The check works in both directions: a title that names nothing must have no link,
            // and a title that names something must have one.
            if (!named) {
                QVERIFY2(alert["link"].is_null(), where);
                continue;
            }
            QVERIFY2(alert["link"].is_string(), where);
            std::string link = alert["link"];
            // The slash after the port matters. Without it, a site on port 8080 would also match
            // an address on port 80801.
            const bool isWhole = link.rfind(site + "/", 0) == 0;
            QVERIFY2(isWhole || link.rfind("/", 0) == 0, where);
            if (isWhole)
                link = link.substr(site.size());
            // Marks and results come as whole addresses, the rest as paths.
            QCOMPARE(isWhole, title.rfind("Marked: ", 0) == 0 || title.rfind("Result ready: ", 0) == 0);
            (isWhole ? whole : paths)++;
            const auto match = onSite.match(QString::fromStdString(link));
            QVERIFY2(match.hasMatch(), where);
            QCOMPARE(match.captured(2).toStdString(), named->page);
            const std::string slug = match.captured(1).toStdString();
            const int64_t id = match.captured(3).toLongLong();
            // The count is 1 only if the id, school, title and membership all fit together. Live
            // classes accept the host or an enrolled learner, assignments a learner or a teacher
            // of the class, and exams a learner only. Membership is tested with IN, not a join, so
            // matching more than one way can't raise the count above 1.
            const char* sql = named->page == "live"
                                  ? R"(SELECT COUNT(*) FROM live_classes r JOIN classes c ON c.id = r.class_id
                         JOIN institutions i ON i.id = c.institution_id
                         WHERE r.id = ?1 AND i.slug = ?2 AND r.title = ?3 AND (r.host_id = ?4
                           OR r.class_id IN (SELECT class_id FROM enrolments WHERE user_id = ?4)))"
                              : named->page == "assignments"
                                  ? R"(SELECT COUNT(*) FROM assignments r JOIN classes c ON c.id = r.class_id
                         JOIN institutions i ON i.id = c.institution_id
                         WHERE r.id = ?1 AND i.slug = ?2 AND r.title = ?3
                           AND r.class_id IN (SELECT class_id FROM enrolments WHERE user_id = ?4
                                              UNION SELECT class_id FROM teaching WHERE user_id = ?4))"
                                  : R"(SELECT COUNT(*) FROM exams r JOIN classes c ON c.id = r.class_id
                         JOIN institutions i ON i.id = c.institution_id
                         WHERE r.id = ?1 AND i.slug = ?2 AND r.title = ?3
                           AND r.class_id IN (SELECT class_id FROM enrolments WHERE user_id = ?4))";
            QVERIFY2(db.scalar(sql, id, slug, named->name, me) == 1, where);
        }
        // An account without alerts would pass the loop without a single check, so some links must
        // have been seen.
        QVERIFY(paths > 0);
        if (wholeAddresses) // her marks and results, weeks of them
            QVERIFY(whole > 0);
    }

    // The home page's latest alerts carry the same links as the alerts page.
    void homeAlertsCarryTheirLinks() {
        const Json home = demo_.get("/home", ada_).data()["notifications"];
        const Json page = demo_.get("/notifications", ada_).data();
        QVERIFY(home.size() == 5 && page.size() >= 5);
        for (size_t i = 0; i < home.size(); ++i) {
            JSON_COMPARE(home[i]["id"], page[i]["id"]);
            // A missing link on the home page is treated as null, so leaving the field out counts
            // as the same as the null on the alerts page.
            JSON_COMPARE(home[i].value("link", Json()), page[i]["link"]);
        }
    }

    // A whole address is on the site the caller reached, as its Host header names
    // it; a Host that is not a plain host name and port gives localhost.
    void wholeAddressesAreOnTheSiteReached_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("site");
        QTest::newRow("a name and port") << u"school.example:8443"_s << u"http://school.example:8443/i/"_s;
        QTest::newRow("an IPv6 address") << u"[::1]:8080"_s << u"http://[::1]:8080/i/"_s;
        // This Host and the next carry more than a name and port. Copied into a link as they
        // stand, they would change where it leads, so localhost has to take their place.
        QTest::newRow("a path after the host") << u"evil.example/x"_s << u"http://localhost/i/"_s;
        QTest::newRow("a user before the host") << u"me@evil.example"_s << u"http://localhost/i/"_s;
    }
    void wholeAddressesAreOnTheSiteReached() {
        QFETCH(QString, host);
        QFETCH(QString, site);
        const auto client = demo_.newClient();
        const std::string link =
            firstWholeAddress(*client, {{"Authorization", "Bearer " + ada_}, {"Host", host.toStdString()}});
        // Ending the expected text in "/i/" makes sure that the host stops where it should. An
        // empty result from the helper fails here too.
        QVERIFY2(link.rfind(site.toStdString(), 0) == 0, link.c_str());
    }

    // Work handed in through the service is told to the class's teachers at once,
    // with a link to it.
    void handingInTellsTheTeachers_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("className");
        QTest::newRow("before the deadline")
            << u"greenfield-academy"_s << u"Class discussion notes"_s << u"daniel@orlavi.test"_s
            << u"Handed in: Class discussion notes"_s << u"JSS 2 Gold"_s;
        // Goes beyond the first row in three ways: another school, a passed deadline and work that
        // was handed in before. Teachers must be told of a change as well, with "late" in the
        // title.
        QTest::newRow("late, changing the work")
            << u"riverside-college"_s << u"Vectors exercise"_s << u"halima@orlavi.test"_s
            << u"Handed in late: Vectors exercise"_s << u"Further Maths Evening"_s;
    }
    void handingInTellsTheTeachers() {
        QFETCH(QString, slug);
        QFETCH(QString, title);
        QFETCH(QString, teacher);
        QFETCH(QString, told);
        QFETCH(QString, className);
        const std::string teacherToken = demo_.signIn(teacher.toStdString(), "teacher-2025");
        QVERIFY(!teacherToken.empty());
        // Taken before the hand-in so that the last check can demand exactly one more, without
        // depending on how many alerts the teacher already had.
        const int64_t unread = demo_.get("/me", teacherToken).data()["unread_notifications"];
        const std::string school = "/schools/" + slug.toStdString() + "/assignments";
        const int64_t id = idOf(demo_.get(school, ada_).data(), title.toStdString());
        QVERIFY(id);
        const Answer handedIn = demo_.postForm(school + "/" + std::to_string(id) + "/submit",
                                               {{"body", "My notes.", "", ""}}, ada_);
        QVERIFY2(handedIn.status == 200, answerText(handedIn));

        // Alerts come newest first, so the new one must be at the top. Listing them must not mark
        // them as read: the unread count is fetched after this and still has to include it.
        const Json newest = demo_.get("/notifications", teacherToken).data()[0];
        JSON_COMPARE(newest["title"], told.toStdString());
        JSON_COMPARE(newest["body"], "Ada Okafor, " + className.toStdString());
        JSON_COMPARE(newest["read"], Json(false));
        JSON_COMPARE(newest["link"], "/i/" + slug.toStdString() + "/assignments/" + std::to_string(id));
        JSON_COMPARE(demo_.get("/me", teacherToken).data()["unread_notifications"], Json(unread + 1));
    }

    void markingAlertsRead() {
        const std::string kemi = demo_.signIn("kemi@orlavi.test", "kemi-learns-2025");
        const Json page = demo_.get("/notifications", kemi).data();
        int64_t unreadId = 0;
        // There is no break, so this ends up with the last unread alert on the page, which is the
        // oldest of them.
        for (const Json& item : page)
            if (!item["read"].get<bool>())
                unreadId = item["id"];
        QVERIFY(unreadId);
        // The inner braces make a JSON array with one id. The reply counts what is still unread,
        // so 2 means that three were unread before.
        const Answer one = demo_.post("/notifications/read", {{"ids", {unreadId}}}, kemi);
        QCOMPARE(one.status, 200);
        JSON_COMPARE(one.data()["unread"], Json(2));
        // Another account's alert is not touched.
        JSON_COMPARE(demo_.post("/notifications/read", {{"ids", {unreadId}}}, ada_).data()["unread"],
                     Json(12));
        // "ids" has to be an array, and the word "all" is refused. Marking everything is asked for
        // by leaving "ids" out, as the next call does, which brings the count to 0.
        QCOMPARE(demo_.post("/notifications/read", {{"ids", "all"}}, kemi).status, 422);
        JSON_COMPARE(demo_.post("/notifications/read", Json::object(), kemi).data()["unread"], Json(0));
    }
};

// The include below brings in the code that Qt's moc tool generates. It has to follow the class,
// because a Q_OBJECT class defined in a source file needs that code in the same file.
ORLAVI_TEST_GUILESS_MAIN(TestDemoAssignments)
#include "test_demo_assignments.moc"
