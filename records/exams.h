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
    qint64 secondsLeft = 0;        // "seconds_left", by the service's clock
    bool freeNavigation = false;   // only the boolean true

    static AttemptStart read(const Record& record);
};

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
QCoro::Task<AttemptStart> startAttempt(Api* api, QString slug, qint64 examId);
// Stores one answer; gives the service's seconds left (0 when it says none).
QCoro::Task<qint64> saveAnswer(Api* api, QString slug, qint64 examId, qint64 questionId, ExamAnswer answer);
// `autoHandIn`: the time ran out, rather than the learner asking.
QCoro::Task<> submitAttempt(Api* api, QString slug, qint64 examId, bool autoHandIn);
QCoro::Task<ExamReview> fetchExamReview(Api* api, QString slug, qint64 examId, qint64 attemptId);

// The attempt's clock: h:mm:ss from one hour on, else mm:ss ("1:02:05",
// "59:59", "01:01", "00:00"); red below two minutes.
QString examClockText(qint64 seconds);
inline constexpr qint64 examClockRedBelow = 120; // seconds
inline bool examClockIsRed(qint64 seconds) {
    return seconds < examClockRedBelow;
}

// The answers of one attempt and their saves.
//
// No answer given is dropped: one save at a time per question (the last value
// given always arrives last), failed ones kept to send again, and the saver
// outlives the page until what it still holds has been sent.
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

    // Belongs to `api` (goes with it); saves the answers of exam `examId`.
    AnswerSaver(Api* api, QString slug, qint64 examId);

    // An answer the service already holds (a resumed attempt).
    void restore(qint64 id, ExamAnswer stored);
    // Records the answer and sends it now.
    void save(qint64 id, ExamAnswer answer);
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

    ExamAnswer answer(qint64 id) const; // none when none was given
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
        ExamAnswer answer;
        std::optional<ExamAnswer> accepted; // what the service holds, as far as the page knows
        bool sending = false;
        bool queued = false; // the answer is to be sent (again) after the save under way
        bool failed = false;
        QTimer* pause = nullptr;
    };
    Slot& _slot(qint64 id);
    QCoro::Task<> _send(qint64 id);
    void _ended();

    QPointer<Api> api_;
    QString slug_;
    qint64 examId_;
    std::map<qint64, Slot> slots_;
    QList<qint64> pauseOrder_; // ids in the order their first pause began
    bool stopped_ = false;
    bool released_ = false;
};
