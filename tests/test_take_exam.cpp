// Sitting a timed test: the clock, where an attempt resumes, how and when each
// answer is sent, and that no answer given is lost (failed saves, a running-out
// clock, the page going away).

#include "learning/take_exam.h"

#include "api/api.h"
#include "app/orlavi_app.h"
#include "host/main_window.h"
#include "learning/exam_parts.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/accessible_events.h"
#include "support/clock.h"
#include "support/demo_service.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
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

// _open() makes its page for this same school and exam 5, so the path and those two values have to
// change together.
const QString base = u"/api/v1/schools/north-high/exams/5"_s;

// A single-choice question with options 7 and 8. The defaults give an unanswered question worth
// one mark.
Json _single(int id, const Json& answer = nullptr, const Json& marks = 1) {
    Json q = {{"id", id},
              {"type", "single"},
              {"prompt", "Pick one"},
              {"marks", marks},
              {"options", {{{"id", 7}, {"label", "Seven"}}, {{"id", 8}, {"label", "Eight"}}}}};
    // A question without an answer carries no "answer" key at all, rather than a null one.
    if (!answer.is_null())
        q["answer"] = answer;
    return q;
}

// Serves both written kinds, "short_text" and "essay". A blank string is still sent as a stored
// answer, which blankEssayIsNotAnswered() relies on.
Json _text(int id, const char* type, const Json& answer = nullptr) {
    Json q = {{"id", id}, {"type", type}, {"prompt", "Write"}, {"marks", 2}};
    if (!answer.is_null())
        q["answer"] = answer;
    return q;
}

// The option ids 4 and 9 are ticked in falling order by multipleSendsSortedLists(), so that
// sorting shows in what is sent.
Json _multiple(int id) {
    return {{"id", id},
            {"type", "multiple"},
            {"prompt", "Pick all"},
            {"marks", 2},
            {"options", {{{"id", 4}, {"label", "Four"}}, {{"id", 9}, {"label", "Nine"}}}}};
}

// With free left false the page shows one question at a time, with no way back; true brings the
// question panel and "Previous".
Json _start(const Json& questions, qint64 secondsLeft = 600, bool free = false) {
    return {{"questions", questions}, {"seconds_left", secondsLeft}, {"free_navigation", free}};
}

// The countdown's clock, moved by hand while it lives: a computer asleep is
// time passing with no tick.
class ExamClockHand {
public:
    ExamClockHand() {
        setExamClockSource([this] { return now_; });
    }
    ~ExamClockHand() { setExamClockSource({}); }
    void advance(qint64 seconds) { now_ += seconds * 1000; }

private:
    qint64 now_ = 1'000'000;
};

// orlavi-demo on a free loopback port with a fresh database and its test
// controls on, for as long as it lives.
class ExamDemo {
public:
    // Empty when the service did not come up, which the end-to-end test checks before anything
    // else.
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

// Gives null when no visible radio button has that label. Hidden ones are passed over because a
// question left behind may still be among the page's children.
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
    // Turns null by itself when the page is deleted, and the tests use that as the sign that the
    // page has closed.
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

    // Holds every save that reached the server, in order of arrival and including those it
    // answered with an error.
    QList<ScriptedServer::Request> _saves() const { return server_->requestsTo(base + u"/answer"_s); }
    QList<ScriptedServer::Request> _submits() const { return server_->requestsTo(base + u"/submit"_s); }

