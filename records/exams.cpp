/*
 * Reads exams, attempts and reviews from JSON, calls the exam endpoints, supplies the countdown's
 * clock and keeps a learner's answers on their way to the service. An ExamAnswer wraps the
 * answer's JSON, so a stored answer and a new one can be compared and sent in the same form.
 * AnswerSaver holds one slot per question: save and saveLater fill it, _send posts it through
 * saveAnswer, and _failed plans another try. The slots' flags drive the status shown, the waiting
 * in flush and the saver's own deletion after release. stop is final for a saver, whereas an
 * expired sign-in can be renewed through forAttempt.
 */
#include "records/exams.h"

#include "api/api.h"
#include "api/api_exception.h"
#include "api/json.h"
#include "records/paths.h"
#include "records/shapes.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString _examsPath(const QString& slug) {
    return schoolPath(slug) + u"/exams"_s;
}

QString _examPath(const QString& slug, qint64 examId) {
    return _examsPath(slug) + u'/' + QString::number(examId);
}

// An id as the service may send it: an integer, or its text; anything else is 0.
qint64 _idOf(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        // " 42 " reads as 42; "4x" fails to parse and gives 0.
        const qint64 n = qs(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

// --- the exam ---

ExamResult ExamResult::read(const Record& r) {
    return {r.sn("percent"),          r.s("score"),     r.s("max_score"), r.sn("waiting"),
            r.b("answers_available"), r.i("attempt_id")};
}

Exam Exam::read(const Record& r) {
    Exam exam;
    exam.id = r.i("id");
    exam.title = r.s("title");
    exam.kind = r.s("kind");
    exam.className = r.s("class");
    exam.subject = r.s("subject");
    exam.durationMinutes = r.i("duration_minutes");
    exam.opensAt = r.sn("opens_at");
    exam.closesAt = r.sn("closes_at");
    exam.windowOpen = r.b("window_open");
    exam.inProgress = r.b("in_progress");
    exam.attemptsUsed = r.i("attempts_used");
    exam.maxAttempts = r.i("max_attempts");
    // An exam without a pass mark stays distinct from one whose pass mark is 0.
    if (!r.value("pass_mark").isNull())
        exam.passMark = r.i("pass_mark");
    exam.freeNavigation = r.b("free_navigation");
    exam.instructions = r.s("instructions");
    if (const std::optional<Record> result = r.obj("result"))
        exam.result = ExamResult::read(*result);
    return exam;
}

// --- an answer ---

struct ExamAnswer::Value {
    // Reached through a pointer to const, so copies of an answer share one value that does not
    // change; a new answer is a new Value.
    Json json;
};

// The JSON of an answer, for reading a stored one and sending one.
class ExamAnswerJson {
public:
    static ExamAnswer from(const Json& value) {
        // JSON null and "no answer" are the same thing: from() turns null into an empty pointer
        // and of() turns that back into null, which is also what saveAnswer then sends.
        if (value.is_null())
            return ExamAnswer();
        return ExamAnswer(std::make_shared<const ExamAnswer::Value>(ExamAnswer::Value{value}));
    }
    static Json of(const ExamAnswer& answer) { return answer.value_ ? answer.value_->json : Json(); }
};

ExamAnswer::ExamAnswer() = default;

ExamAnswer::ExamAnswer(std::shared_ptr<const Value> value)
    : value_(std::move(value)) {}

ExamAnswer ExamAnswer::option(qint64 id) {
    return ExamAnswerJson::from(Json(id));
}

// The set drops duplicates and sorts, so ticking 7 then 3 gives [3,7], equal to ticking 3 then 7.
// An empty set gives [], which is not none but does not count as answered either.
ExamAnswer ExamAnswer::options(const std::set<qint64>& ids) {
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return ExamAnswerJson::from(list);
}

ExamAnswer ExamAnswer::text(const QString& text) {
    return ExamAnswerJson::from(Json(utf8(text)));
}

bool ExamAnswer::isNone() const {
    return !value_;
}

// An empty list and a text of spaces alone count as unanswered. Other stored values count as
// answered, a number 0 included.
bool ExamAnswer::isAnswered() const {
    if (!value_)
        return false;
    const Json& answer = value_->json;
    if (answer.is_array())
        return !answer.empty();
    if (answer.is_string())
        return !qs(answer.get<std::string>()).trimmed().isEmpty();
    return true;
}

// Items that do not read as an id become 0 and fall together in the set. An answer that is not a
// list gives no ticks.
std::set<qint64> ExamAnswer::ticked() const {
    std::set<qint64> ids;
    if (value_ && value_->json.is_array())
        for (const Json& item : value_->json)
            ids.insert(_idOf(item));
    return ids;
}

// Accepts 7, "7" and [7] alike and gives 7; of a longer list only the first item counts. Unlike
// _idOf, an unreadable value gives nothing and not 0, so it cannot pass for an option.
std::optional<qint64> ExamAnswer::chosen() const {
    if (!value_)
        return std::nullopt;
    const Json* value = &value_->json;
    if (value->is_array()) {
        if (value->empty())
            return std::nullopt;
        value = &value->front();
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    bool ok = false;
    const qint64 n = textOf(*value).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString ExamAnswer::written() const {
    if (!value_ || !value_->json.is_string())
        return QString();
    return qs(value_->json.get<std::string>());
}

// Compared as JSON, so type and list order matter: 5 differs from "5", and [1,2] from [2,1].
// Signed and unsigned integers of equal value do match, so a parsed 5 equals one made by
// option(5).
bool ExamAnswer::operator==(const ExamAnswer& other) const {
    return ExamAnswerJson::of(*this) == ExamAnswerJson::of(other);
}

// --- an attempt ---

ExamOption ExamOption::read(const Record& r) {
    return {_idOf(*r.value("id")), r.s("label")};
}

ExamQuestion ExamQuestion::read(const Record& r) {
    ExamQuestion question;
    question.id = _idOf(*r.value("id"));
    question.type = r.s("type");
    question.prompt = r.s("prompt");
    const Json& marks = *r.value("marks");
    question.marks = textOf(marks);
    // Decided on the number and not on its text: 1 and 1.0 both count, the string "1" does not.
    question.oneMark = marks.is_number() && marks.get<double>() == 1.0;
    question.options = readAll<ExamOption>(r.list("options"));
    question.stored = ExamAnswerJson::from(*r.value("answer"));
    return question;
}

std::optional<qint64> examSecondsLeft(const Record& r) {
    const Json& value = *r.value("seconds_left");
    // Must come before the signed test, which is true for unsigned numbers too. Limiting the value
    // while it is still unsigned keeps one above the qint64 range from turning negative in the
    // cast.
    if (value.is_number_unsigned())
        return qint64(std::min<quint64>(value.get<quint64>(), quint64(examFarFuture)));
    if (value.is_number_integer()) {
        const qint64 n = value.get<qint64>();
        if (n < 0)
            return std::nullopt;
        return std::min(n, examFarFuture);
    }
    // "90" gives 90 and "-1" gives nothing, just as the numbers would. A fraction such as 12.5
    // matches none of the branches and gives nothing as well.
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = qs(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return std::nullopt;
        return std::min(n, examFarFuture);
    }
    return std::nullopt;
}

AttemptStart AttemptStart::read(const Record& r) {
    return {readAll<ExamQuestion>(r.list("questions")), examSecondsLeft(r), r.b("free_navigation")};
}

// --- the review ---

ReviewOption ReviewOption::read(const Record& r) {
    return {_idOf(*r.value("id")), r.s("label"), r.b("correct")};
}

ReviewQuestion ReviewQuestion::read(const Record& r) {
    ReviewQuestion question;
    question.prompt = r.s("prompt");
    question.marks = r.s("marks");
    question.marksAwarded = r.sn("marks_awarded");
    const Json& correct = *r.value("correct");
    // Set only for a real boolean, so a question without a verdict is not read as wrong.
    if (correct.is_boolean())
        question.correct = correct.get<bool>();
    const Json& yours = *r.value("your_answer");
    // A list fills chosen and a text fills written; a bare number fills neither.
    if (yours.is_array())
        for (const Json& item : yours)
            question.chosen.insert(_idOf(item));
    if (yours.is_string())
        question.written = qs(yours.get<std::string>());
    question.options = readAll<ReviewOption>(r.list("options"));
    const Json& accepted = *r.value("accepted_answers");
    if (accepted.is_array())
        for (const Json& item : accepted)
            question.accepted.append(textOf(item));
    question.feedback = r.s("feedback");
    question.explanation = r.s("explanation");
    return question;
}

ExamReview ExamReview::read(const Record& r) {
    return {r.s("score"), r.s("max_score"), r.s("percent"), readAll<ReviewQuestion>(r.list("questions"))};
}

// --- the endpoints ---

QCoro::Task<ExamList> fetchExams(Api* api, QString slug) {
    const JsonRef data = co_await api->get(_examsPath(slug));
    co_return readAll<Exam>(asList(data));
}

QCoro::Task<Exam> fetchExam(Api* api, QString slug, qint64 id) {
    const JsonRef data = co_await api->get(_examPath(slug, id));
    co_return Exam::read(asMap(data));
}

std::optional<QString> bearerOf(const Api* api) {
    return api->token();
}

QCoro::Task<AttemptStart> startAttempt(Api* api, std::optional<QString> bearer, QString slug, qint64 examId) {
    const QString path = _examPath(slug, examId) + u"/start"_s;
    Json body = Json::object();
    const JsonRef data = co_await api->postAs(std::move(bearer), path, std::move(body));
    if (!data.json().is_object())
        throw ApiException::badResponse(200);
    AttemptStart start = AttemptStart::read(asMap(data));
    // An attempt cannot be timed without its seconds, so their absence fails the start. saveAnswer
    // is more lenient: there a missing time only means that the countdown gets no new value.
    if (!start.secondsLeft)
        throw ApiException::badResponse(200);
    co_return start;
}

QCoro::Task<std::optional<qint64>> saveAnswer(Api* api, std::optional<QString> bearer, QString slug,
                                              qint64 examId, qint64 questionId, ExamAnswer answer) {
    const QString path = _examPath(slug, examId) + u"/answer"_s;
    // Inner lists of two items that begin with a string become key and value, so this builds an
    // object. An answer of none goes out as null.
    Json body{{"question_id", questionId}, {"answer", ExamAnswerJson::of(answer)}};
    const JsonRef data = co_await api->postAs(std::move(bearer), path, std::move(body));
    co_return examSecondsLeft(asMap(data));
}

QCoro::Task<> submitAttempt(Api* api, std::optional<QString> bearer, QString slug, qint64 examId,
                            bool autoHandIn) {
    const QString path = _examPath(slug, examId) + u"/submit"_s;
    Json body{{"auto", autoHandIn}};
    co_await api->postAs(std::move(bearer), path, std::move(body));
}

QCoro::Task<ExamReview> fetchExamReview(Api* api, QString slug, qint64 examId, qint64 attemptId) {
    const QString path =
        _examPath(slug, examId) + u"/attempts/"_s + QString::number(attemptId) + u"/review"_s;
    const JsonRef data = co_await api->get(path);
    co_return ExamReview::read(asMap(data));
}

// --- the clock ---

QString examMinutes(qint64 minutes) {
    return QString::number(minutes) + (minutes == 1 ? u" minute"_s : u" minutes"_s);
}

QString examClockText(qint64 seconds) {
    const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    // A negative time shows as 00:00. Otherwise 59 gives 00:59 and 3725 gives 1:02:05, the hours
    // unpadded and present only from one hour up.
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    // Evaluated from the left: 3725 / 60 is 62, and 62 % 60 leaves the 2 minutes past the hour.
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h >= 1)
        return QString::number(h) + u":"_s + two(m) + u":"_s + two(s);
    return two(m) + u":"_s + two(s);
}

// The countdown's clock: CLOCK_MONOTONIC stops while the computer sleeps, so
// the time really left would be shown too long after waking.
namespace {
std::function<qint64()>& _examClockSource() {
    static std::function<qint64()> source;
    return source;
}
} // namespace

qint64 examClockMs() {
    // An installed source replaces the system clock entirely. Readings are milliseconds from a
    // start that differs by platform, so only the difference between two of them has a meaning.
    if (const auto& source = _examClockSource())
        return source();
#if defined(Q_OS_LINUX)
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now); // counts the time asleep
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#elif defined(Q_OS_MACOS)
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // on macOS it counts the time asleep
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#elif defined(Q_OS_WIN)
    return qint64(GetTickCount64()); // counts the time asleep
#else
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
#endif
}

void setExamClockSource(std::function<qint64()> source) {
    // Passing an empty function brings the platform's clock back.
    _examClockSource() = std::move(source);
}

// --- AnswerSaver ---

AnswerSaver* AnswerSaver::forAttempt(Api* api, QString learner, QString slug, qint64 examId,
                                     std::optional<QString> bearer) {
    // Savers are direct children of the api, so one released earlier with unsent answers can still
    // be found here. Taking it up again keeps those answers and avoids a second saver posting to
    // the same questions. Stopped savers, and those already waiting for deletion, are passed over.
    for (AnswerSaver* held : api->findChildren<AnswerSaver*>(QString(), Qt::FindDirectChildrenOnly))
        if (held->learner_ == learner && held->slug_ == slug && held->examId_ == examId && !held->stopped_ &&
            !held->leaving_) {
            // The new bearer and the cleared expired_ allow sending again, and clearing released_
            // keeps the saver from deleting itself when idle. Nothing is sent at this point:
            // answers held back by a 401 wait for the next save of their question, a flush or a
            // release.
            held->bearer_ = std::move(bearer);
            held->expired_ = false;
            held->released_ = false;
            return held;
        }
    return new AnswerSaver(api, std::move(learner), std::move(slug), examId, std::move(bearer));
}

AnswerSaver::AnswerSaver(Api* api, QString learner, QString slug, qint64 examId,
                         std::optional<QString> bearer)
    : QObject(api)
    , api_(api)
    , learner_(std::move(learner))
    , slug_(std::move(slug))
    , examId_(examId)
    , bearer_(std::move(bearer)) {}

// Creates the slot on first use. _send keeps a pointer to its slot across a co_await, so slots_
// must be a container whose elements stay in place when others are added, and slots must not be
// erased.
AnswerSaver::Slot& AnswerSaver::_slot(qint64 id) {
    return slots_[id];
}

bool AnswerSaver::_maySend() const {
    return !stopped_ && !expired_ && bearer_ && api_;
}

void AnswerSaver::restore(qint64 id, ExamAnswer stored) {
    Slot& slot = _slot(id);
    // The service's answer becomes the accepted one in any case, but it replaces the learner's
    // only when nothing is unsent; otherwise a newer answer still on its way would be overwritten
    // by the older stored one.
    slot.accepted = stored;
    const bool unsent = slot.failed || slot.queued || slot.sending || (slot.pause && slot.pause->isActive());
    if (!unsent)
        slot.answer = std::move(stored);
}

void AnswerSaver::save(qint64 id, ExamAnswer answer) {
    Slot& slot = _slot(id);
    slot.answer = std::move(answer);
    // This save already covers what either timer would send, so leaving them running would post
    // the answer twice.
    if (slot.pause)
        slot.pause->stop();
    if (slot.retry)
        slot.retry->stop();
    if (stopped_)
        return;
    // Has to be set before _send, whose loop tests it. If a save of this question is under way,
    // _send returns at once and the running loop picks the flag up.
    slot.queued = true;
    emit statusChanged(id);
    _send(id);
}

void AnswerSaver::saveLater(qint64 id, QString text) {
    Slot& slot = _slot(id);
    // Stored at once, so answer() gives the latest text; only the sending waits.
    slot.answer = ExamAnswer::text(text);
    if (stopped_)
        return;
    if (!slot.pause) {
        slot.pause = new QTimer(this);
        slot.pause->setSingleShot(true);
        slot.pause->setInterval(textPauseMs);
        // A coarse timer may fire up to a twentieth early, inside the pause.
        slot.pause->setTimerType(Qt::PreciseTimer);
        connect(slot.pause, &QTimer::timeout, this, [this, id] { save(id, _slot(id).answer); });
        // Added once, together with the timer, so an id in this list has a pause timer.
        // sendWaiting and flush rely on that and use slot.pause without a null check.
        pauseOrder_.append(id);
    }
    // Starting a running timer begins the pause anew, so the text goes out only after typing has
    // rested for the full interval.
    slot.pause->start();
    emit statusChanged(id);
}

// One save loop per question: while the question's answer is queued, send it;
// a change made while a save is under way is sent after it, so the service
// always ends with the last answer given.
QCoro::Task<> AnswerSaver::_send(qint64 id) {
    QPointer<AnswerSaver> self = this;
    Slot* slot = &_slot(id);
    if (slot->sending)
        co_return;
    slot->sending = true;
    while (slot->queued && _maySend()) {
        // Cleared before the request so that a save made during it can set the flag again. If B
        // and then C are given while A is being sent, the loop goes round once more and sends C
        // alone.
        slot->queued = false;
        // A copy, because slot->answer may change during the request, and accepted must record
        // what was really sent.
        const ExamAnswer sent = slot->answer;
        emit statusChanged(id);
        std::optional<ApiException> error;
        std::optional<qint64> secondsLeft;
        try {
            secondsLeft = co_await saveAnswer(api_.data(), bearer_, slug_, examId_, id, sent);
        } catch (const ApiException& e) {
            error = e;
        }
        // The saver may have been deleted during the request, and slot would then dangle too, so
        // no member may be touched before this test.
        if (!self)
            co_return;
        if (!error) {
            slot->accepted = sent;
            slot->failed = false;
            slot->retryMs = firstRetryMs;
            if (slot->retry)
                slot->retry->stop();
            if (secondsLeft)
                emit accepted(*secondsLeft);
        } else if (error->code() == u"done"_s) {
            // Cleared before _ended, which would otherwise still find the saver busy. stop comes
            // before the signal, so listeners to over meet a saver that no longer sends.
            slot->sending = false;
            stop();
            emit over(error->message());
            _ended();
            co_return;
        } else {
            if (error->status() == 401)
                expired_ = true; // kept for this learner's return; nothing goes without a sign-in
            // Ends the loop and leaves the next try to the timer. A change made during the request
            // is not lost: slot->answer holds it, failed marks it as unsent, and the next try
            // sends the latest answer.
            slot->queued = false;
            _failed(id);
        }
    }
    // Answers given while nothing may be sent stay queued: they count as unsent.
    slot->sending = false;
    emit statusChanged(id);
    _ended();
}

// Sent again by itself after a pause that grows with each failure.
void AnswerSaver::_failed(qint64 id) {
    Slot& slot = _slot(id);
    slot.failed = true;
    // After a 401 or a stop the slot stays marked as failed, but no timer is started.
    if (!_maySend())
        return;
    if (!slot.retry) {
        slot.retry = new QTimer(this);
        slot.retry->setSingleShot(true);
        connect(slot.retry, &QTimer::timeout, this, [this, id] {
            Slot& again = _slot(id);
            // Checked again because the attempt may have ended, or the sign-in expired through
            // another question, during the wait.
            if (!again.failed || !_maySend())
                return;
            again.queued = true;
            _send(id);
        });
    }
    slot.retry->start(slot.retryMs);
    // Each wait is twice the one before, up to longestRetryMs; a successful save sets it back to
    // firstRetryMs.
    slot.retryMs = std::min(slot.retryMs * 2, longestRetryMs);
}

void AnswerSaver::_ended() {
    // With several questions being sent, only the last loop to finish goes on, so settled means
    // that no request is running. It does not mean that each answer was accepted.
    if (isBusy())
        return;
    emit settled();
    // A released saver stays while answers are unsent, so retries can go on and an expired one can
    // be found again by forAttempt. After a stop nothing more can be sent, so it leaves at once.
    if (released_ && (stopped_ || !hasUnsent()))
        _leave();
}

void AnswerSaver::_leave() {
    // deleteLater acts only once control is back in the event loop; until then the flag keeps
    // forAttempt from handing this saver out.
    leaving_ = true;
    deleteLater();
}

void AnswerSaver::sendWaiting() {
    for (qint64 id : std::as_const(pauseOrder_)) {
        Slot& slot = _slot(id);
        if (slot.pause->isActive()) {
            slot.pause->stop();
            save(id, slot.answer);
        }
    }
}

QCoro::Task<> AnswerSaver::flush() {
    QPointer<AnswerSaver> self = this;
    if (!_maySend())
        co_return;
    QList<qint64> ids;
    for (qint64 id : std::as_const(pauseOrder_)) {
        Slot& slot = _slot(id);
        if (slot.pause->isActive()) {
            slot.pause->stop();
            // Queued here and not through save, which would start the requests side by side.
            slot.queued = true;
            ids.append(id);
        }
    }
    for (auto& [id, slot] : slots_)
        if ((slot.failed || slot.queued) && !ids.contains(id)) {
            // The flush sends this answer now, so its planned retry is dropped; if it fails again,
            // _failed plans a new one.
            if (slot.retry)
                slot.retry->stop();
            slot.queued = true;
            ids.append(id);
        }
    // One after another, in the order the answers were begun.
    for (qint64 id : std::as_const(ids)) {
        // A 401 or the end of the attempt during one answer makes the rest pointless to send.
        if (!_maySend())
            break;
        // A slot already sending has its own loop, which will take the queued answer; the wait
        // below covers it.
        if (!_slot(id).sending) {
            co_await _send(id);
            if (!self)
                co_return;
        }
    }
    // A loop and not a single wait, since a new save may have begun by the time this resumes. A
    // failed answer is not waited for until it succeeds, so callers learn the outcome from
    // hasUnsent or failedIds.
    while (isBusy()) {
        co_await qCoro(this, &AnswerSaver::settled);
        if (!self)
            co_return;
    }
}

void AnswerSaver::stop() {
    stopped_ = true;
    for (auto& [id, slot] : slots_) {
        if (slot.pause)
            slot.pause->stop();
        if (slot.retry)
            slot.retry->stop();
        // A request under way is not cancelled, but its loop finds nothing more to send. The
        // failed flags stay, so failedIds still names what never arrived.
        slot.queued = false;
    }
}

void AnswerSaver::release() {
    released_ = true;
    if (_maySend())
        for (auto& [id, slot] : slots_) {
            // Text still in its pause is sent now, without waiting for the timer to run out.
            if (slot.pause && slot.pause->isActive()) {
                slot.pause->stop();
                slot.queued = true;
            }
            if (slot.queued && !slot.sending)
                _send(id);
        }
    // When requests are still running, _ended makes this same check after the last of them.
    if (!isBusy() && (stopped_ || !hasUnsent()))
        _leave();
}

ExamAnswer AnswerSaver::answer(qint64 id) const {
    // Looked up with find and not _slot, so that asking about a question does not create a slot
    // for it.
    const auto found = slots_.find(id);
    return found == slots_.end() ? ExamAnswer() : found->second.answer;
}

AnswerSaver::Status AnswerSaver::status(qint64 id) const {
    const auto found = slots_.find(id);
    if (found == slots_.end())
        return Status::none;
    const Slot& slot = found->second;
    // The order decides: a failed answer being sent again shows as saving, and a queued one that
    // may not be sent shows as not saved. An answer changed after stop matches none of these and
    // differs from the accepted one, so it ends at none.
    if (slot.sending || (slot.pause && slot.pause->isActive()))
        return Status::saving;
    if (slot.failed || (slot.queued && !_maySend()))
        return Status::notSaved;
    if (slot.queued)
        return Status::saving;
    if (slot.accepted && *slot.accepted == slot.answer)
        return Status::saved;
    return Status::none;
}

bool AnswerSaver::isBusy() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.sending; });
}

QList<qint64> AnswerSaver::unsent() const {
    QList<qint64> ids;
    for (const auto& [id, slot] : slots_)
        if (slot.sending || slot.queued || slot.failed || (slot.pause && slot.pause->isActive()))
            ids.append(id);
    return ids;
}

QList<qint64> AnswerSaver::failedIds() const {
    QList<qint64> ids;
    // Narrower than unsent: an answer whose retry is on its way counts there but not here.
    for (const auto& [id, slot] : slots_)
        if (status(id) == Status::notSaved)
            ids.append(id);
    return ids;
}

bool AnswerSaver::hasUnsent() const {
    return !unsent().isEmpty();
}

bool AnswerSaver::hasFailed() const {
    return !failedIds().isEmpty();
}
