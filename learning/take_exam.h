#pragma once
// Sitting a timed test: the service starts or resumes the attempt and owns its
// clock; the page shows one question at a time, counts down, saves every answer
// as it changes (text after a pause in typing) and hands the attempt in when the
// learner asks or by itself when the time runs out.
//
// Opened on top of the exam page, which reloads when it closes:
//
//   co_await PageStack::of(this)->push(new TakeExamPage(session, slug, exam), u"Test"_s);
//
// No answer given on the page is dropped without telling the learner: every
// answer goes through an AnswerSaver (records/exams.h), which sends it with the
// learner's own sign-in, sends refused ones again by itself, and outlives the
// page until what it holds has been sent. Every way off the page (its back
// action, the shell's sidebar and top bar, closing the window) sends what is
// unsent first and says what could not be sent.

#include "learning/exam_parts.h"
#include "records/exams.h"
#include "ui/page_stack.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class Session;

// The countdown chip of the title bar: a timer icon and the time left, red in
// the last two minutes. Repaints only when its text or colour changes.
class ExamClock : public QWidget {
    Q_OBJECT
public:
    explicit ExamClock(QWidget* parent = nullptr);
    void setSecondsLeft(qint64 seconds);
    QString text() const;
    bool isRed() const { return red_; }
    ExamParts::ClockFigures* figures() const { return figures_; }

private:
    QLabel* icon_;
    ExamParts::ClockFigures* figures_;
    bool red_ = false;
    qint64 shownSeconds_ = 0;
};

class TakeExamPage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    TakeExamPage(Session* session, QString slug, Exam exam, QWidget* parent = nullptr);
    ~TakeExamPage() override;

    // Asks before leaving while the questions are shown; sends what is unsent
    // first, and stays when some of it could not be sent.
    QCoro::Task<bool> confirmBack() override;

    int index() const { return index_; }
    qint64 secondsLeft() const { return _left(); }
    bool isFinishing() const { return finishing_; }
    AnswerSaver* saver() const { return saver_; }
    ExamClock* clockWidget() const { return clock_; }
    ExamParts::QuestionGrid* questionGrid() const { return grid_; }

signals:
    // 5 minutes and 1 minute before the end (once each): the banner on the page
    // says so, and a desktop notification may follow when the window is not active.
    void timeRunningOut(int minutesLeft);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _start();
    // The moment on examClockMs() `seconds` from now; far off stays far off.
    static qint64 _endsAt(qint64 seconds);
    void _showState(QWidget* content);
    void _buildQuestions();
    void _showQuestion();
    void _pick(int row);
    QWidget* _answerFor(const ExamQuestion& question);
    static void _nameChoices(QWidget* card, const ExamQuestion& question);
    ExamParts::QuestionMark _markOf(int row) const;
    void _sync();
    void _syncBanner();
    void _showBanners();
    void _tick();
    void _warnIfDue(qint64 left, bool announce);
    void _next();
    QCoro::Task<> _finish(bool autoHandIn = false);
    QCoro::Task<bool> _sendBeforeLeaving();
    QCoro::Task<> _closeWindowAfterSaving();
    QCoro::Task<> _askBeforeClosing();
    void _closeWindowNow();
    void _done(const QString& message);
    void _close();
    void _dismissConfirmation();
    bool _has(qint64 id) const;
    qint64 _left() const;
    bool _free() const { return free_; }
    // The questions' positions, counted from 1, in the order shown.
    QList<int> _positions(const QList<qint64>& ids) const;

    Session* session_;
    QString slug_;
    Exam exam_;
    std::optional<QString> bearer_; // the sign-in this attempt is taken with
    QPointer<AnswerSaver> saver_;

    bool started_ = false; // _start has run
    bool loaded_ = false;  // the start answer is on show
    std::optional<QString> error_;
    QList<ExamQuestion> questions_;
    QHash<qint64, int> positionOf_; // a question's place in questions_ (its first, for a repeated id)
    bool free_ = false;
    int index_ = 0;
    qint64 endsAtMs_ = 0; // on examClockMs()
    QTimer ticker_;
    QTimer autoRetry_; // the pause before the automatic hand-in tries again
    int autoRetryMs_ = AnswerSaver::firstRetryMs;
    bool autoRefused_ = false; // the automatic hand-in was refused once: its notice was shown
    int warnedAt_ = 0;         // the last time warning given, in minutes left (0: none yet)
    bool finishing_ = false;
    bool over_ = false;         // _done has run
    bool closing_ = false;      // closing without asking
    bool confirming_ = false;   // one of this page's confirmations is open
    bool leaving_ = false;      // "Leave" was chosen: what is unsent goes first
    bool closePending_ = false; // closing the window waits for the answers
    bool askingToClose_ = false;
    bool closeAnyway_ = false; // the learner chose to close without them
    QPointer<QWidget> window_;

    QWidget* bannerHolder_ = nullptr;
    QVBoxLayout* banners_ = nullptr;
    ExamParts::Banner* saveBanner_ = nullptr;
    ExamParts::Banner* timeBanner_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<ExamClock> clock_;
    ExamParts::QuestionGrid* grid_ = nullptr;
    QVBoxLayout* questionHost_ = nullptr;
    QWidget* questionBody_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* handIn_ = nullptr;
    QPushButton* handInNow_ = nullptr;
    QPushButton* next_ = nullptr;
    QWidget* answerControl_ = nullptr;
};
