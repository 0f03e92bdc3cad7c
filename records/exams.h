#pragma once
// Tests and exams: the list, one exam, an attempt (its start, the answers
// saved as they are given, the hand-in) and the marked review; the queue that
// saves an attempt's answers, and the text and colour threshold of its clock.
//
//   const ExamList exams = co_await fetchExams(api, slug);
//   const AttemptStart start = co_await startAttempt(api, slug, exam.id);
//   auto* saver = new AnswerSaver(api, slug, exam.id);   saver->save(questionId, ExamAnswer::option(7));
//   co_await submitAttempt(api, slug, exam.id, false);
//
// Values the service sends "as they are" (marks, scores, percents) are kept in
// their text form: 3 reads "3" and 3.0 reads "3.0".

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class Api;
class QTimer;
class Record;

// The learner's result of an exam.
struct ExamResult {
    std::optional<QString> percent; // present and not null: the result is released
    QString score;                  // as sent, "" when absent or null
    QString maxScore;               // "max_score", as sent
    std::optional<QString> waiting; // the text form, while the result is not released
    bool answersAvailable = false;  // "answers_available": only the boolean true
    qint64 attemptId = 0;           // "attempt_id": whose marked answers are shown

    static ExamResult read(const Record& record);
};

// An exam or test, in the list and on its page.
struct Exam {
    qint64 id = 0;
    QString title;
    QString kind;      // "exam", or any other word for a test
    QString className; // "class"
    QString subject;
    qint64 durationMinutes = 0;      // "duration_minutes"
    std::optional<QString> opensAt;  // "opens_at"
    std::optional<QString> closesAt; // "closes_at"
    bool windowOpen = false;         // "window_open"
    bool inProgress = false;         // "in_progress"
    qint64 attemptsUsed = 0;         // "attempts_used"
    qint64 maxAttempts = 0;          // "max_attempts"
    std::optional<qint64> passMark;  // "pass_mark", when present and not null
    bool freeNavigation = false;     // "free_navigation"
    QString instructions;
    std::optional<ExamResult> result; // a map, or none

    static Exam read(const Record& record);
};
using ExamList = QList<Exam>;

// The answer to one question of an attempt: as the service stored it (any
// value) or as the learner gives it (an option, a set of options, a text).
class ExamAnswer {
public:
    ExamAnswer(); // none
    static ExamAnswer option(qint64 id);
    static ExamAnswer options(const std::set<qint64>& ids); // sent as a list, ascending
    static ExamAnswer text(const QString& text);

    bool isNone() const;
    // False for none, an empty list and a text of blanks; true for anything
    // else, an option id of 0 included.
    bool isAnswered() const;
    // The ticked options of a multiple choice: the items of a list, each an
    // integer or its text; none for anything but a list.
    std::set<qint64> ticked() const;
    // The option of a single choice: the value, or a list's first item, as an
    // integer or the integer its text form reads; none when it reads as none.
    std::optional<qint64> chosen() const;
    // The text of a written answer; "" when the answer is not a text.
    QString written() const;

    // The same value (3 and 3.0 alike, as the service would take them).
    bool operator==(const ExamAnswer& other) const;

private:
    friend class ExamAnswerJson;
    struct Value;
    explicit ExamAnswer(std::shared_ptr<const Value> value);
    std::shared_ptr<const Value> value_; // null for none
};

struct ExamOption {
    qint64 id = 0; // an integer, or its text; else 0
    QString label; // the text form, "" when absent or null

    static ExamOption read(const Record& record);
};

// One question of an attempt.
struct ExamQuestion {
    qint64 id = 0; // an integer, or its text; else 0
    QString type;  // "single", "multiple", "true_false", "short_text", "essay"
    QString prompt;
    QString marks;             // the text form of the value ("null" when none was sent)
    bool oneMark = false;      // the marks are the number 1
    QList<ExamOption> options; // a value that is not a list fails the reading
    ExamAnswer stored;         // "answer": what the service holds; none when absent or null

    static ExamQuestion read(const Record& record);
};

