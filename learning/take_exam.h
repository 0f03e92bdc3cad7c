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
// No answer given on the page is dropped: every answer goes through an
// AnswerSaver (records/exams.h), which sends one save at a time per question,
// keeps failed ones to send again, and outlives the page until what it still
// holds has been sent.

#include "records/exams.h"
#include "ui/page_stack.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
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

private:
    QLabel* icon_;
    QLabel* figures_;
    bool red_ = false;
};

class TakeExamPage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    TakeExamPage(Session* session, QString slug, Exam exam, QWidget* parent = nullptr);
    ~TakeExamPage() override;

    // Asks before leaving while the questions are shown; sends what is pending first.
    QCoro::Task<bool> confirmBack() override;

    int index() const { return index_; }
    qint64 secondsLeft() const { return _left(); }
    bool isFinishing() const { return finishing_; }
    AnswerSaver* saver() const { return saver_; }
    ExamClock* clockWidget() const { return clock_; }

signals:
    // The countdown has just reached 5 minutes left, then 1 minute.
    void timeRunningOut(int minutesLeft);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _start();
    void _showState(QWidget* content);
    void _showQuestion();
    QWidget* _answerFor(const ExamQuestion& question);
    QWidget* _panel();
    void _sync();
    void _tick();
    QCoro::Task<> _next();
    QCoro::Task<> _finish(bool autoHandIn = false);
    QCoro::Task<> _closeWindowAfterSaving();
    void _done(const QString& message);
    void _close();
    void _dismissConfirmation();
    bool _has(qint64 id) const;
    qint64 _left() const;
    bool _free() const { return free_; }

    Session* session_;
    QString slug_;
    Exam exam_;
    QPointer<AnswerSaver> saver_;

    bool started_ = false; // _start has run
    bool loaded_ = false;  // the start answer is on show
    std::optional<QString> error_;
    QList<ExamQuestion> questions_;
    bool free_ = false;
    int index_ = 0;
    QElapsedTimer monotonic_; // endsAt on a clock that changing the computer's time does not move
    qint64 endsAtMs_ = 0;
    qint64 lastLeft_ = 0; // at the tick before, to see a warning's moment pass
    QTimer ticker_;
    bool finishing_ = false;
    bool over_ = false;       // _done has run
    bool closing_ = false;    // closing without asking
    bool moving_ = false;     // "Next" is sending what is pending
    bool confirming_ = false; // one of this page's confirmations is open
    bool windowCloseDelayed_ = false;
    QPointer<QWidget> window_;

    QWidget* content_ = nullptr;
    QPointer<ExamClock> clock_;
    QWidget* questionArea_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* handIn_ = nullptr;
    QPushButton* handInNow_ = nullptr;
    QPushButton* next_ = nullptr;
    QWidget* answerControl_ = nullptr;
    QList<QPushButton*> panelButtons_;
};
