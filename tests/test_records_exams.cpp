// Reading the service's answers about tests and exams: an exam with its
// result, an attempt's questions and stored answers, the marked review; the
// clock's threshold; and the save queue against a scripted service.

#include "records/exams.h"

#include "api/api.h"
#include "runner/test_registry.h"
#include "support/page_fixture.h"
#include "support/record_of.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Feeds JSON, written out row by row, to the exam readers and compares what they make of it, then
// sets AnswerSaver to work against a ScriptedServer. A slot ending in _data fills a table, and the
// slot of the same name runs once per row, fetching its cells by column name, so names and types
// must agree between the two. The reading tests need no server. The tests that send requests make
// their own server and Api, and they wait with the QTRY macros, qWait or TestWait, because
// requests and timers only move while the event loop runs.
class TestRecordsExams : public QObject {
    Q_OBJECT

    // An optional value as a table cell: "<none>" when absent.
    static QString cell(const std::optional<QString>& text) { return text ? *text : u"<none>"_s; }
    static QString cell(const std::optional<qint64>& number) {
        return number ? QString::number(*number) : u"<none>"_s;
    }
    static QString cell(const std::optional<bool>& flag) {
        return flag ? (*flag ? u"true"_s : u"false"_s) : u"<none>"_s;
    }
    // A QSet has no fixed iteration order, so its ids are sorted before they are compared with a
    // list written in a row.
    static QList<qint64> sorted(const QSet<qint64>& ids) {
        QList<qint64> list(ids.cbegin(), ids.cend());
        std::sort(list.begin(), list.end());
        return list;
    }
    // No sort is needed here: a std::set already iterates in ascending order.
    static QList<qint64> listed(const std::set<qint64>& ids) {
        return QList<qint64>(ids.cbegin(), ids.cend());
    }
    // The stored answer of a question whose "answer" is `json`.
    static ExamAnswer stored(const QByteArray& json) {
        // The text is pasted in unchanged, so it must be a complete JSON value: 7 makes {"id": 1,
        // "answer": 7}, and a text has to bring its own quotes. Going through ExamQuestion::read
        // tests the answer as it arrives with a question.
        return ExamQuestion::read(recordOf(R"({"id": 1, "answer": )" + json + '}')).stored;
    }

private slots:
    void exam_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("closesAt");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<QString>("attempts"); // used/allowed
        QTest::addColumn<QString>("passMark");
        QTest::addColumn<bool>("free");
        QTest::addColumn<bool>("result");
        QTest::newRow("every key")
            << QByteArray(
                   R"({"id": 5, "title": "Fractions quiz", "kind": "exam", "class": "9B", "subject": "Maths",
                 "duration_minutes": 30, "opens_at": "2025-03-03T09:00:00", "closes_at": "2025-03-07T17:00:00",
                 "window_open": true, "in_progress": true, "attempts_used": 1, "max_attempts": 2, "pass_mark": 50,
                 "free_navigation": true, "instructions": "No calculators.", "result": {"percent": 75}})")
            << qint64(5) << u"exam"_s << qint64(30) << u"2025-03-07T17:00:00"_s << true << true << u"1/2"_s
            << u"50"_s << true << true;
        // An empty map is readable: numbers become 0, texts empty, booleans false and optional
        // values absent, without an exception.
        QTest::newRow("nothing given")
            << QByteArray("{}") << qint64(0) << QString() << qint64(0) << u"<none>"_s << false << false
            << u"0/0"_s << u"<none>"_s << false << false;
        // An explicit null must give the same as a missing key, so the expected cells equal those
        // of the row above.
        QTest::newRow("pass mark null is none, 0 is 0%")
            << QByteArray(R"({"pass_mark": null, "closes_at": null})") << qint64(0) << QString() << qint64(0)
            << u"<none>"_s << false << false << u"0/0"_s << u"<none>"_s << false << false;
        QTest::newRow("pass mark 0") << QByteArray(R"({"pass_mark": 0})") << qint64(0) << QString()
                                     << qint64(0) << u"<none>"_s << false << false << u"0/0"_s << u"0"_s
                                     << false << false;
        // Whole numbers are accepted as texts, "45" giving 45, but the fraction form 2.0 is not
        // accepted for a count and gives 0, hence "2/0". Booleans are stricter: "true", 1 and
        // "yes" all read false.
        QTest::newRow("numbers as texts, booleans only when true itself")
            << QByteArray(R"({"id": "5", "duration_minutes": "45", "attempts_used": "2", "max_attempts": 2.0,
                 "window_open": "true", "in_progress": 1, "free_navigation": "yes", "pass_mark": "60"})")
            << qint64(5) << QString() << qint64(45) << u"<none>"_s << false << false << u"2/0"_s << u"60"_s
            << false << false;
        // A wrong type here only drops the result and the exam is still read, unlike a wrong type
        // under a list key, which throws (see listsThatAreNotListsFail).
        QTest::newRow("a result that is not a map is none")
            << QByteArray(R"({"result": [75]})") << qint64(0) << QString() << qint64(0) << u"<none>"_s
            << false << false << u"0/0"_s << u"<none>"_s << false << false;
    }
    void exam() {
        QFETCH(QByteArray, json);
        const Exam exam = Exam::read(recordOf(json));
        QTEST(exam.id, "id");
        QTEST(exam.kind, "kind");
        QTEST(exam.durationMinutes, "minutes");
        QTEST(cell(exam.closesAt), "closesAt");
        QTEST(exam.windowOpen, "windowOpen");
        QTEST(exam.inProgress, "inProgress");
        // Used and allowed attempts share one cell, so a failure prints both numbers together.
        QTEST(QString::number(exam.attemptsUsed) + u'/' + QString::number(exam.maxAttempts), "attempts");
        QTEST(cell(exam.passMark), "passMark");
        QTEST(exam.freeNavigation, "free");
        // Only the presence of a result matters here; how its contents are read is the subject of
        // result().
        QTEST(exam.result.has_value(), "result");
    }

    void result_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("percent");
        // With neither value sent, the cell is just "/", since both texts are then empty.
        QTest::addColumn<QString>("score"); // score/max_score
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<qint64>("attemptId");
        QTest::newRow("released, answers shown")
            << QByteArray(
                   R"({"score": 18, "max_score": 20, "percent": 90, "answers_available": true, "attempt_id": 44})")
            << u"90"_s << u"18/20"_s << u"<none>"_s << true << qint64(44);
        // Scores and percentages are kept as texts and not calculated with, so 18.0 keeps its ".0"
        // and the text "20" appears as 20. The attempt id is different: it is turned into a
        // number, "44" giving 44.
        QTest::newRow("values as sent: 3.0 stays 3.0")
            << QByteArray(R"({"score": 18.0, "max_score": "20", "percent": 90.0, "attempt_id": "44"})")
            << u"90.0"_s << u"18.0/20"_s << u"<none>"_s << false << qint64(44);
        // Showing the answers takes the JSON boolean true; the text "true" must leave them hidden.
        QTest::newRow("answers as text true are not shown")
            << QByteArray(R"({"percent": 75, "answers_available": "true"})") << u"75"_s << u"/"_s
            << u"<none>"_s << false << qint64(0);
        // The waiting value is held as text, so a bare true becomes "true". A null percent is
        // absent rather than the text "null".
        QTest::newRow("waiting, in its text form")
            << QByteArray(R"({"percent": null, "waiting": true})") << u"<none>"_s << u"/"_s << u"true"_s
            << false << qint64(0);
        QTest::newRow("waiting with the service's words")
            << QByteArray(R"({"waiting": "Your teacher is marking the written answers."})") << u"<none>"_s
            << u"/"_s << u"Your teacher is marking the written answers."_s << false << qint64(0);
    }
    void result() {
        QFETCH(QByteArray, json);
        const ExamResult result = ExamResult::read(recordOf(json));
        QTEST(cell(result.percent), "percent");
        QTEST(result.score + u'/' + result.maxScore, "score");
        QTEST(cell(result.waiting), "waiting");
        QTEST(result.answersAvailable, "answers");
        QTEST(result.attemptId, "attemptId");
    }

    void question_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<bool>("oneMark");
        QTest::addColumn<QStringList>("options"); // id=label
        QTest::addColumn<bool>("stored");
        // Option ids arrive as a number and as a text, and both must end up as numbers. The last
        // cell only says that an answer is there; storedAnswer() checks what is in it.
        QTest::newRow("a choice with a stored answer")
            << QByteArray(R"({"id": 11, "type": "single", "prompt": "Pick one", "marks": 1, "answer": 7,
                 "options": [{"id": 7, "label": "Seven"}, {"id": "8", "label": "Eight"}]})")
            << qint64(11) << u"single"_s << u"1"_s << true << QStringList{u"7=Seven"_s, u"8=Eight"_s} << true;
        // An id that cannot be read becomes 0, but its option stays in the list: 4.0, "x" and true
        // give three entries with id 0. A null or missing label is empty, while the number 9
        // becomes the text "9".
        QTest::newRow("ids as texts, trimmed; other ids 0")
            << QByteArray(R"({"id": " 12 ", "type": "multiple", "marks": 2,
                 "options": [{"id": 4.0, "label": null}, {"id": "x", "label": 9}, {"id": true}]})")
            << qint64(12) << u"multiple"_s << u"2"_s << false << QStringList{u"0="_s, u"0=9"_s, u"0="_s}
            << false;
        // The one-mark test compares by number, so 1.0 passes, while the displayed text stays
        // "1.0".
        QTest::newRow("one mark as 1.0 is one mark")
            << QByteArray(R"({"id": 1, "type": "essay", "marks": 1.0})") << qint64(1) << u"essay"_s
            << u"1.0"_s << true << QStringList() << false;
        // Two conversions meet here: a null type reads as an empty text, but missing marks read as
        // the word "null". The null answer counts as no stored answer.
        QTest::newRow("marks not sent read null")
            << QByteArray(R"({"id": 1, "type": null, "answer": null})") << qint64(1) << QString() << u"null"_s
            << false << QStringList() << false;
        // The text "1" displays exactly like the number 1, yet oneMark requires a real number.
        QTest::newRow("marks as text are not one mark")
            << QByteArray(R"({"id": 1, "type": 3, "marks": "1"})") << qint64(1) << u"3"_s << u"1"_s << false
            << QStringList() << false;
    }
    void question() {
        QFETCH(QByteArray, json);
        const ExamQuestion question = ExamQuestion::read(recordOf(json));
        QTEST(question.id, "id");
        QTEST(question.type, "type");
        QTEST(question.marks, "marks");
        QTEST(question.oneMark, "oneMark");
        QStringList options;
        // Flattens each option to "id=label", so a single list comparison checks ids, labels,
        // order and count.
        for (const ExamOption& option : question.options)
            options << QString::number(option.id) + u'=' + option.label;
        QTEST(options, "options");
        QTEST(!question.stored.isNone(), "stored");
    }

    void attemptStart_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("questions");
        QTest::addColumn<QString>("secondsLeft");
        QTest::addColumn<bool>("free");
        QTest::newRow("free navigation")
            << QByteArray(
                   R"({"questions": [{"id": 1}, {"id": 2}], "seconds_left": 1800, "free_navigation": true})")
            << qint64(2) << u"1800"_s << true;
        // The same row shows both rules: "60" as text is accepted for the seconds, "true" as text
        // is refused for the boolean.
        QTest::newRow("one at a time unless the boolean true")
            << QByteArray(R"({"questions": [], "seconds_left": "60", "free_navigation": "true"})")
            << qint64(0) << u"60"_s << false;
        // 0 is a real time left and must not read as absent. The missing questions key gives an
        // empty list instead of an error.
        QTest::newRow("none left") << QByteArray(R"({"seconds_left": 0})") << qint64(0) << u"0"_s << false;
    }
    void attemptStart() {
        QFETCH(QByteArray, json);
        const AttemptStart start = AttemptStart::read(recordOf(json));
        // QTEST needs the value to have exactly the column's type. The size is a qsizetype, which
        // is not qint64 on a 32-bit platform, so it is converted.
        QTEST(qint64(start.questions.size()), "questions");
        QTEST(cell(start.secondsLeft), "secondsLeft");
        QTEST(start.freeNavigation, "free");
    }

    // Only a whole number of seconds from 0 on is time to count down from; a
    // number too large for the clock counts as far in the future.
    void secondsLeft_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("secondsLeft");
        QTest::newRow("absent") << QByteArray("{}") << u"<none>"_s;
        QTest::newRow("null") << QByteArray(R"({"seconds_left": null})") << u"<none>"_s;
        QTest::newRow("a fraction") << QByteArray(R"({"seconds_left": 59.9})") << u"<none>"_s;
        // The JSON number has to be an integer: 60.0 is refused although its value is whole, just
        // as 59.9 is.
        QTest::newRow("a whole value sent as a fraction")
            << QByteArray(R"({"seconds_left": 60.0})") << u"<none>"_s;
        QTest::newRow("negative") << QByteArray(R"({"seconds_left": -5})") << u"<none>"_s;
        QTest::newRow("huge") << QByteArray(R"({"seconds_left": 1e300})") << u"<none>"_s;
        // 2^64 is one more than an unsigned 64-bit integer can hold and counts as unreadable,
        // while 2^64-1 in the last row still counts as a time. Together the two rows pin the exact
        // limit.
        QTest::newRow("2^64") << QByteArray(R"({"seconds_left": 18446744073709551616})") << u"<none>"_s;
        QTest::newRow("a word") << QByteArray(R"({"seconds_left": "soon"})") << u"<none>"_s;
        QTest::newRow("true") << QByteArray(R"({"seconds_left": true})") << u"<none>"_s;
        QTest::newRow("a list") << QByteArray(R"({"seconds_left": [60]})") << u"<none>"_s;
        // Blanks around a number in a text are trimmed before it is read, so " 90 " gives 90.
        QTest::newRow("text with blanks") << QByteArray(R"({"seconds_left": " 90 "})") << u"90"_s;
        QTest::newRow("2^63-1: far in the future")
            << QByteArray(R"({"seconds_left": 9223372036854775807})") << QString::number(examFarFuture);
        // This value does not fit a qint64, and a plain conversion would turn it into -1. It must
        // come out as the far future, not as a negative time.
        QTest::newRow("2^64-1: far in the future")
            << QByteArray(R"({"seconds_left": 18446744073709551615})") << QString::number(examFarFuture);
    }
    void secondsLeft() {
        QFETCH(QByteArray, json);
        QTEST(cell(examSecondsLeft(recordOf(json))), "secondsLeft");
    }

    // A start answer without a readable time left fails the start, as an
    // answer the app cannot read: it never hands an attempt in.
    void unreadableStartFails_data() {
        // Each cell is pasted in as the "data" value of the reply, so it must be complete JSON;
        // that is why the text row carries its own quotes.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("data null") << QByteArray("null");
        QTest::newRow("data a text") << QByteArray(R"("questions")");
        QTest::newRow("data a number") << QByteArray("600");
        // The seconds inside this list are readable, but the data itself must be a map, so the
        // start still fails.
        QTest::newRow("data a list") << QByteArray(R"([{"seconds_left": 600}])");
        QTest::newRow("no seconds_left") << QByteArray(R"({"questions": []})");
        QTest::newRow("seconds_left 1e300") << QByteArray(R"({"questions": [], "seconds_left": 1e300})");
        QTest::newRow("seconds_left -5") << QByteArray(R"({"questions": [], "seconds_left": -5})");
        QTest::newRow("seconds_left 59.9") << QByteArray(R"({"questions": [], "seconds_left": 59.9})");
        QTest::newRow("seconds_left 2^64")
            << QByteArray(R"({"questions": [], "seconds_left": 18446744073709551616})");
    }
    void unreadableStartFails() {
        QFETCH(QByteArray, data);
        // The server is declared before the Api, so it is destroyed after it and outlives whatever
        // the Api still has open. The other server tests keep the same order.
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        // The reply has status 200, so the failure can only come from reading the body. The path
        // repeats the school and the exam number handed to startAttempt.
        server.on("POST", u"/api/v1/schools/north-high/exams/5/start"_s, 200, "{\"data\": " + data + "}");
        const std::optional<ApiException> error =
            TestWait::failure(startAttempt(api.get(), u"t1"_s, u"north-high"_s, 5));
        // Must come before the two comparisons: without an error there is nothing to dereference.
        QVERIFY(error);
        QCOMPARE(error->code(), u"bad_response"_s);
        QCOMPARE(error->message(),
                 u"ORLAVI sent an answer this app does not understand. Try again shortly."_s);
    }

    // A list key holding something else fails the whole reading: the page then
    // shows its start error, the review its Loader's failure.
    void listsThatAreNotListsFail() {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AttemptStart::read(recordOf(R"({"questions": {"id": 1}})")));
        // The fault sits one level down, in a question's options, and must still fail the whole
        // start instead of yielding a question without options.
        QVERIFY_THROWS_EXCEPTION(
            JsonTypeError, AttemptStart::read(recordOf(R"({"questions": [{"id": 1, "options": "a, b"}]})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ExamReview::read(recordOf(R"({"questions": 3})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 ExamReview::read(recordOf(R"({"questions": [{"options": {"id": 1}}]})")));
    }

    // An answer as the controls read it: which option a single choice shows,
    // which boxes a multiple choice ticks, the text of a written one, and
    // whether it counts as answered.
    void storedAnswer_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<qint64>>("ticked");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("none");
        // A single id fills only the single-choice view: it is chosen, but nothing is ticked and
        // there is no written text.
        QTest::newRow("an option id")
            << QByteArray("7") << u"7"_s << QList<qint64>() << QString() << true << false;
        // One text serves two controls: trimmed and read as a number it chooses option 7, while
        // the written form keeps its blanks unchanged.
        QTest::newRow("an option id as text")
            << QByteArray(R"(" 7 ")") << u"7"_s << QList<qint64>() << u" 7 "_s << true << false;
        // A single choice also accepts a list and shows its first id, while the same list ticks
        // box 7.
        QTest::newRow("an option id in a list")
            << QByteArray("[7]") << u"7"_s << QList<qint64>{7} << QString() << true << false;
        // Answered must not be decided by the number being non-zero.
        QTest::newRow("option 0 counts as answered")
            << QByteArray("0") << u"0"_s << QList<qint64>() << QString() << true << false;
        // The chosen id is the first in the order sent, 9, whereas the ticked ids come out
        // ascending. "4" is read as a number and "x" becomes 0, giving 0, 4, 9.
        QTest::newRow("a list of ids and texts, ticked in order")
            << QByteArray(R"([9, "4", "x"])") << u"9"_s << QList<qint64>{0, 4, 9} << QString() << true
            << false;
        // Unanswered and none are different states: an empty list is a stored value, so isNone()
        // is false although nothing was answered.
        QTest::newRow("an empty list is not answered")
            << QByteArray("[]") << u"<none>"_s << QList<qint64>() << QString() << false << false;
        // The text is handed back with its blanks; trimming only decides whether it counts as
        // answered. Inside the raw string, \n is a JSON escape and becomes a line break when
        // parsed.
        QTest::newRow("a text of blanks is not answered")
            << QByteArray(R"("   \n  ")") << u"<none>"_s << QList<qint64>() << u"   \n  "_s << false << false;
        QTest::newRow("a word") << QByteArray(R"("forty")") << u"<none>"_s << QList<qint64>() << u"forty"_s
                                << true << false;
        // It still counts as answered, because a value is present; only choosing an option
        // requires an integer.
        QTest::newRow("a number that is not an integer chooses nothing")
            << QByteArray("7.0") << u"<none>"_s << QList<qint64>() << QString() << true << false;
        QTest::newRow("null is no answer")
            << QByteArray("null") << u"<none>"_s << QList<qint64>() << QString() << false << true;
    }
    void storedAnswer() {
        QFETCH(QByteArray, json);
        const ExamAnswer answer = stored(json);
        QTEST(cell(answer.chosen()), "chosen");
        QTEST(listed(answer.ticked()), "ticked");
        QTEST(answer.written(), "written");
        QTEST(answer.isAnswered(), "answered");
        QTEST(answer.isNone(), "none");
    }

    // "Saved" shows when the answer given equals what the service holds.
    void answersCompareAsTheServiceHoldsThem_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("sameAsOption7");
        // Equality follows the JSON value, not the option it would show: "7" and [7] both choose
        // option 7 on screen, yet neither equals the number 7.
        QTest::newRow("the id itself") << QByteArray("7") << true;
        QTest::newRow("7.0 is the number 7") << QByteArray("7.0") << true;
        QTest::newRow("the id as text is another value") << QByteArray(R"("7")") << false;
        QTest::newRow("the id in a list is another value") << QByteArray("[7]") << false;
        QTest::newRow("no answer") << QByteArray("null") << false;
    }
    void answersCompareAsTheServiceHoldsThem() {
        QFETCH(QByteArray, stored);
        // The fetched variable has the same name as the helper and hides it, so the helper is
        // called through the class name.
        QTEST(TestRecordsExams::stored(stored) == ExamAnswer::option(7), "sameAsOption7");
        // The order in which options are given must not matter: 9, 4 has to equal a stored [4, 9],
        // or an unchanged multiple choice would look unsaved.
        QVERIFY(ExamAnswer::options({9, 4}) == TestRecordsExams::stored("[4, 9]"));
        QVERIFY(ExamAnswer::text(u"forty"_s) == TestRecordsExams::stored(R"("forty")"));
        // A default-made answer stands for no answer and must equal a stored null.
        QVERIFY(ExamAnswer() == TestRecordsExams::stored("null"));
    }

    void review_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("marks"); // awarded / marks
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QList<qint64>>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("options"); // id=label, + when right
        QTest::addColumn<QStringList>("accepted");
        // Chosen ids are accepted as integers or texts, 2 and "9" giving 2 and 9. An option is
        // right only with the boolean true, so "Four", sent with the text "true", gets no plus
        // sign.
        QTest::newRow("a choice: chosen ids as integers or texts")
            << QByteArray(R"({"prompt": "Pick the primes", "marks": 2, "marks_awarded": 1, "correct": false,
                 "your_answer": [2, "9"], "options": [{"id": 2, "label": "Two", "correct": true},
                 {"id": "9", "label": "Nine", "correct": false}, {"id": 4, "label": "Four", "correct": "true"}]})")
            << u"1 / 2"_s << u"false"_s << QList<qint64>{2, 9} << u"<none>"_s
            << QStringList{u"2=Two+"_s, u"9=Nine"_s, u"4=Four"_s} << QStringList();
        QTest::newRow("a written answer left empty")
            << QByteArray(R"({"marks": 1, "marks_awarded": null, "correct": null, "your_answer": "",
                 "accepted_answers": ["square", "a square"]})")
            << u"<none> / 1"_s << u"<none>"_s << QList<qint64>() << QString() << QStringList()
            << QStringList{u"square"_s, u"a square"_s};
        QTest::newRow("no answer at all, an empty accepted list")
            << QByteArray(R"({"marks": 3.0, "correct": true, "your_answer": null, "accepted_answers": []})")
            << u"<none> / 3.0"_s << u"true"_s << QList<qint64>() << u"<none>"_s << QStringList()
            << QStringList();
        // A bare 4 is neither a list nor a text, so nothing is chosen and nothing written, even
        // though option 4 exists. 0 marks awarded stays "0", and the text "true" leaves correct
        // undecided instead of false. Missing marks are an empty text here, not "null" as in an
        // attempt's question.
        QTest::newRow("a single number chooses nothing; accepted not a list shows nothing")
            << QByteArray(
                   R"({"marks_awarded": 0, "correct": "true", "your_answer": 4, "accepted_answers": "four",
                 "options": [{"id": 4, "label": null}]})")
            << u"0 / "_s << u"<none>"_s << QList<qint64>() << u"<none>"_s << QStringList{u"4="_s}
            << QStringList();
        // Items are kept whatever their type and turned into text, so 4 and 4.0 stay different and
        // null appears as a word.
        QTest::newRow("accepted answers in their text forms")
            << QByteArray(R"({"accepted_answers": [4, 4.0, null]})") << u"<none> / "_s << u"<none>"_s
            << QList<qint64>() << u"<none>"_s << QStringList() << QStringList{u"4"_s, u"4.0"_s, u"null"_s};
    }
    void review() {
        QFETCH(QByteArray, json);
        const ReviewQuestion question = ReviewQuestion::read(recordOf(json));
        QTEST(cell(question.marksAwarded) + u" / "_s + question.marks, "marks");
        QTEST(cell(question.correct), "correct");
        // The chosen ids form a set without a fixed order, so they are sorted to match the row.
        QTEST(sorted(question.chosen), "chosen");
        QTEST(cell(question.written), "written");
        QStringList options;
        for (const ReviewOption& option : question.options)
            options << QString::number(option.id) + u'=' + option.label + (option.correct ? u"+"_s : u""_s);
        QTEST(options, "options");
        QTEST(question.accepted, "accepted");
    }

    void reviewTotal() {
        const ExamReview review = ExamReview::read(recordOf(
            R"({"score": 18, "max_score": 20.0, "percent": "90", "questions": [{"prompt": "A"}, 3]})"));
        QCOMPARE(review.score + u'/' + review.maxScore + u'/' + review.percent, u"18/20.0/90"_s);
        QCOMPARE(review.questions.size(), 1); // items that are not maps are left out
        // Missing totals read as an empty text, not as the word "null".
        QCOMPARE(ExamReview::read(recordOf("{}")).score, QString());
    }

    // Red from 119 seconds left, whole seconds.
    void clockTurnsRed_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("red");
        // 120 and 119 stand on either side of the threshold, so a limit moved by one second fails
        // one of these two rows.
        QTest::newRow("two minutes") << qint64(120) << false;
        QTest::newRow("119 seconds") << qint64(119) << true;
        QTest::newRow("nothing left") << qint64(0) << true;
        QTest::newRow("an hour") << qint64(3600) << false;
    }
    void clockTurnsRed() {
        QFETCH(qint64, seconds);
        QTEST(examClockIsRed(seconds), "red");
    }

    // A change given while the question's save is under way goes after it, so
    // the service ends with the last answer; the status follows.
    void lastAnswerGivenArrivesLast() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        // The late reply keeps the first save under way, so the later changes have to queue behind
        // it.
        server.on("POST", answerPath,
                  ScriptedServer::Answer::of(200, dataAnswer(R"({"seconds_left": 300})")).after(300ms));
        auto* saver =
            AnswerSaver::forAttempt(api.get(), u"3"_s, u"north-high"_s, 5, u"t1"_s); // goes with the Api
        // The spy is attached before the first save so that no signal is missed.
        QSignalSpy accepted(saver, &AnswerSaver::accepted);
        saver->save(1, ExamAnswer::option(7));
        // 8 waits behind 7 and is replaced by 9 before it can be sent, so only the latest waiting
        // answer per question goes out.
        saver->save(1, ExamAnswer::option(8));
        saver->save(1, ExamAnswer::option(9));
        // The status must change at once, inside save(), since the event loop has not run yet.
        QCOMPARE(saver->status(1), AnswerSaver::Status::saving);
        // Saved may only appear once 9 has been accepted. If it appeared after the reply to 7,
        // this wait would end early and the count of two requests below would fail.
        QTRY_COMPARE_WITH_TIMEOUT(saver->status(1), AnswerSaver::Status::saved, 5000);
        const auto saves = server.requestsTo(answerPath);
        QCOMPARE(saves.size(), 2); // the first, then the last given; 8 was overtaken
        QVERIFY(saves.at(0).json()["answer"] == Json(7));
        QVERIFY(saves.at(1).json()["answer"] == Json(9));
        QCOMPARE(accepted.size(), 2);
        // The signal carries the seconds left from the reply as its first argument.
        QCOMPARE(accepted.last().first().toLongLong(), 300);
    }

    // A save answered without a readable time left leaves the clock alone.
    void saveWithoutTimeLeftSaysNothingOfTheClock() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        // 12.5 is not a whole number of seconds, so there is no time to pass on, but the reply
        // still confirms the save.
        server.on("POST", answerPath, 200, dataAnswer(R"({"seconds_left": 12.5})"));
        auto* saver = AnswerSaver::forAttempt(api.get(), u"3"_s, u"north-high"_s, 5, u"t1"_s);
        QSignalSpy accepted(saver, &AnswerSaver::accepted);
        saver->save(1, ExamAnswer::option(7));
        QTRY_COMPARE(saver->status(1), AnswerSaver::Status::saved);
        QCOMPARE(accepted.size(), 0);
    }

    void refusedAnswerIsSentAgainByTheFlush() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        // The 500 is given once, then the standing reply takes over: the first save is refused and
        // the next one accepted.
        server.once("POST", answerPath, 500, errorAnswer("server", "The service had a problem."));
        server.on("POST", answerPath, 200, dataAnswer(R"({"seconds_left": 300})"));
        auto* saver = AnswerSaver::forAttempt(api.get(), u"3"_s, u"north-high"_s, 5, u"t1"_s);
        saver->save(3, ExamAnswer::options({9, 4}));
        QTRY_COMPARE(saver->status(3), AnswerSaver::Status::notSaved);
        QVERIFY(saver->hasFailed());
        QCOMPARE(saver->failedIds(), QList<qint64>{3});
        // The flush sends the refused answer again and finishes only after the reply, so the
        // status can be compared straight afterwards without polling.
        TestWait::done(saver->flush());
        QCOMPARE(saver->status(3), AnswerSaver::Status::saved);
        const auto saves = server.requestsTo(answerPath);
        QCOMPARE(saves.size(), 2);
        // The whole body is compared, so an extra key would fail too. The options were given as 9,
        // 4 and are sent as 4, 9.
        QVERIFY(saves.at(1).json() == Json({{"question_id", 3}, {"answer", {4, 9}}}));
    }

    // Refused saves go again by themselves, after 2 s and then after growing
    // pauses, until the service takes them.
    void refusedAnswerIsSentAgainByItself() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        const auto refused = ScriptedServer::Answer::of(503, errorAnswer("busy", "The service is busy."));
        // Two refusals are needed to see the pause grow: the first measures the starting pause,
        // the second the longer one.
        server.once("POST", answerPath, refused);
        server.once("POST", answerPath, refused);
        server.on("POST", answerPath, 200, dataAnswer(R"({"seconds_left": 300})"));
        QList<qint64> arrivals;
        QElapsedTimer since;
        connect(&server, &ScriptedServer::requestArrived, this,
                [&](const ScriptedServer::Request&) { arrivals.append(since.elapsed()); });
        auto* saver = AnswerSaver::forAttempt(api.get(), u"3"_s, u"north-high"_s, 5, u"t1"_s);
        since.start();
        saver->save(1, ExamAnswer::option(7));
        QTRY_COMPARE(saver->status(1), AnswerSaver::Status::notSaved);
        // The two pauses add up to about 6 s, more than the 5 s a QTRY check waits by default,
        // hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(saver->status(1), AnswerSaver::Status::saved, 15000);
        QCOMPARE(arrivals.size(), 3);
        const qint64 firstPause = arrivals[1] - arrivals[0], secondPause = arrivals[2] - arrivals[1];
        // Measured at the service, so a loaded machine shifts each arrival a
        // little either way: about 2 s, then about twice as long.
        QVERIFY2(firstPause >= 1700 && firstPause < 3500, qPrintable(QString::number(firstPause)));
        QVERIFY2(secondPause >= 3600 && secondPause < 6000, qPrintable(QString::number(secondPause)));
        // Longer than the first pause of about 2 s, so a retry wrongly started after the success
        // would arrive in time to be counted.
        QTest::qWait(2500);
        QCOMPARE(server.requestsTo(answerPath).size(), 3); // nothing more once taken
    }

    // Every save goes with the sign-in the saver was made for; after a 401 it
    // sends nothing, without a token or with anyone else's, and keeps the
    // answer for the same learner's return.
    void aSaveGoesOnlyWithItsOwnSignIn() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        api->setToken(u"child"_s);
        server.once("POST", answerPath, 401, errorAnswer("unauthenticated", "Please sign in."));
        server.on("POST", answerPath, 200, dataAnswer(R"({"seconds_left": 300})"));
        auto* saver = AnswerSaver::forAttempt(api.get(), u"21"_s, u"north-high"_s, 5, u"child"_s);
        // A QPointer becomes null when its object is deleted, which lets the test see later
        // whether the saver outlived release().
        QPointer<AnswerSaver> held = saver;
        saver->save(1, ExamAnswer::option(7));
        QTRY_VERIFY(saver->isExpired());
        QCOMPARE(saver->status(1), AnswerSaver::Status::notSaved);
        api->setToken(u"parent"_s); // the parent's account came back
        // A new answer given after the 401 must be kept as well, though it cannot be sent yet.
        saver->save(2, ExamAnswer::text(u"more"_s));
        // The flush has to finish even when nothing may be sent; otherwise a page waiting for it
        // would hang.
        TestWait::done(saver->flush());
        saver->release(); // the page has gone
        // Waits past the 2 s retry pause, so an automatic retry under the wrong sign-in would show
        // up in the count.
        QTest::qWait(2500);
        QCOMPARE(server.requestsTo(answerPath).size(), 1);
        QCOMPARE(server.requestsTo(answerPath).first().header("Authorization"), QByteArray("Bearer child"));
        QVERIFY(held); // kept for the run

        // Another learner's test is not theirs.
        auto* other = AnswerSaver::forAttempt(api.get(), u"8"_s, u"north-high"_s, 5, u"parent"_s);
        // School and exam are the same and only the learner differs, so the learner must be part
        // of what a saver is looked up by. The kept answer to question 1 must not appear here.
        QVERIFY(other != held.data());
        QCOMPARE(other->status(1), AnswerSaver::Status::none);

        // The child signs in again and carries on: the same answers, with the new sign-in.
        AnswerSaver* again = AnswerSaver::forAttempt(api.get(), u"21"_s, u"north-high"_s, 5, u"child-2"_s);
        // The token has changed but the learner has not, so the kept saver is returned and takes
        // over the new sign-in.
        QCOMPARE(again, held.data());
        TestWait::done(again->flush());
        const auto saves = server.requestsTo(answerPath);
        // The refused save plus one for each of the two kept answers.
        QCOMPARE(saves.size(), 3);
        // Starts at 1 because request 0 is the refused one. The Api itself still holds the token
        // "parent" here, so the header shows that the saver sends its own sign-in and not the
        // Api's current one.
        for (int n = 1; n < 3; ++n)
            QCOMPARE(saves.at(n).header("Authorization"), QByteArray("Bearer child-2"));
        QCOMPARE(again->status(1), AnswerSaver::Status::saved);
        QCOMPARE(again->status(2), AnswerSaver::Status::saved);
    }

    // Without a sign-in nothing is sent at all.
    void nothingGoesWithoutASignIn() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        auto* saver = AnswerSaver::forAttempt(api.get(), QString(), u"north-high"_s, 5, std::nullopt);
        saver->save(1, ExamAnswer::option(7));
        TestWait::done(saver->flush());
        // Gives a stray request time to arrive; without the wait, a count of 0 would prove little.
        QTest::qWait(200);
        QCOMPARE(server.requests().size(), 0);
        // The answer is held and reported as not saved, not forgotten, which would give the status
        // none.
        QCOMPARE(saver->status(1), AnswerSaver::Status::notSaved);
    }

    // The pause after typing is never cut short: a coarse timer fires up to a
    // twentieth early.
    void textPauseIsNeverShort() {
        ScriptedServer server;
        const auto api = std::make_unique<Api>(new QNetworkAccessManager, server.url(), 5s);
        server.on("POST", answerPath, 200, dataAnswer(R"({"seconds_left": 300})"));
        auto* saver = AnswerSaver::forAttempt(api.get(), u"3"_s, u"north-high"_s, 5, u"t1"_s);
        QElapsedTimer since;
        // -1 means that nothing has arrived; it is reset before each round so that an earlier
        // arrival cannot end the wait.
        qint64 arrived = -1;
        connect(&server, &ScriptedServer::requestArrived, this,
                [&](const ScriptedServer::Request&) { arrived = since.elapsed(); });
        // A timer may fire on time by chance, so the pause is measured six times. A new question
        // id each round keeps the saves independent of one another.
        for (int n = 0; n < 6; ++n) {
            arrived = -1;
            // The clock starts before saveLater(), so sending can only lengthen the measured time.
            // That allows a strict lower limit, without the margins used for the retry pauses.
            since.start();
            saver->saveLater(n, u"answer "_s + QString::number(n));
            QTRY_VERIFY_WITH_TIMEOUT(arrived >= 0, 5000);
            QVERIFY2(arrived >= AnswerSaver::textPauseMs, qPrintable(QString::number(arrived)));
        }
    }

private:
    // Has to match the school "north-high" and exam 5 that the tests pass to forAttempt, because
    // replies are scripted and requests counted by this path.
    const QString answerPath = u"/api/v1/schools/north-high/exams/5/answer"_s;
};

// The .moc file is included after the class because Q_OBJECT is used in a .cpp file: the generated
// code needs the full class definition ahead of it.
ORLAVI_TEST_GUILESS_MAIN(TestRecordsExams)
#include "test_records_exams.moc"