// The answer to starting or resuming an attempt.
struct AttemptStart {
    QList<ExamQuestion> questions; // a value that is not a list fails the reading
    // "seconds_left", by the service's clock: a whole number from 0 on (a text
    // of one too), at most examFarFuture; none for anything else (absent, a
    // fraction, a negative number, beyond any integer), which is no answer to
    // count down from.
    std::optional<qint64> secondsLeft;
    bool freeNavigation = false; // only the boolean true

    static AttemptStart read(const Record& record);
};

// Seconds left beyond this count as "far in the future" (about a hundred years):
// the countdown never overflows, whatever number is sent.
inline constexpr qint64 examFarFuture = 100ll * 366 * 24 * 3600;
// "seconds_left" read as AttemptStart reads it.
std::optional<qint64> examSecondsLeft(const Record& record);

struct ReviewOption {
    qint64 id = 0;
    QString label;
    bool correct = false; // only the boolean true

    static ReviewOption read(const Record& record);
};

// One marked question of the review.
struct ReviewQuestion {
    QString prompt;
    QString marks;                       // as sent
    std::optional<QString> marksAwarded; // "marks_awarded", as sent, when present and not null
    std::optional<bool> correct;         // the verdict, only when a boolean
    QSet<qint64> chosen;                 // "your_answer" when it is a list: the chosen options
    std::optional<QString> written;      // "your_answer" when it is a text
    QList<ReviewOption> options;         // a value that is not a list fails the reading
    QStringList accepted;                // "accepted_answers" when a list, each item's text form
    QString feedback;
    QString explanation;

    static ReviewQuestion read(const Record& record);
};

// The marked answers of one attempt.
struct ExamReview {
    QString score;                   // as sent
    QString maxScore;                // "max_score", as sent
    QString percent;                 // as sent
    QList<ReviewQuestion> questions; // a value that is not a list fails the reading

    static ExamReview read(const Record& record);
};

QCoro::Task<ExamList> fetchExams(Api* api, QString slug);
QCoro::Task<Exam> fetchExam(Api* api, QString slug, qint64 id);

// The sign-in that `api` sends with now: an attempt is taken with it from start to end.
std::optional<QString> bearerOf(const Api* api);

// The calls of an attempt go with `bearer`, the sign-in the attempt is taken
// with, whatever the Api's token is by the time they are sent.
//
// Starts or resumes the attempt. An answer that is not an object, or gives no
// readable seconds left, fails as "bad_response": nothing is counted down from
// a number the service did not send.
QCoro::Task<AttemptStart> startAttempt(Api* api, std::optional<QString> bearer, QString slug, qint64 examId);
// Stores one answer; gives the service's seconds left, none when it sent none
// that can be read.
QCoro::Task<std::optional<qint64>> saveAnswer(Api* api, std::optional<QString> bearer, QString slug,
                                              qint64 examId, qint64 questionId, ExamAnswer answer);
// `autoHandIn`: the time ran out, rather than the learner asking.
QCoro::Task<> submitAttempt(Api* api, std::optional<QString> bearer, QString slug, qint64 examId,
                            bool autoHandIn);
QCoro::Task<ExamReview> fetchExamReview(Api* api, QString slug, qint64 examId, qint64 attemptId);

// "30 minutes", "1 minute": the time an attempt is given.
QString examMinutes(qint64 minutes);

// The attempt's clock: h:mm:ss from one hour on, else mm:ss ("1:02:05",
// "59:59", "01:01", "00:00"); red below two minutes.
QString examClockText(qint64 seconds);
inline constexpr qint64 examClockRedBelow = 120; // seconds
inline bool examClockIsRed(qint64 seconds) {
    return seconds < examClockRedBelow;
}

// The attempt's countdown runs on this clock, in milliseconds: it goes on while
// the computer sleeps, and changing the computer's time does not move it.
qint64 examClockMs();
// For tests: another source of examClockMs(); an empty function restores the real one.
void setExamClockSource(std::function<qint64()> source);

