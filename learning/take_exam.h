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
// AnswerSaver, which sends one save at a time per question (the last value
// given always arrives last), keeps failed ones to send again, and outlives the
// page until what it still holds has been sent.

#include "api/json.h"
#include "ui/page_stack.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>

class Api;
class QLabel;
class QPushButton;
class Session;

// The answers of one attempt and their saves to POST {base}/answer.
class AnswerSaver : public QObject {
    Q_OBJECT
public:
    enum class Status {
        none,     // nothing given, or nothing to say
        saving,   // a save is waiting for its pause in typing or under way
        saved,    // the service has accepted the answer as it is now
        notSaved, // the last save of this answer failed; it is sent again on the next flush
    };
    static constexpr int textPauseMs = 900;
    static constexpr int flushTries = 3; // sends of a refused answer in one flush

    // Belongs to `api` (goes with it); `base` is the attempt's path.
    AnswerSaver(Api* api, QString base);

    // An answer the service already holds (a resumed attempt).
    void restore(qint64 id, Json stored);
    // Records the answer and sends it now.
    void save(qint64 id, Json answer);
    // Records a text answer and sends it after textPauseMs without further typing.
    void saveLater(qint64 id, QString text);
    // Sends the text answers still waiting for their pause (in the order their
    // first pause began) and the answers whose save failed, one after another,
    // then waits until no save is under way; answers refused again are tried
    // up to flushTries times in all.
    QCoro::Task<> flush();
    // The attempt is over: nothing more is sent.
    void stop();
    // The page has gone: whatever is still unsent is sent now, and the saver
    // deletes itself once nothing is under way.
    void release();

    Json answer(qint64 id) const; // null when none was given
    Status status(qint64 id) const;
    bool isBusy() const;    // a save is under way
    bool hasUnsent() const; // a pause, a queued save or a save under way
    bool hasFailed() const; // some answer's last save failed

signals:
    void statusChanged(qint64 id);
    void accepted(qint64 secondsLeft); // the service's time left after a save
    void failed(const QString& message);
    void over(const QString& message); // the service answered "done": the attempt is over
    void settled();                    // no save is under way any more

private:
    struct Slot {
        Json answer;
        std::optional<Json> accepted; // what the service holds, as far as the page knows
        bool sending = false;
        bool queued = false; // the answer is to be sent (again) after the save under way
        bool failed = false;
        QTimer* pause = nullptr;
    };
    Slot& _slot(qint64 id);
    QCoro::Task<> _send(qint64 id);
    void _ended();

    QPointer<Api> api_;
    QString base_;
    std::map<qint64, Slot> slots_;
    QList<qint64> pauseOrder_; // ids in the order their first pause began
    bool stopped_ = false;
    bool released_ = false;
};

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
    TakeExamPage(Session* session, QString slug, Record exam, QWidget* parent = nullptr);
    ~TakeExamPage() override;

    // Asks before leaving while the questions are shown; sends what is pending first.
    QCoro::Task<bool> confirmBack() override;

    // h:mm:ss from one hour on, else mm:ss ("1:02:05", "59:59", "01:01", "00:00").
    static QString clockText(qint64 seconds);
    static constexpr qint64 redBelow = 120; // seconds

    int index() const { return index_; }
    qint64 secondsLeft() const { return _left(); }
    bool isFinishing() const { return finishing_; }
    AnswerSaver* saver() const { return saver_; }
    ExamClock* clockWidget() const { return clock_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Option {
        qint64 id;
        QString label;
    };
    struct Question {
        qint64 id;
        QString type;
        QString prompt;
        Json marks;
        QList<Option> options;
    };

    QCoro::Task<> _start();
    void _showState(QWidget* content);
    void _showQuestion();
    QWidget* _answerFor(const Question& question);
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
    QString _base() const;

    Session* session_;
    QString slug_;
    Record exam_;
    QPointer<AnswerSaver> saver_;

    bool started_ = false; // _start has run
    bool loaded_ = false;  // the start answer is on show
    std::optional<QString> error_;
    QList<Question> questions_;
    bool free_ = false;
    int index_ = 0;
    QElapsedTimer monotonic_; // endsAt on a clock that changing the computer's time does not move
    qint64 endsAtMs_ = 0;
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
