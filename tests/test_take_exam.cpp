// Sitting a timed test: the clock, where an attempt resumes, how and when each
// answer is sent, and that no answer given is lost (failed saves, a running-out
// clock, the page going away).

#include "learning/take_exam.h"

#include "api/api.h"
#include "session/session.h"
#include "support/demo_service.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QCOMPARE for decoded JSON, showing both values when they differ.
#define JSON_COMPARE(actual, expected)                                                                       \
    do {                                                                                                     \
        const Json actual_ = (actual);                                                                       \
        const Json expected_ = (expected);                                                                   \
        QVERIFY2(actual_ == expected_, (actual_.dump() + " is not " + expected_.dump()).c_str());            \
    } while (false)

namespace {

const QString base = u"/api/v1/schools/north-high/exams/5"_s;

Json _single(int id, const Json& answer = nullptr, const Json& marks = 1) {
    Json q = {{"id", id},
              {"type", "single"},
              {"prompt", "Pick one"},
              {"marks", marks},
              {"options", {{{"id", 7}, {"label", "Seven"}}, {{"id", 8}, {"label", "Eight"}}}}};
    if (!answer.is_null())
        q["answer"] = answer;
    return q;
}

Json _text(int id, const char* type, const Json& answer = nullptr) {
    Json q = {{"id", id}, {"type", type}, {"prompt", "Write"}, {"marks", 2}};
    if (!answer.is_null())
        q["answer"] = answer;
    return q;
}

Json _multiple(int id) {
    return {{"id", id},
            {"type", "multiple"},
            {"prompt", "Pick all"},
            {"marks", 2},
            {"options", {{{"id", 4}, {"label", "Four"}}, {{"id", 9}, {"label", "Nine"}}}}};
}

Json _start(const Json& questions, qint64 secondsLeft = 600, bool free = false) {
    return {{"questions", questions}, {"seconds_left", secondsLeft}, {"free_navigation", free}};
}

// orlavi-demo on a free loopback port with a fresh database and its test
// controls on, for as long as it lives.
class ExamDemo {
public:
    const QString& site() const { return service_.site(); }

    // Moves the service's clock on.
    bool shiftClock(qint64 seconds) {
        QNetworkAccessManager client;
        QNetworkRequest request(QUrl(site() + u"/_demo/clock"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply =
            client.post(request, QByteArray::fromStdString(Json{{"shift_seconds", seconds}}.dump()));
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        const bool ok = finished && reply->error() == QNetworkReply::NoError;
        delete reply;
        return ok;
    }

private:
    DemoService service_{{u"--allow-faults"_s}};
};

QRadioButton* _radio(QWidget* page, const QString& label) {
    for (auto* radio : page->findChildren<QRadioButton*>())
        if (radio->isVisible() && radio->text() == label)
            return radio;
    return nullptr;
}

} // namespace

class TestTakeExam : public QObject, PageFixture {
    Q_OBJECT

private:
    QPointer<TakeExamPage> page_;

    // Pushes the page for a start answer and waits for it to show the questions.
    TakeExamPage* _open(const Json& start) {
        server_->on("POST", base + u"/start"_s, 200, dataAnswer(start));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        if (!QTest::qWaitFor([this] { return page_ && page_->findChild<QWidget*>(u"exam-questions"_s); },
                             10000))
            return nullptr;
        return page_;
    }

    QList<ScriptedServer::Request> _saves() const { return server_->requestsTo(base + u"/answer"_s); }
    QList<ScriptedServer::Request> _submits() const { return server_->requestsTo(base + u"/submit"_s); }

    QString _status() const {
        auto* label = _find<QLabel>(u"save-status"_s);
        return label ? label->text() : u"<no status>"_s;
    }
    QString _line() const {
        auto* label = _find<QLabel>(u"question-line"_s);
        return label ? label->text() : QString();
    }
    // The shown widget of that name (a question left behind may wait for deletion).
    template <typename T> T* _find(const QString& name) const {
        if (page_)
            for (T* widget : page_->findChildren<T*>(name))
                if (widget->isVisible())
                    return widget;
        return nullptr;
    }