// The answers of one attempt and their saves.
//
// No answer given is dropped: one save at a time per question (the last value
// given always arrives last); a refused save is sent again by itself, after 2
// seconds and then after growing pauses of at most 30, until the service takes
// it or the attempt is over. Every save goes with the sign-in the saver was made
// for, and never without one: after a 401 it sends nothing more and keeps what
// it holds for the rest of the run, for the same learner carrying on the same
// attempt (forAttempt). A saver whose page has gone sends what it still holds
// and then deletes itself.
class AnswerSaver : public QObject {
    Q_OBJECT
public:
    enum class Status {
        none,     // nothing given, or nothing to say
        saving,   // a save is waiting for its pause in typing or under way
        saved,    // the service has accepted the answer as it is now
        notSaved, // the last save of this answer failed; it is sent again by itself
    };
    static constexpr int textPauseMs = 900;
    static constexpr int firstRetryMs = 2000;
    static constexpr int longestRetryMs = 30000;

    // The saver of `learner`'s answers to exam `examId` of school `slug`: the
    // one this run still holds for them (answers left unsent, as by a sign-in
    // that expired), which from now on sends with `bearer`; else a new one. It
    // belongs to `api` (goes with it).
    static AnswerSaver* forAttempt(Api* api, QString learner, QString slug, qint64 examId,
                                   std::optional<QString> bearer);

    // An answer the service already holds (a resumed attempt). An answer given
    // on this page that has not reached the service yet stays as it is.
    void restore(qint64 id, ExamAnswer stored);
    // Records the answer and sends it now.
    void save(qint64 id, ExamAnswer answer);
    // Records a text answer and sends it after textPauseMs without further typing.
    void saveLater(qint64 id, QString text);
    // Sends now the text answers still waiting for their pause, and returns:
    // their saves go on by themselves.
    void sendWaiting();
    // Sends now what waits for its pause and every answer whose save failed,
    // then waits until no save is under way.
    QCoro::Task<> flush();
    // The attempt is over: nothing more is sent.
    void stop();
    // The page has gone: what is still unsent is sent, and the saver deletes
    // itself once nothing is left to send (or keeps it for the learner's
    // return when its sign-in has expired).
    void release();

    ExamAnswer answer(qint64 id) const; // none when none was given
    Status status(qint64 id) const;
    bool isBusy() const;    // a save is under way
    bool hasUnsent() const; // an answer the service does not hold yet: waiting, queued, under way or failed
    bool hasFailed() const; // some answer's last save failed
    // The questions whose answer the service does not hold yet, and those whose last save failed.
    QList<qint64> unsent() const;
    QList<qint64> failedIds() const;
    bool isStopped() const { return stopped_; }
    // The sign-in's token was refused (401): nothing is sent until forAttempt gives a new one.
    bool isExpired() const { return expired_; }

signals:
    void statusChanged(qint64 id);
    void accepted(qint64 secondsLeft); // the service's time left after a save, when it sent one
    void over(const QString& message); // the service answered "done": the attempt is over
    void settled();                    // no save is under way any more

private:
    AnswerSaver(Api* api, QString learner, QString slug, qint64 examId, std::optional<QString> bearer);

    struct Slot {
        ExamAnswer answer;
        std::optional<ExamAnswer> accepted; // what the service holds, as far as the page knows
        bool sending = false;
        bool queued = false; // the answer is to be sent (again) after the save under way
        bool failed = false;
        int retryMs = firstRetryMs; // the pause before the next try after a failure
        QTimer* pause = nullptr;
        QTimer* retry = nullptr;
    };
    Slot& _slot(qint64 id);
    QCoro::Task<> _send(qint64 id);
    void _failed(qint64 id);
    void _ended();
    void _leave();
    bool _maySend() const;

    QPointer<Api> api_;
    QString learner_;
    QString slug_;
    qint64 examId_;
    std::optional<QString> bearer_;
    std::map<qint64, Slot> slots_;
    QList<qint64> pauseOrder_; // ids in the order their first pause began
    bool stopped_ = false;
    bool released_ = false;
    bool expired_ = false;
    bool leaving_ = false; // deleted once control returns to the event loop
};