    // A missing label gives a text of its own, so that it cannot pass for a label that is there
    // but empty, as blankEssayIsNotAnswered() expects.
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
        // A page that has closed gives null too, so this may be called inside a wait that outlives
        // the page.
        if (page_)
            for (T* widget : page_->findChildren<T*>(name))
                if (widget->isVisible())
                    return widget;
        return nullptr;
    }

    // Presses the square of question `number` (from 1) in the panel, as a learner would.
    void _pick(int number) {
        ExamParts::QuestionGrid* grid = page_ ? page_->questionGrid() : nullptr;
        QVERIFY(grid);
        grid->scrollTo(grid->model()->index(number - 1, 0));
        const QRect square = grid->squareOf(number - 1);
        QVERIFY(grid->viewport()->rect().contains(square.center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, square.center());
    }
    QString _banner(const QString& name = u"save-banner"_s) const {
        auto* banner = page_ ? page_->findChild<QLabel*>(name) : nullptr;
        return banner && banner->isVisible() ? banner->text() : QString();
    }

    // Sends one key event per character, so the page sees the text grow as it would under a
    // learner's hands.
    void _type(const QString& text) {
        auto* edit = _find<QLineEdit>(u"answer-text"_s);
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Presses a button of the dialog in front and gives its body text.
    QString _answerDialog(const QString& button) {
        Dialog* dialog = nullptr;
        // The dialog may open a moment after the click that asks for it, hence the wait. The text
        // returned on a timeout makes a comparison in the test fail with a readable reason.
        if (!QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000))
            return u"<no dialog>"_s;
        // Read before the press, because the press may close the dialog and take its labels with
        // it.
        const QString texts = visibleTexts(dialog->card()).join(u"\n"_s);
        // Looked up by object name, "action" or "cancel", and not by the label shown on it.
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
        // Both rows keep well away from 120 seconds, so the time that passes while the page opens
        // cannot move them across the limit.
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
        // The page makes the clock, but the stack shows it: it must be the very widget in the
        // trailing place of this page's title bar.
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

    // An attempt opened with no time left is handed in without a click, and the request says
    // "auto": true to tell it from a learner's own hand-in.
    void firstTickHandsInAtZero() {
        QVERIFY(_open(_start(Json::array({_single(1)}), 0)));
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 10000);
        JSON_COMPARE(_submits().first().json(), Json({{"auto", true}}));
        QVERIFY(!Dialog::current(window_)); // no confirmation
        QTRY_VERIFY_WITH_TIMEOUT(!page_, 10000);
        QCOMPARE(stack_->depth(), 0);
        // The list is compared whole, so a second notice would fail this as well.
        QCOMPARE(noticeTexts(window_), QStringList{u"Time is up. Your answers have been handed in."_s});
        // Once: the clock keeps no ticking after the hand-in.
        QTest::qWait(1500);
        QCOMPARE(_submits().size(), 1);
    }

    // The computer asleep: the countdown shows the time really left when it wakes.
    void clockCountsTheTimeAsleep() {
        ExamClockHand hand;
        QVERIFY(_open(_start(Json::array({_single(1)}), 600)));
        QCOMPARE(page_->secondsLeft(), 600);
        hand.advance(300); // asleep: no tick came
        QTRY_COMPARE_WITH_TIMEOUT(page_->clockWidget()->text(), u"05:00"_s, 3000);
        hand.advance(300);
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 3000); // over while asleep: handed in on waking
    }

    // The clock's figures keep their places as they change: every digit is as
    // wide as the widest.
    void clockFiguresAreTabular() {
        ExamParts::ClockFigures figures;
        figures.setColour(Qt::black);
        const auto picture = [&](const QString& text) {
            figures.setText(text);
            figures.resize(figures.sizeHint());
            return figures.grab().toImage();
        };
        const QImage ones = picture(u"11:11"_s), zeros = picture(u"00:00"_s);
        QCOMPARE(ones.size(), zeros.size());
        const QImage a = picture(u"10:00"_s), b = picture(u"00:00"_s);
        const int half = a.width() / 2;
        QCOMPARE(a.copy(half, 0, a.width() - half, a.height()),
                 b.copy(half, 0, b.width() - half, b.height()));
    }

    // A warning at 5 minutes and at 1 minute left, on the page and to screen
    // readers, with a signal for a desktop notification.
    void timeWarnings() {
        ExamClockHand hand;
        QVERIFY(_open(_start(Json::array({_single(1)}), 302)));
        QSignalSpy warned(page_, &TakeExamPage::timeRunningOut);
        QCOMPARE(_banner(u"time-banner"_s), QString());
        hand.advance(2);
        QTRY_COMPARE(warned.size(), 1);
        QCOMPARE(warned.first().first().toInt(), 5);
        const QString five =
            u"5 minutes left. When the time is up, your answers are handed in by themselves."_s;
        QCOMPARE(_banner(u"time-banner"_s), five);
        // Screen readers present it as a notification as it appears.
        QAccessibleInterface* spoken =
            QAccessible::queryAccessibleInterface(page_->findChild<QLabel*>(u"time-banner"_s));
        QVERIFY(spoken);
        QCOMPARE(spoken->role(), QAccessible::Notification);
        QCOMPARE(spoken->text(QAccessible::Name), five);
        hand.advance(200);
        QTest::qWait(1200);
        QCOMPARE(warned.size(), 1); // once
        hand.advance(40);
        QTRY_COMPARE(warned.size(), 2);
        QCOMPARE(warned.last().first().toInt(), 1);
        const QString one =
            u"1 minute left. When the time is up, your answers are handed in by themselves."_s;
        QCOMPARE(_banner(u"time-banner"_s), one);
        QCOMPARE(spoken->text(QAccessible::Name), one);
    }

    // Opened with less than 5 minutes left, only the 1-minute warning comes.
    void timeWarningsAlreadyPast() {
        ExamClockHand hand;
        QVERIFY(_open(_start(Json::array({_single(1)}), 200)));
        QSignalSpy warned(page_, &TakeExamPage::timeRunningOut);
        hand.advance(1);
        QTest::qWait(1200);
        QCOMPARE(warned.size(), 0);
        hand.advance(140);
        QTRY_COMPARE(warned.size(), 1);
        QCOMPARE(warned.first().first().toInt(), 1);
    }

    // --- what screen readers are told ---

    // While the learner looks elsewhere (at the question, at another window),
    // each warning reaches the screen reader as it appears, once: the banners
    // at 5 minutes and 1 minute, and the clock passing into its last two minutes.
    void timeWarningsAreSaid() {
        ExamClockHand hand;
        QVERIFY(_open(_start(Json::array({_single(1)}), 302)));
        AccessibleEventLog heard;
        const auto shown = [&heard] { return heard.told().filter(u"shown"_s); };
        hand.advance(2);
        QTRY_COMPARE(shown(),
                     QStringList{u"shown notification: 5 minutes left. When the time is up, your answers "
                                 u"are handed in by themselves."_s});
        heard.clear();
        hand.advance(181); // 119 seconds left: the figures turn red
        QTRY_COMPARE(shown(), QStringList{u"shown notification: Less than 2 minutes left."_s});
        heard.clear();
        hand.advance(60);
        QTRY_COMPARE(shown(),
                     QStringList{u"shown notification: 1 minute left. When the time is up, your answers "
                                 u"are handed in by themselves."_s});
        heard.clear();
        hand.advance(10);
        QTest::qWait(1200);
        QCOMPARE(shown(), QStringList());
    }

    // Opened with less than two minutes left, the clock says nothing of its
    // own: the learner hears the time when the page opens.
    void theClockSaysNothingWhenOpenedLate() {
        ExamClockHand hand;
        QVERIFY(_open(_start(Json::array({_single(1)}), 100)));
        AccessibleEventLog heard;
        hand.advance(1);
        QTest::qWait(1200);
        QCOMPARE(heard.told().filter(u"Less than 2 minutes"_s), QStringList());
    }

    // An answer that did not save is said: the banner over the question and
    // the status line under it; saving and saved go by quietly.
    void anAnswerNotSavedIsSaid() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        AccessibleEventLog heard;
        server_->once("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        QCOMPARE(heard.told().filter(u"shown"_s),
                 (QStringList{u"shown notification: Some answers are not saved yet. Trying again…"_s,
                              u"shown notification: Not saved"_s}));
        heard.clear();
        QTRY_COMPARE_WITH_TIMEOUT(_status(), u"Saved"_s, 5000);
        QCOMPARE(heard.told().filter(u"shown"_s), QStringList());
    }

    // --- the question panel ---

    // Fewer than four questions: the squares start at the left, 6 apart.
    void panelSquaresKeepTheirGap() {
        QVERIFY(_open(
            _start(Json::array({_single(1), _single(2), _single(3), _single(4), _single(5)}), 600, true)));
        ExamParts::QuestionGrid* grid = page_->questionGrid();
        QVERIFY(grid);
        // Four to a row.
        QCOMPARE(grid->squareOf(3).top(), grid->squareOf(0).top());
        QCOMPARE(grid->squareOf(4).top(), grid->squareOf(0).top() + 46);
        QCOMPARE(grid->squareOf(4).left(), 0);
        const QRect first = grid->squareOf(0), second = grid->squareOf(1);
        QCOMPARE(first.size(), QSize(40, 40));
        QCOMPARE(first.left(), 0);
        QCOMPARE(second.left() - first.right() - 1, 6);
        QCOMPARE(second.top(), first.top());
        const QRect heading = page_->findChild<QWidget*>(u"question-panel"_s)->rect();
        QVERIFY(grid->mapTo(page_->findChild<QWidget*>(u"question-panel"_s), QPoint(0, 0)).x() < 12);
        Q_UNUSED(heading);
    }

    // An unsaved answer is marked on its square, unlike a saved one; the panel
    // scrolls when the questions do not fit.
    void panelMarksUnsavedAnswersAndScrolls() {
        Json questions = Json::array();
        for (int n = 1; n <= 80; ++n)
            questions.push_back(_single(n));
        QVERIFY(_open(_start(questions, 600, true)));
        ExamParts::QuestionGrid* grid = page_->questionGrid();
        _find<QRadioButton>(u"option-7"_s)->click(); // question 1: saved
        QTRY_COMPARE(_status(), u"Saved"_s);
        _pick(2);
        QTRY_COMPARE(page_->index(), 1);
        server_->on("POST", base + u"/answer"_s, 503, errorAnswer("busy", "The service is busy."));
        _find<QRadioButton>(u"option-7"_s)->click(); // question 2: not saved
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _pick(3);
        QTRY_COMPARE(page_->index(), 2);
        grid->scrollToTop();
        QTest::qWait(50);
        const QImage shown = grid->viewport()->grab().toImage();
        const auto fill = [&](int row) {
            return shown.pixelColor(grid->squareOf(row).center() + QPoint(-12, 10));
        };
        QCOMPARE(fill(0), QColor(0xE8, 0xED, 0xFB));
        QCOMPARE(fill(1), Tone::warn.bg);
        QCOMPARE(fill(3), QColor(Qt::white));
        const QModelIndex second = grid->model()->index(1, 0);
        QCOMPARE(grid->model()->data(second, Qt::AccessibleTextRole).toString(), u"Question 2, not saved"_s);
        // Scrolls: the last question is out of view until it is shown.
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        QVERIFY(!grid->viewport()->rect().intersects(grid->squareOf(79)));
        _pick(80);
        QTRY_COMPARE(page_->index(), 79);
        QVERIFY(grid->viewport()->rect().contains(grid->squareOf(79)));
    }

    // However many questions come, the panel costs only the squares in view.
    void aVeryLongTestStaysUsable() {
        Json questions = Json::array();
        for (int n = 1; n <= 30000; ++n)
            questions.push_back(
                {{"id", n},
                 {"type", "true_false"},
                 {"prompt", "Yes?"},
                 {"marks", 1},
                 {"options", {{{"id", 1}, {"label", "True"}}, {{"id", 2}, {"label", "False"}}}}});
        QVERIFY(_open(_start(questions, 6000, true)));
        QVERIFY(page_->findChildren<QPushButton*>().size() < 20);
        window_->grab(); // painted whole
        _pick(30000);
        QTRY_COMPARE(page_->index(), 29999);
        QCOMPARE(_line(), u"Question 30000 of 30000 · 1 mark"_s);
        window_->grab();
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
        _pick(2);
        QTRY_COMPARE(page_->index(), 1);
        QTRY_VERIFY(_find<QPushButton>(u"previous"_s));
        QVERIFY(_find<QPushButton>(u"hand-in-now"_s));
        _pick(3);
        QTRY_VERIFY(_find<QPushButton>(u"hand-in"_s));
        QVERIFY(!_find<QPushButton>(u"hand-in-now"_s));
        QVERIFY(!_find<QPushButton>(u"next"_s));
        _find<QPushButton>(u"previous"_s)->click();
        QTRY_COMPARE(page_->index(), 1);
    }

    void marksLine_data() {
        QTest::addColumn<Json>("marks");
        QTest::addColumn<QString>("line");
        // Only exactly one mark takes the singular; 1.5 is shown as sent, with the plural.
        QTest::newRow("one mark") << Json(1) << "Question 1 of 1 · 1 mark";
        QTest::newRow("two marks") << Json(2) << "Question 1 of 1 · 2 marks";
        QTest::newRow("a half mark more") << Json(1.5) << "Question 1 of 1 · 1.5 marks";
        QTest::newRow("none sent") << Json() << "Question 1 of 1 · null marks";
    }
    void marksLine() {
        QFETCH(Json, marks);
        QFETCH(QString, line);
        Json q = _single(1, nullptr, marks);
        // Takes the key out, so that this row tests a question sent without marks and not one
        // whose marks are null.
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
        server_->once("POST", base + u"/start"_s, 403, errorAnswer("closed", "This test is closed."));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        QTRY_VERIFY(showsText(page_, u"This test is closed."_s));
        QVERIFY(showsText(stack_, u"Test"_s));
        stack_->back(); // no confirmation
        QTRY_COMPARE(stack_->depth(), 0);
        QVERIFY(!Dialog::current(window_));
    }

    // A start answer that gives no time to count down from is a failed start,
    // never a hand-in; "Try again" starts again.
    void unreadableStartIsAFailedStart_data() {
        QTest::addColumn<Json>("data");
        QTest::newRow("null") << Json();
        QTest::newRow("a text") << Json("start");
        QTest::newRow("a number") << Json(600);
        QTest::newRow("a list") << Json::array({_start(Json::array({_single(1)}))});
        QTest::newRow("no seconds_left") << Json({{"questions", Json::array({_single(1)})}});
        QTest::newRow("1e300") << Json({{"questions", Json::array({_single(1)})}, {"seconds_left", 1e300}});
        QTest::newRow("-5") << Json({{"questions", Json::array({_single(1)})}, {"seconds_left", -5}});
        QTest::newRow("59.9") << Json({{"questions", Json::array({_single(1)})}, {"seconds_left", 59.9}});
        QTest::newRow("2^64") << Json({{"questions", Json::array({_single(1)})},
                                       {"seconds_left", Json::parse("18446744073709551616")}});
    }
    void unreadableStartIsAFailedStart() {
        QFETCH(Json, data);
        server_->once("POST", base + u"/start"_s, 200,
                      "{\"data\": " + QByteArray::fromStdString(data.dump()) + "}");
        server_->on("POST", base + u"/start"_s, 200, dataAnswer(_start(Json::array({_single(1)}), 600)));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack_->push(page_, u"Test"_s);
        QTRY_VERIFY(
            showsText(page_, u"ORLAVI sent an answer this app does not understand. Try again shortly."_s));
        QTest::qWait(1500);
        QCOMPARE(_submits().size(), 0);
        QVERIFY(page_);
        auto* retry = page_->findChild<QPushButton*>(u"retry"_s);
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY(page_->findChild<QWidget*>(u"exam-questions"_s));
        QVERIFY(page_->secondsLeft() >= 598);
    }

    // The largest integer there is counts as far in the future, not as over.
    void hugeTimeLeftIsFarAway() {
        QVERIFY(_open(_start(Json::array({_single(1)}), std::numeric_limits<qint64>::max())));
        QVERIFY(page_->secondsLeft() > 50ll * 365 * 24 * 3600);
        QTest::qWait(1500);
        QCOMPARE(_submits().size(), 0);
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
        // The same choice in three shapes, a number, a text and a list of one; each has to tick
        // option 7 and leave option 8 alone.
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
        // The limit sits on the field itself, so a longer answer cannot be typed in the first
        // place.
        QCOMPARE(_find<QLineEdit>(u"answer-text"_s)->maxLength(), 300);
        QVERIFY2(showsText(page_, u"Your answer (a word or short phrase)"_s), qPrintable(visibleText(page_)));
    }

    // --- saving ---

    void choiceSavedAtOnce() {
        QVERIFY(_open(_start(Json::array({_single(1), _single(2)}))));
        // A choice is complete with one click, so it is sent without the pause that typed text
        // waits for. It goes as the bare option id, 8, and not as a list.
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json(), Json({{"question_id", 1}, {"answer", 8}}));
        QTRY_COMPARE(_status(), u"Saved"_s);
    }

    void multipleSendsSortedLists() {
        QVERIFY(_open(_start(Json::array({_multiple(3)}))));
        _find<QCheckBox>(u"option-9"_s)->click();
        // Waiting for the first save before the second tick keeps the two apart. Each save carries
        // the whole selection: [9], then [4, 9], by id and not by order of ticking.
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
        // Five key presses lead to a single request that holds the whole word.
        QTRY_COMPARE_WITH_TIMEOUT(_saves().size(), 1, 5000);
        JSON_COMPARE(_saves().first().json(), Json({{"question_id", 1}, {"answer", "forty"}}));
        QTRY_COMPARE(_status(), u"Saved"_s);
        QTest::qWait(1200);
        QCOMPARE(_saves().size(), 1); // once per pause
    }

    // "Next" sends the text waiting for its pause and moves on at once, even
    // with a slow service; the save ends in the background and its outcome
    // reaches the question's square and line.
    void nextSendsPendingTextAndMovesOnAtOnce() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text"), _single(2)}), 600, true)));
        server_->on("POST", base + u"/answer"_s,
                    ScriptedServer::Answer::of(200, dataAnswer({{"seconds_left", 600}})).after(2500ms));
        _type(u"forty"_s);
        QElapsedTimer pressed;
        pressed.start();
        _find<QPushButton>(u"next"_s)->click();
        QCOMPARE(page_->index(), 1);
        QVERIFY(pressed.elapsed() < 500);
        QTRY_COMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("forty"));
        QCOMPARE(page_->saver()->status(1), AnswerSaver::Status::saving);
        QTRY_COMPARE_WITH_TIMEOUT(page_->saver()->status(1), AnswerSaver::Status::saved, 5000);
        QTest::qWait(1200); // the pause's own save was cancelled
        QCOMPARE(_saves().size(), 1);
        _find<QPushButton>(u"previous"_s)->click();
        QTRY_COMPARE(_status(), u"Saved"_s);
    }

    // A save already under way when "Next" is pressed is not waited for either.
    void nextDoesNotWaitForASaveUnderWay() {
        QVERIFY(_open(_start(Json::array({_single(1), _single(2)}))));
        server_->on("POST", base + u"/answer"_s,
                    ScriptedServer::Answer::of(200, dataAnswer({{"seconds_left", 600}})).after(4000ms));
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_COMPARE(_saves().size(), 1);
        _find<QPushButton>(u"next"_s)->click();
        QCOMPARE(page_->index(), 1);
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
        QTRY_COMPARE(_saves().size(), 1);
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
        // One line says so while it lasts, not a notice per try.
        QCOMPARE(_banner(), u"Some answers are not saved yet. Trying again…"_s);
        QCOMPARE(noticeTexts(window_), QStringList());
        // The answer stays on the page and counts as answered.
        QVERIFY(_find<QRadioButton>(u"option-7"_s)->isChecked());
        // Sent again by itself: then saved, and the banner goes.
        QTRY_COMPARE_WITH_TIMEOUT(_status(), u"Saved"_s, 5000);
        QCOMPARE(_saves().size(), 2);
        QCOMPARE(_banner(), QString());
        QCOMPARE(noticeTexts(window_), QStringList());
    }

    void failedSavesSentAgainBeforeHandIn() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->once("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _find<QPushButton>(u"hand-in"_s)->click();
        // The dialog mentions no unanswered question although the save failed: what counts is the
        // answer on the page, not whether the service has it.
        QCOMPARE(_answerDialog(u"action"_s),
                 u"Hand in now?\nYou cannot change your answers after handing in.\nCancel\nHand in"_s);
        QTRY_COMPARE(_submits().size(), 1);
        // The refused answer went again, before the submit.
        const auto& all = server_->requests();
        // The four are the start, the refused save, the same save again and the submit, at indexes
        // 0 to 3. The order matters, because a submit ahead of the save would hand in without that
        // answer.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(2).path, base + u"/answer"_s);
        JSON_COMPARE(all.at(2).json(), Json({{"question_id", 1}, {"answer", 8}}));
        JSON_COMPARE(all.at(3).json(), Json({{"auto", false}}));
        QTRY_VERIFY(!page_);
        // The notice of the failed save is still on show, so only the last one is compared.
        QCOMPARE(noticeTexts(window_).last(), u"Handed in."_s);
    }

    void handInWaitsWhileAnswersStayUnsaved() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->on("POST", base + u"/answer"_s, 500, errorAnswer("server", "The service had a problem."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _find<QPushButton>(u"hand-in"_s)->click();
        _answerDialog(u"action"_s);
        // Sent once more at once, refused again: not handed in, and one notice says why, at once.
        QTRY_COMPARE(
            noticeTexts(window_),
            QStringList{
                u"The answer to question 1 is not saved yet. Check your connection and hand in again."_s});
        QVERIFY(!page_->isFinishing());
        QCOMPARE(_saves().size(), 2);
        QCOMPARE(_submits().size(), 0);
        QVERIFY(_find<QPushButton>(u"hand-in"_s)->isEnabled());
    }

    void choiceSavedBeforeAutomaticHandIn() {
        QVERIFY(_open(_start(Json::array({_single(1)}), 2)));
        server_->on("POST", base + u"/answer"_s,
                    ScriptedServer::Answer::of(200, dataAnswer({{"seconds_left", 0}})).after(1500ms));
        bool answeredFirst = false;
        // The state is looked at when the submit arrives, because afterwards it could not be told
        // which came first. By then the saver must be idle and the one save received.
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
        // The code "done" means that the service has ended the attempt. The page then closes with
        // the service's message and tries neither the save nor a hand-in again.
        server_->on("POST", base + u"/answer"_s, 409, errorAnswer("done", "This attempt is over."));
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_VERIFY(!page_);
        QCOMPARE(noticeTexts(window_), QStringList{u"This attempt is over."_s});
        QTest::qWait(1200);
        QCOMPARE(_submits().size(), 0);
    }

    // A refused hand-in leaves the countdown going and the automatic hand-in armed.
    void refusedHandInKeepsTheClockGoing() {
        QVERIFY(_open(_start(Json::array({_single(1, 7)}), 3)));
        server_->once("POST", base + u"/submit"_s, 500, errorAnswer("server", "Could not hand in."));
        _find<QPushButton>(u"hand-in"_s)->click();
        _answerDialog(u"action"_s);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Could not hand in."_s});
        QTRY_VERIFY(!page_->isFinishing());
        QCOMPARE(_find<QPushButton>(u"hand-in"_s)->text(), u"Hand in"_s);
        const QString shown = page_->clockWidget()->text();
        QTRY_VERIFY_WITH_TIMEOUT(page_->clockWidget()->text() != shown, 3000);
        // Time up: handed in by itself.
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 2, 10000);
        JSON_COMPARE(_submits().last().json(), Json({{"auto", true}}));
        QTRY_VERIFY(!page_);
    }

    // The automatic hand-in refused tries again by itself after a pause, with
    // one notice, not one a second.
    void refusedAutomaticHandInTriesAgain() {
        server_->once("POST", base + u"/submit"_s, 503, errorAnswer("busy", "The service is busy."));
        server_->once("POST", base + u"/submit"_s, 503, errorAnswer("busy", "The service is busy."));
        QVERIFY(_open(_start(Json::array({_single(1, 7)}), 0)));
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 5000);
        QTest::qWait(1500);
        QCOMPARE(_submits().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 3, 15000);
        QTRY_VERIFY(!page_);
        QCOMPARE(noticeTexts(window_), QStringList({u"The service is busy."_s,
                                                    u"Time is up. Your answers have been handed in."_s}));
    }

    // When the time runs out with an answer the service would not take, the
    // hand-in goes ahead and says which question did not reach it.
    void automaticHandInNamesWhatDidNotArrive() {
        QVERIFY(_open(_start(Json::array({_single(1), _single(2), _single(3)}), 4, true)));
        server_->on("POST", base + u"/answer"_s, 503, errorAnswer("busy", "The service is busy."));
        _pick(2);
        QTRY_VERIFY(_find<QRadioButton>(u"option-8"_s));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        QTRY_COMPARE_WITH_TIMEOUT(_submits().size(), 1, 10000);
        QTRY_VERIFY(!page_);
        QCOMPARE(
            noticeTexts(window_),
            QStringList{u"Time is up. Your answers have been handed in. The answer to question 2 did not "
                        u"reach ORLAVI."_s});
    }

    // --- leaving ---

    // Escape, Alt+Left and the platform's Back key ask as the back arrow does,
    // from the answer that holds the keyboard.
    void backKeysAsk_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Alt+Left") << QKeySequence(Qt::ALT | Qt::Key_Left);
    }
    void backKeysAsk() {
        QFETCH(QKeySequence, key);
        QVERIFY(_open(_start(Json::array({_text(1, "short_text"), _single(2)}))));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        auto* field = _find<QLineEdit>(u"answer-text"_s);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, u"draft"_s);
        QTest::keySequence(field, key);
        QCOMPARE(_answerDialog(u"action"_s).section(u'\n', 0, 0), u"Leave the test?"_s);
        QTRY_COMPARE(stack_->depth(), 0);
        JSON_COMPARE(_saves().first().json()["answer"], Json("draft"));
    }

    // The mouse's back button asks too.
    void mouseBackAsks() {
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        QTest::mouseClick(_find<QLabel>(u"question-prompt"_s), Qt::BackButton);
        QCOMPARE(_answerDialog(u"cancel"_s).section(u'\n', 0, 0), u"Leave the test?"_s);
        QTest::qWait(100);
        QCOMPARE(stack_->depth(), 1);
    }

    // While an answer reads "Not saved" the question says so and names it;
    // after "Leave" the page closes only once it has been sent.
    void leavingWithUnsavedAnswers() {
        QVERIFY(_open(_start(Json::array({_single(1), _text(2, "short_text")}), 600, true)));
        server_->on("POST", base + u"/answer"_s, ScriptedServer::Answer::dropped());
        _find<QRadioButton>(u"option-7"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        _pick(2);
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        _type(u"librar"_s);
        stack_->back();
        QCOMPARE(
            _answerDialog(u"action"_s),
            u"Leave the test?\nThe answer to question 1 is not saved yet. They are sent before you leave, "
            u"and the timer keeps running.\nCancel\nLeave"_s);
        // Still unreachable: the learner stays, and is told which did not go.
        QTRY_VERIFY_WITH_TIMEOUT(!noticeTexts(window_).isEmpty(), 10000);
        QCOMPARE(
            noticeTexts(window_),
            QStringList{u"The answers to questions 1 and 2 could not be sent, so you are still in the test. "
                        u"They are sent again by themselves; check your connection."_s});
        QCOMPARE(stack_->depth(), 1);
        QVERIFY(page_);
        // The service back: leaving sends both, then closes.
        server_->on("POST", base + u"/answer"_s, 200, dataAnswer({{"seconds_left", 600}}));
        clearNotices(window_);
        stack_->back();
        _answerDialog(u"action"_s);
        QTRY_COMPARE_WITH_TIMEOUT(stack_->depth(), 0, 10000);
        QList<Json> stored;
        for (const auto& save : _saves())
            stored.append(save.json());
        QVERIFY(stored.contains(Json({{"question_id", 1}, {"answer", 7}})));
        bool wholeText = false;
        for (const Json& body : stored)
            wholeText = wholeText || body == Json({{"question_id", 2}, {"answer", "librar"}});
        QVERIFY(wholeText);
    }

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
        // Nobody can be asked here, so the text still waiting has to be sent as part of the page's
        // going away.
        stack_->setRoot(new QWidget); // another root page: the test page goes without asking
        QTRY_VERIFY(!page_);
        // The request may arrive after the page is deleted, so it is looked for in the server's
        // log and waited for.
        QTRY_COMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("my essay"));
    }

    void pendingTextSentBeforeTheWindowCloses() {
        QVERIFY(_open(_start(Json::array({_text(1, "short_text")}))));
        _type(u"last words"_s);
        window_->close();
        QVERIFY(window_->isVisible()); // held open while the answer goes
        QTRY_VERIFY(!window_->isVisible());
        // Not waited for: the window may disappear only after the answer has arrived.
        QCOMPARE(_saves().size(), 1);
        JSON_COMPARE(_saves().first().json()["answer"], Json("last words"));
    }

    // The program's own window: closing it while an answer reads "Not saved"
    // sends it first; while it still cannot go, the learner is asked, "Keep
    // trying" being the safe choice, and a second close asks the same.
    void closingTheRealWindowKeepsUnsavedAnswers() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"orlavi.ini"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        auto* stack = new PageStack;
        stack->setRoot(new QWidget);
        window.setCentralWidget(stack);
        window.show();
        server_->on("POST", base + u"/start"_s, 200,
                    dataAnswer(_start(Json::array({_single(1), _single(2)}))));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack->push(page_, u"Test"_s);
        QTRY_VERIFY(page_->findChild<QWidget*>(u"exam-questions"_s));
        server_->on("POST", base + u"/answer"_s, ScriptedServer::Answer::dropped());
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);

        window.close();
        QVERIFY(window.isVisible());
        QCOMPARE(_banner(), u"Saving your answers… The window closes once they have reached ORLAVI."_s);
        const auto question = [&] {
            Dialog* dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = Dialog::current(&window)) != nullptr; }, 10000))
                return QString();
            return visibleTexts(dialog->card()).join(u"\n"_s);
        };
        QCOMPARE(question(),
                 u"Close without your answers?\n1 answer has not reached ORLAVI. If you close now, "
                 u"it will be lost.\nClose anyway\nKeep trying"_s);
        // The safe choice holds the keyboard: Enter keeps trying.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!Dialog::current(&window));
        QVERIFY(window.isVisible());
        window.close(); // once more while it waits: the same question
        QCOMPARE(question().section(u'\n', 0, 0), u"Close without your answers?"_s);
        Dialog::current(&window)->findChild<QPushButton*>(u"keep-trying"_s)->click();
        QTRY_VERIFY(!Dialog::current(&window));
        QVERIFY(window.isVisible());
        // The service is back: the answer goes by itself, and the window closes.
        server_->on("POST", base + u"/answer"_s, 200, dataAnswer({{"seconds_left", 600}}));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 15000);
        JSON_COMPARE(_saves().last().json(), Json({{"question_id", 1}, {"answer", 8}}));
    }

    void closingAnywayLosesOnlyWhatTheLearnerChose() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"orlavi.ini"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        auto* stack = new PageStack;
        stack->setRoot(new QWidget);
        window.setCentralWidget(stack);
        window.show();
        server_->on("POST", base + u"/start"_s, 200, dataAnswer(_start(Json::array({_single(1)}))));
        page_ = new TakeExamPage(session_, u"north-high"_s,
                                 Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        stack->push(page_, u"Test"_s);
        QTRY_VERIFY(page_->findChild<QWidget*>(u"exam-questions"_s));
        server_->on("POST", base + u"/answer"_s, ScriptedServer::Answer::dropped());
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_COMPARE(_status(), u"Not saved"_s);
        window.close();
        Dialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = Dialog::current(&window)) != nullptr, 10000);
        dialog->findChild<QPushButton*>(u"close-anyway"_s)->click();
        QTRY_VERIFY(!window.isVisible());
    }

    // --- whose answers ---

    // After a 401 the answer is not sent again by anyone: not without a token,
    // and in a child's profile not with the parent's token that comes back.
    // Kept for the run, it goes first when the same learner carries on.
    void expiredSignInSendsNothingAndKeepsTheAnswer_data() {
        QTest::addColumn<bool>("childProfile");
        QTest::newRow("signed out") << false;
        QTest::newRow("a child's profile: the parent comes back") << true;
    }
    void expiredSignInSendsNothingAndKeepsTheAnswer() {
        QFETCH(bool, childProfile);
        const Record learner(Json{{"id", 21}, {"name", "Tunde"}, {"acting_child_profile", childProfile}});
        TestWait::done(session_->adopt(u"learner-1"_s, learner));
        if (childProfile)
            TestWait::done(session_->store().write(u"parent_token"_s, u"parent"_s));
        server_->on("GET", u"/api/v1/me"_s, 200, dataAnswer({{"id", 3}, {"name", "Parent"}}));
        QVERIFY(_open(_start(Json::array({_single(1), _text(2, "short_text")}), 600, true)));
        server_->on("POST", base + u"/answer"_s, 401, errorAnswer("unauthenticated", "Please sign in."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_VERIFY(page_->saver()->isExpired());
        QTRY_COMPARE(session_->api().token(), childProfile ? std::optional(u"parent"_s) : std::nullopt);
        _pick(2);
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        _type(u"typed after"_s);
        delete page_; // the shell goes with the sign-in
        QTest::qWait(2500);
        const auto saves = _saves();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().header("Authorization"), QByteArray("Bearer learner-1"));

        // The same learner signs in again and carries on.
        server_->clearRequests();
        server_->on("POST", base + u"/answer"_s, 200, dataAnswer({{"seconds_left", 500}}));
        TestWait::done(session_->adopt(u"learner-2"_s, learner));
        QVERIFY(_open(_start(Json::array({_single(1), _text(2, "short_text")}), 600, true)));
        const auto& all = server_->requests();
        QCOMPARE(all.size(), 3);
        JSON_COMPARE(all.at(0).json(), Json({{"question_id", 1}, {"answer", 8}}));
        JSON_COMPARE(all.at(1).json(), Json({{"question_id", 2}, {"answer", "typed after"}}));
        QCOMPARE(all.at(2).path, base + u"/start"_s);
        for (const auto& request : all)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer learner-2"));
        // The service's answers, which do not hold them yet, do not hide them.
        QVERIFY(_find<QRadioButton>(u"option-8"_s)->isChecked());
        QCOMPARE(_status(), u"Saved"_s);
    }

    // Someone else signing in on this computer gets none of them.
    void anotherLearnerGetsNoneOfThem() {
        TestWait::done(session_->adopt(u"learner-1"_s, Record(Json{{"id", 21}})));
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        server_->on("POST", base + u"/answer"_s, 401, errorAnswer("unauthenticated", "Please sign in."));
        _find<QRadioButton>(u"option-8"_s)->click();
        QTRY_VERIFY(page_->saver()->isExpired());
        delete page_;
        server_->clearRequests();
        TestWait::done(session_->adopt(u"other"_s, Record(Json{{"id", 22}})));
        QVERIFY(_open(_start(Json::array({_single(1)}))));
        QCOMPARE(server_->requests().size(), 1); // the start alone
        QCOMPARE(server_->last().header("Authorization"), QByteArray("Bearer other"));
        QVERIFY(!_find<QRadioButton>(u"option-8"_s)->isChecked());
    }

    // --- end to end ---

    // In the signed-in shell, every way off a running test asks the same
    // question first: Escape, Alt+Left, the sidebar, Ctrl+1, the top bar's
    // alerts, account, refresh and sign-out. Leaving by the sidebar sends the
    // text typed a moment before, and the service holds it.
    void everyWayOutOfTheShellAsksFirst() {
        ExamDemo demo;
        QVERIFY2(!demo.site().isEmpty(), "orlavi-demo did not start");
        delete window_;
        window_ = new QWidget;
        window_->resize(1280, 820);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* session = new Session(new Api(new QNetworkAccessManager, demo.site(), 20s), window_);
        TestWait::done(session->restore());
        TestWait::done(session->signIn(u"ada@orlavi.test"_s, u"learner-2025"_s));
        layout->addWidget(new OrlaviApp(session, window_));
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QTRY_VERIFY_WITH_TIMEOUT(window_->findChild<Shell*>(), 20000);
        auto* shell = window_->findChild<Shell*>();
        shell->state()->go(u"exams"_s);
        const auto openTest = [&](const QString& title, bool confirmStart) {
            RowWidget* row = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        for (auto* r : window_->findChildren<RowWidget*>(u"exam-row"_s))
                            if (r->isVisible() && r->row().title == title)
                                row = r;
                        return row != nullptr;
                    },
                    20000))
                return false;
            emit row->clicked();
            QPushButton* start = nullptr;
            if (!QTest::qWaitFor([&] { return (start = window_->findChild<QPushButton*>(u"start-exam"_s)); },
                                 20000))
                return false;
            start->click();
            if (confirmStart)
                _answerDialog(u"action"_s);
            return QTest::qWaitFor(
                [&] {
                    page_ = window_->findChild<TakeExamPage*>();
                    return page_ && page_->findChild<QWidget*>(u"exam-questions"_s);
                },
                20000);
        };
        QVERIFY(openTest(u"Fractions and decimals check"_s, true));
        QTest::qWait(300);

        const auto asks = [&](const QString& how, const std::function<void()>& leave) {
            leave();
            const QString asked = _answerDialog(u"cancel"_s);
            QVERIFY2(asked.startsWith(u"Leave the test?"_s), qPrintable(how + u": "_s + asked));
            QTest::qWait(150);
            QVERIFY2(page_ && page_->isVisible(), qPrintable(how));
            QCOMPARE(shell->state()->page(), u"exams"_s);
        };
        const auto key = [&](QKeyCombination combination) {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
            QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
        };
        const auto press = [&](const QString& name) {
            auto* button = window_->findChild<QAbstractButton*>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            button->click();
        };
        asks(u"Escape"_s, [&] { key(Qt::Key_Escape); });
        asks(u"Alt+Left"_s, [&] { key(Qt::ALT | Qt::Key_Left); });
        asks(u"the sidebar"_s, [&] { press(u"nav:home"_s); });
        asks(u"Ctrl+1"_s, [&] { key(Qt::CTRL | Qt::Key_1); });
        asks(u"alerts"_s, [&] { press(u"alerts"_s); });
        asks(u"the account chip"_s, [&] { press(u"account-chip"_s); });
        asks(u"refresh"_s, [&] { press(u"refresh"_s); });
        asks(u"sign out"_s, [&] { press(u"sign-out"_s); });

        // Typed, then straight to the sidebar: asked, and sent before leaving.
        _pick(4);
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        _type(u"0.2"_s);
        press(u"nav:home"_s);
        _answerDialog(u"action"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shell->state()->page(), u"home"_s, 20000);
        QTRY_VERIFY(!window_->findChild<TakeExamPage*>());

        // Carrying on shows what the service holds.
        shell->state()->go(u"exams"_s);
        QVERIFY(openTest(u"Fractions and decimals check"_s, false));
        _pick(4);
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        QCOMPARE(_find<QLineEdit>(u"answer-text"_s)->text(), u"0.2"_s);
    }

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
        bool refusedOnTheWay = false;
        connect(page_->saver(), &AnswerSaver::statusChanged, this, [&](qint64 id) {
            if (page_ && page_->saver()->status(id) == AnswerSaver::Status::notSaved)
                refusedOnTheWay = true;
        });

        // 1: a short answer, saved after its pause.
        _type(u"library"_s);
        QTRY_VERIFY_WITH_TIMEOUT(_status() != u"Saving..."_s, 20000);
        // 2: a choice, given again until the service's clock, moved on to a few
        // seconds before the end, comes back with a save.
        _pick(2);
        QTRY_VERIFY(_radio(page_, u"Receive"_s));
        QVERIFY(demo.shiftClock(15 * 60 - 8));
        for (int n = 0; n < 6 && page_->secondsLeft() > 60; ++n) {
            _radio(page_, u"Receive"_s)->click();
            QTRY_VERIFY_WITH_TIMEOUT(_status() != u"Saving..."_s, 20000);
        }
        QVERIFY(page_->secondsLeft() <= 10);
        // 3: typed in the last seconds; the hand-in comes before or during its pause.
        _pick(3);
        QTRY_VERIFY(_find<QLineEdit>(u"answer-text"_s));
        _type(u"children"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page_, 30000);
        QVERIFY2(noticeTexts(window_).contains(u"Time is up. Your answers have been handed in."_s),
                 qPrintable(noticeTexts(window_).join(u" | "_s)));
        QVERIFY2(refusedOnTheWay, "no answer was refused on the way");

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