    void _type(const QString& text) {
        auto* edit = _find<QLineEdit>(u"answer-text"_s);
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Presses a button of the dialog in front and gives its body text.
    QString _answerDialog(const QString& button) {
        Dialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000))
            return u"<no dialog>"_s;
        const QString texts = visibleTexts(dialog->card()).join(u"\n"_s);
        auto* press = dialog->findChild<QPushButton*>(button);
        if (press)
            press->click();
        return texts;
    }

private slots:
    void init() {
        setUp({.now = std::nullopt, .window = {1280, 820}});
        session_->api().setToken(u"t1"_s);
        server_->on("POST", base + u"/answer"_s, 200, dataAnswer({{"seconds_left", 600}}));
        server_->on("POST", base + u"/submit"_s, 200, dataAnswer(Json::object()));
        stack_->setRoot(new QWidget);
    }
    void cleanup() { tearDown(); }

    // --- the clock ---

    void clockText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("an hour and more") << qint64(3725) << "1:02:05";
        QTest::newRow("exactly an hour") << qint64(3600) << "1:00:00";
        QTest::newRow("just under an hour") << qint64(3599) << "59:59";
        QTest::newRow("two minutes five") << qint64(125) << "02:05";
        QTest::newRow("a minute and a second") << qint64(61) << "01:01";
        QTest::newRow("nothing left") << qint64(0) << "00:00";
        QTest::newRow("past the end") << qint64(-4) << "00:00";
        QTest::newRow("ten hours") << qint64(36000) << "10:00:00";
    }
    void clockText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(examClockText(seconds), text);
    }

    void clockColour_data() {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("red");
        QTest::newRow("under two minutes") << qint64(100) << true;
        QTest::newRow("well over two minutes") << qint64(200) << false;
    }
    void clockColour() {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, red);
        QVERIFY(_open(_start(Json::array({_single(1)}), secondsLeft)));
        auto* clock = page_->clockWidget();
        QVERIFY(clock);
        QVERIFY(clock->isVisible()); // in the title bar, right of the title
        QCOMPARE(clock->isRed(), red);
        QVERIFY(stack_->trailing(page_) == clock);
        QVERIFY(showsText(stack_, u"Fractions quiz"_s));
    }

    void clockCountsDownOnTheMonotonicClock() {
        TestClock wall(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        QVERIFY(_open(_start(Json::array({_single(1)}), 600)));
        const qint64 before = page_->secondsLeft();
        QVERIFY(before >= 598 && before <= 600);
        // Moving the computer's clock neither gives nor takes time.
        wall.advance(3600);
        QVERIFY(page_->secondsLeft() >= 598);
        wall.advance(-7200);
        QVERIFY(page_->secondsLeft() <= 600);
        // The clock moves on once a second.
        QTRY_VERIFY_WITH_TIMEOUT(page_->clockWidget()->text() != examClockText(before), 5000);
    }

    void firstTickHandsInAtZero() {
        QVERIFY(_open(_start(Json::array({_single(1)}), 0)));
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 10000);
        JSON_COMPARE(_submits().first().json(), Json({{"auto", true}}));
        QVERIFY(!Dialog::current(window_)); // no confirmation
        QTRY_VERIFY_WITH_TIMEOUT(!page_, 10000);
        QCOMPARE(stack_->depth(), 0);
        QCOMPARE(noticeTexts(window_), QStringList{u"Time is up. Your answers have been handed in."_s});
        // Once: the clock keeps no ticking after the hand-in.
        QTest::qWait(1500);
        QCOMPARE(_submits().size(), 1);
    }

    // --- where an attempt opens ---

    void resumeOneAtATime_data() {
        QTest::addColumn<Json>("questions");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        QTest::newRow("first two answered: the third")
            << Json::array({_single(11, 7), _single(12, "8"), _single(13)}) << 2
            << "Question 3 of 3 · 1 mark";
        QTest::newRow("all answered: the last")
            << Json::array({_single(11, 7), _single(12, 8), _single(13, 7)}) << 2
            << "Question 3 of 3 · 1 mark";
        QTest::newRow("none answered: the first")
            << Json::array({_single(11), _single(12), _single(13)}) << 0 << "Question 1 of 3 · 1 mark";
        QTest::newRow("a gap: the first without an answer")
            << Json::array({_single(11, 7), _single(12), _single(13, 8)}) << 1 << "Question 2 of 3 · 1 mark";
    }
    void resumeOneAtATime() {
        QFETCH(Json, questions);
        QFETCH(int, index);
        QFETCH(QString, line);
        QVERIFY(_open(_start(questions)));
        QCOMPARE(page_->index(), index);
        QCOMPARE(_line(), line);
        QVERIFY(!_find<QPushButton>(u"previous"_s));
        QVERIFY(!_find<QWidget>(u"question-panel"_s));
        QVERIFY(!_find<QPushButton>(u"hand-in-now"_s));
    }

    void freeNavigation() {
        QVERIFY(_open(_start(Json::array({_single(11, 7), _single(12, 8), _single(13)}), 600, true)));
        QCOMPARE(page_->index(), 0);
        QVERIFY(_find<QWidget>(u"question-panel"_s));
        QVERIFY(!_find<QPushButton>(u"previous"_s));
        QVERIFY(_find<QPushButton>(u"hand-in-now"_s));
        QCOMPARE(_find<QPushButton>(u"hand-in-now"_s)->text(), u"Hand in now"_s);
        _find<QPushButton>(u"question-2"_s)->click();
        QTRY_COMPARE(page_->index(), 1);
        QTRY_VERIFY(_find<QPushButton>(u"previous"_s));
        QVERIFY(_find<QPushButton>(u"hand-in-now"_s));
        _find<QPushButton>(u"question-3"_s)->click();
        QTRY_VERIFY(_find<QPushButton>(u"hand-in"_s));
        QVERIFY(!_find<QPushButton>(u"hand-in-now"_s));
        QVERIFY(!_find<QPushButton>(u"next"_s));
        _find<QPushButton>(u"previous"_s)->click();
        QTRY_COMPARE(page_->index(), 1);
    }

    void marksLine_data() {
        QTest::addColumn<Json>("marks");
        QTest::addColumn<QString>("line");
        QTest::newRow("one mark") << Json(1) << "Question 1 of 1 · 1 mark";
        QTest::newRow("two marks") << Json(2) << "Question 1 of 1 · 2 marks";
        QTest::newRow("a half mark more") << Json(1.5) << "Question 1 of 1 · 1.5 marks";
        QTest::newRow("none sent") << Json() << "Question 1 of 1 · null marks";
    }
    void marksLine() {
        QFETCH(Json, marks);
        QFETCH(QString, line);
        Json q = _single(1, nullptr, marks);
        if (marks.is_null())
            q.erase("marks");
        QVERIFY(_open(_start(Json::array({q}))));
        QCOMPARE(_line(), line);
    }

    void noQuestions() {
        server_->on("POST", base + u"/start"_s, 200, dataAnswer(_start(Json::array())));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        QTRY_VERIFY(showsText(page_, u"This test has no questions."_s));
        QVERIFY(page_->clockWidget());
    }

    void startFails() {
        server_->on("POST", base + u"/start"_s, 403, errorAnswer("closed", "This test is closed."));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        QTRY_VERIFY(showsText(page_, u"This test is closed."_s));
        QVERIFY(showsText(stack_, u"Test"_s));
        QVERIFY(!showsText(page_, u"Try again"_s));
        stack_->back(); // no confirmation
        QTRY_COMPARE(stack_->depth(), 0);
        QVERIFY(!Dialog::current(window_));
    }

    // The page goes while its start is on the way and the start then fails: the
    // failure is not written into the page that went (valgrind or ASan see it).
    void startFailingAfterThePageWentTouchesNothing() {
        server_->on(
            "POST", base + u"/start"_s,
            ScriptedServer::Answer::of(403, errorAnswer("closed", "This test is closed.")).after(300ms));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        QTRY_COMPARE(server_->requestsTo(base + u"/start"_s).size(), 1);
        stack_->back(); // no question while nothing is answered
        QTRY_VERIFY(!page_);
        QTest::qWait(600);
        QVERIFY(noticeTexts(window_).isEmpty());
    }

    // --- answers as controls show them ---

    void storedSingleAnswer_data() {
        QTest::addColumn<Json>("stored");
        QTest::newRow("as an integer") << Json(7);
        QTest::newRow("as text") << Json("7");
        QTest::newRow("as a list") << Json::array({7});
    }
    void storedSingleAnswer() {
        QFETCH(Json, stored);
        QVERIFY(_open(_start(Json::array({_single(1, stored)}), 600, true)));
        QVERIFY(_find<QRadioButton>(u"option-7"_s)->isChecked());
        QVERIFY(!_find<QRadioButton>(u"option-8"_s)->isChecked());
        QCOMPARE(_status(), u"Saved"_s); // the service holds it already
    }

    void storedTextAnswer() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text", "forty")}))));
        QCOMPARE(_find<QLineEdit>(u"answer-text"_s)->text(), u"forty"_s);
        QCOMPARE(_find<QLineEdit>(u"answer-text"_s)->maxLength(), 300);
        QVERIFY2(showsText(page_, u"Your answer (a word or short phrase)"_s), qPrintable(visibleText(page_)));
    }

    // --- saving ---

    void choiceSavedAtOnce() {
        QVERIFY(_open(_start(Json::array({_single(1), _single(2)}))));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json(), Json({{"question_id", 1}, {"answer", 8}}));
        QTRY_COMPARE(_status(), u"Saved"_s);
    }

    void multipleSendsSortedLists() {
        QVERIFY(_open(_start(Json::array({_multiple(3)}))));
        _find<QCheckBox>(u"option-9"_s)->click();
        QTRY_COMPARE(_saves().size(), 1);
        _find<QCheckBox>(u"option-4"_s)->click();
        QTRY_COMPARE(_saves().size(), 2);
        JSON_COMPARE(_saves().at(0).json()["answer"], Json::array({9}));
        JSON_COMPARE(_saves().at(1).json()["answer"], Json::array({4, 9}));
        QVERIFY(showsText(page_, u"Pick all that are right."_s));
    }

    void textSavedAfterAPause() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text")}))));
        _type(u"forty"_s);
        // Waiting for the pause: not sent yet, and not "Saved".
        QCOMPARE(_saves().size(), 0);
        QCOMPARE(_status(), u"Saving..."_s);
        QTRY_COMPARE_WITH_TIMEOUT(_saves().size(), 1, 5000);
        JSON_COMPARE(_saves().first().json(), Json({{"question_id", 1}, {"answer", "forty"}}));
        QTRY_COMPARE(_status(), u"Saved"_s);
        QTest::qWait(1200);
        QCOMPARE(_saves().size(), 1); // once per pause
    }

    void nextSendsPendingTextAtOnce() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text"), _single(2)}))));
        _type(u"forty"_s);
        _find<QPushButton>(u"next"_s)->click();
        // "Next" waits for the save, then moves on.
        QTRY_COMPARE(page_->index(), 1);
        QCOMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("forty"));
        QTest::qWait(1200); // the pause's own save was cancelled
        QCOMPARE(_saves().size(), 1);
    }

    // Enter in an answer moves on as "Next" does: from a short answer, and from a
    // choice picked with the keyboard. On the last question it hands nothing in.
    void enterGoesToTheNextQuestion() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text"), _single(2)}))));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // Each question starts with the keyboard in its answer.
        auto* field = _find<QLineEdit>(u"answer-text"_s);
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, u"forty"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(page_->index(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("forty"));
        QTRY_VERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
        auto* option = _find<QRadioButton>(u"option-7"_s);
        option->setFocus(Qt::TabFocusReason);
        QTest::keyClick(option, Qt::Key_Space);
        QTest::keyClick(option, Qt::Key_Return);
        QTest::qWait(300);
        QCOMPARE(page_->index(), 1);
        QVERIFY(!Dialog::current(window_)); // no "Hand in?" question either
    }

    void failedSaveShowsNotSaved() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->once("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        QCOMPARE(_find<QLabel>(u"save-status"_s)->palette().color(QPalette::WindowText),
                 QColor(0xB4, 0x23, 0x18));
        QCOMPARE(noticeTexts(window_), QStringList{u"Not saved: The service had a problem."_s});
        // The answer stays on the page and counts as answered.
        QVERIFY(_find<QRadioButton>(u"option-7"_s)->isChecked());
    }

    void failedSavesSentAgainBeforeHandIn() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->once("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _find<QPushButton>(u"hand-in"_s)->click();
        QCOMPARE(_answerDialog(u"action"_s),
                 u"Hand in now?\nYou cannot change your answers after handing in.\nCancel\nHand in"_s);
        QTRY_COMPARE(_submits().size(), 1);
        // The refused answer went again, before the submit.
        const auto& all = server_->requests();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(2).path, base + u"/answer"_s);
        JSON_COMPARE(all.at(2).json(), Json({{"question_id", 1}, {"answer", 8}}));
        JSON_COMPARE(all.at(3).json(), Json({{"auto", false}}));
        QTRY_VERIFY(!page_);
        QCOMPARE(noticeTexts(window_).last(), u"Handed in."_s);
    }

    void handInWaitsWhileAnswersStayUnsaved() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->on("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _find<QPushButton>(u"hand-in"_s)->click();
        _answerDialog(u"action"_s);
        QTRY_COMPARE(_saves().size(), 1 + AnswerSaver::flushTries);
        QTRY_VERIFY(!page_->isFinishing());
        QCOMPARE(_submits().size(), 0);
        QVERIFY(_find<QPushButton>(u"hand-in"_s)->isEnabled());
    }

    void choiceSavedBeforeAutomaticHandIn() {
        QVERIFY(_open(_start(Json::array({_single(1)}), 2)));
        server_->on("POST", base + u"/answer"_s,
                    ScriptedServer::Answer::of(200, dataAnswer({{"seconds_left", 0}})).after(1500ms));
        bool answeredFirst = false;
        connect(server_, &ScriptedServer::requestArrived, this, [&](const ScriptedServer::Request& request) {
            if (request.path == base + u"/submit"_s)
                answeredFirst = page_ && !page_->saver()->isBusy() && _saves().size() == 1;
        });
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 10000);
        QVERIFY(answeredFirst);
        JSON_COMPARE(_submits().first().json(), Json({{"auto", true}}));
    }

    void blankEssayIsNotAnswered() {
        QVERIFY(_open(_start(Json::array({_text(1, "essay", "   \n  ")}))));
        auto* essay = _find<QPlainTextEdit>(u"answer-essay"_s);
        QVERIFY(essay);
        QVERIFY(essay->height() >= 8 * essay->fontMetrics().lineSpacing());
        QCOMPARE(_status(), QString()); // stored, but blank: nothing to say
        _find<QPushButton>(u"hand-in"_s)->click();
        QCOMPARE(_answerDialog(u"cancel"_s), u"Hand in now?\nYou have not answered 1 question. You cannot "
                                             u"change your answers after handing in."
                                             u"\nCancel\nHand in"_s);
        QTest::qWait(200);
        QCOMPARE(_submits().size(), 0);
        QVERIFY(page_);
    }

    void doneClosesWithoutSubmit() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->on("POST", base + u"/answer"_s, 409, errorAnswer("done", "This attempt is over."));
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_VERIFY(!page_);
        QCOMPARE(noticeTexts(window_), QStringList{u"This attempt is over."_s});
        QTest::qWait(1200);
        QCOMPARE(_submits().size(), 0);
    }

    void handInFailureKeepsTheClockStopped() {
        QVERIFY(_open(_start(Json::array({_single(1, 7)}))));
        server_->on("POST", base + u"/submit"_s, 500, errorAnswer("server", "Could not hand in."));
        _find<QPushButton>(u"hand-in"_s)->click();
        _answerDialog(u"action"_s);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Could not hand in."_s});
        QTRY_VERIFY(!page_->isFinishing());
        QCOMPARE(_find<QPushButton>(u"hand-in"_s)->text(), u"Hand in"_s);
        const QString shown = page_->clockWidget()->text();
        QTest::qWait(2200);
        QCOMPARE(page_->clockWidget()->text(), shown);
    }

    // --- leaving ---

    void backAsksAndSendsPendingText() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text")}))));
        _type(u"draft"_s);
        stack_->back();
        QCOMPARE(
            _answerDialog(u"cancel"_s),
            u"Leave the test?\nYour answers are saved, and the timer keeps running. You can carry on before "
            u"the time runs out.\nCancel\nLeave"_s);
        QTest::qWait(100);
        QCOMPARE(stack_->depth(), 1);
        stack_->back();
        _answerDialog(u"action"_s);
        QTRY_COMPARE(stack_->depth(), 0);
        QCOMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("draft"));
    }

    void pendingTextSentWhenTheShellSwitches() {
        QVERIFY(_open(_start(Json::array({_text(1, "essay")}))));
        auto* essay = _find<QPlainTextEdit>(u"answer-essay"_s);
        essay->setFocus();
        QTest::keyClicks(essay, u"my essay"_s);
        stack_->setRoot(new QWidget); // another root page: the test page goes without asking
        QTRY_VERIFY(!page_);
        QTRY_COMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("my essay"));
    }

    void pendingTextSentBeforeTheWindowCloses() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text")}))));
        _type(u"last words"_s);
        window_->close();
        QVERIFY(window_->isVisible()); // held open while the answer goes
        QTRY_VERIFY(!window_->isVisible());
        QCOMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("last words"));
    }

    // --- end to end ---

    // A learner takes a test whose answers the service refuses now and then,
    // and the clock runs out with a text answer still waiting for its pause:
    // every answer given is stored, and the attempt is handed in by itself.
    void endToEndEveryAnswerStored() {
        ExamDemo demo;
        QVERIFY2(!demo.site().isEmpty(), "orlavi-demo did not start");
        useService(demo.site());
        TestWait::done(session_->signIn(u"ada@orlavi.test"_s, u"learner-2025"_s));
        const QString school = u"/schools/greenfield-academy/exams"_s;
        std::optional<Record> exam;
        for (const Record& item : asList(TestWait::result(session_->api().get(school))))
            if (item.s("title") == u"Spelling practice"_s)
                exam = item;
        QVERIFY(exam);

        page_ = new TakeExamPage(session_, u"greenfield-academy"_s, Exam::read(*exam));
        stack_->push(page_, u"Test"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page_ && page_->findChild<QWidget*>(u"exam-questions"_s), 20000);
        QCOMPARE(page_->secondsLeft() > 14 * 60, true);

        // 1: a short answer, saved after its pause.
        _type(u"library"_s);
        QTRY_VERIFY_WITH_TIMEOUT(_status() != u"Saving..."_s, 20000);
        // 2: a choice, given again until the service's clock, moved on to a few
        // seconds before the end, comes back with a save.
        _find<QPushButton>(u"question-2"_s)->click();
        QTRY_VERIFY(_radio(page_, u"Receive"_s));
        QVERIFY(demo.shiftClock(15 * 60 - 8));
        for (int n = 0; n < 6 && page_->secondsLeft() > 60; ++n) {
            _radio(page_, u"Receive"_s)->click();
            QTRY_VERIFY_WITH_TIMEOUT(_status() != u"Saving..."_s, 20000);
        }
        QVERIFY(page_->secondsLeft() <= 10);
        // 3: typed in the last seconds; the hand-in comes before or during its pause.
        _find<QPushButton>(u"question-3"_s)->click();
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        _type(u"children"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page_, 30000);
        QVERIFY2(noticeTexts(window_).contains(u"Time is up. Your answers have been handed in."_s),
                 qPrintable(noticeTexts(window_).join(u" | "_s)));
        QVERIFY2(noticeTexts(window_).contains(u"Not saved: The service is busy. Try again in a moment."_s),
                 "no answer was refused on the way");

        // What the service holds.
        const Record after =
            asMap(TestWait::result(session_->api().get(school + u"/"_s + QString::number(exam->i("id")))));
        const std::optional<Record> result = after.obj("result");
        QVERIFY(result);
        QCOMPARE(result->i("score"), 3);
        const Record review = asMap(TestWait::result(
            session_->api().get(school + u"/"_s + QString::number(exam->i("id")) + u"/attempts/"_s +
                                QString::number(result->i("attempt_id")) + u"/review"_s)));
        const QList<Record> questions = review.list("questions");
        QCOMPARE(questions.size(), 3);
        QCOMPARE(questions[0].s("your_answer"), u"library"_s);
        JSON_COMPARE(questions[1].value("correct").json(), Json(true));
        QCOMPARE(questions[2].s("your_answer"), u"children"_s);
    }
};

ORLAVI_TEST_MAIN(TestTakeExam)
#include "test_take_exam.moc"
