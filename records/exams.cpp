#include "records/exams.h"

#include "api/api.h"
#include "api/json.h"
#include "records/paths.h"
#include "records/shapes.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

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
    Json json;
};

// The JSON of an answer, for reading a stored one and sending one.
class ExamAnswerJson {
public:
    static ExamAnswer from(const Json& value) {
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

std::set<qint64> ExamAnswer::ticked() const {
    std::set<qint64> ids;
    if (value_ && value_->json.is_array())
        for (const Json& item : value_->json)
            ids.insert(_idOf(item));
    return ids;
}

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
    question.oneMark = marks.is_number() && marks.get<double>() == 1.0;
    question.options = readAll<ExamOption>(r.list("options"));
    question.stored = ExamAnswerJson::from(*r.value("answer"));
    return question;
}

AttemptStart AttemptStart::read(const Record& r) {
    return {readAll<ExamQuestion>(r.list("questions")), r.i("seconds_left"), r.b("free_navigation")};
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
    if (correct.is_boolean())
        question.correct = correct.get<bool>();
    const Json& yours = *r.value("your_answer");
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

QCoro::Task<AttemptStart> startAttempt(Api* api, QString slug, qint64 examId) {
    const QString path = _examPath(slug, examId) + u"/start"_s;
    Json body = Json::object();
    const JsonRef data = co_await api->post(path, std::move(body));
    co_return AttemptStart::read(asMap(data));
}

QCoro::Task<qint64> saveAnswer(Api* api, QString slug, qint64 examId, qint64 questionId, ExamAnswer answer) {
    const QString path = _examPath(slug, examId) + u"/answer"_s;
    Json body{{"question_id", questionId}, {"answer", ExamAnswerJson::of(answer)}};
    const JsonRef data = co_await api->post(path, std::move(body));
    co_return asMap(data).i("seconds_left");
}

QCoro::Task<> submitAttempt(Api* api, QString slug, qint64 examId, bool autoHandIn) {
    const QString path = _examPath(slug, examId) + u"/submit"_s;
    Json body{{"auto", autoHandIn}};
    co_await api->post(path, std::move(body));
}

QCoro::Task<ExamReview> fetchExamReview(Api* api, QString slug, qint64 examId, qint64 attemptId) {
    const QString path =
        _examPath(slug, examId) + u"/attempts/"_s + QString::number(attemptId) + u"/review"_s;
    const JsonRef data = co_await api->get(path);
    co_return ExamReview::read(asMap(data));
}

// --- the clock ---

QString examClockText(qint64 seconds) {
    const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h >= 1)
        return QString::number(h) + u":"_s + two(m) + u":"_s + two(s);
    return two(m) + u":"_s + two(s);
}

// --- AnswerSaver ---

AnswerSaver::AnswerSaver(Api* api, QString slug, qint64 examId)
    : QObject(api)
    , api_(api)
    , slug_(std::move(slug))
    , examId_(examId) {}

AnswerSaver::Slot& AnswerSaver::_slot(qint64 id) {
    return slots_[id];
}

void AnswerSaver::restore(qint64 id, ExamAnswer stored) {
    Slot& slot = _slot(id);
    slot.answer = stored;
    slot.accepted = std::move(stored);
}

void AnswerSaver::save(qint64 id, ExamAnswer answer) {
    Slot& slot = _slot(id);
    slot.answer = std::move(answer);
    if (slot.pause)
        slot.pause->stop();
    if (stopped_)
        return;
    slot.queued = true;
    emit statusChanged(id);
    _send(id);
}

void AnswerSaver::saveLater(qint64 id, QString text) {
    Slot& slot = _slot(id);
    slot.answer = ExamAnswer::text(text);
    if (stopped_)
        return;
    if (!slot.pause) {
        slot.pause = new QTimer(this);
        slot.pause->setSingleShot(true);
        slot.pause->setInterval(textPauseMs);
        connect(slot.pause, &QTimer::timeout, this, [this, id] { save(id, _slot(id).answer); });
        pauseOrder_.append(id);
    }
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
    while (slot->queued && !stopped_ && api_) {
        slot->queued = false;
        const ExamAnswer sent = slot->answer;
        emit statusChanged(id);
        std::optional<ApiException> error;
        qint64 secondsLeft = 0;
        try {
            secondsLeft = co_await saveAnswer(api_.data(), slug_, examId_, id, sent);
        } catch (const ApiException& e) {
            error = e;
        }
        if (!self)
            co_return;
        if (!error) {
            slot->accepted = sent;
            slot->failed = false;
            emit accepted(secondsLeft);
        } else if (error->code() == u"done"_s) {
            slot->sending = false;
            stop();
            emit over(error->message());
            _ended();
            co_return;
        } else {
            slot->failed = true;
            emit failed(error->message());
        }
    }
    slot->sending = false;
    emit statusChanged(id);
    _ended();
}

void AnswerSaver::_ended() {
    if (isBusy())
        return;
    emit settled();
    if (released_)
        deleteLater();
}

QCoro::Task<> AnswerSaver::flush() {
    QPointer<AnswerSaver> self = this;
    // A refused answer gets a few tries here: a flush before a hand-in is its last chance.
    for (int pass = 0; pass < flushTries && !stopped_; ++pass) {
        QList<qint64> ids;
        for (qint64 id : std::as_const(pauseOrder_)) {
            Slot& slot = _slot(id);
            if (slot.pause->isActive()) {
                slot.pause->stop();
                slot.queued = true;
                ids.append(id);
            }
        }
        for (auto& [id, slot] : slots_)
            if (slot.failed && !slot.sending && !ids.contains(id)) {
                slot.queued = true;
                ids.append(id);
            }
        for (qint64 id : std::as_const(ids)) {
            if (stopped_)
                break;
            if (!_slot(id).sending) {
                co_await _send(id);
                if (!self)
                    co_return;
            }
        }
        while (isBusy()) {
            co_await qCoro(this, &AnswerSaver::settled);
            if (!self)
                co_return;
        }
        if (!hasFailed())
            break;
    }
}

void AnswerSaver::stop() {
    stopped_ = true;
    for (auto& [id, slot] : slots_) {
        if (slot.pause)
            slot.pause->stop();
        slot.queued = false;
    }
}

void AnswerSaver::release() {
    released_ = true;
    if (!stopped_)
        for (auto& [id, slot] : slots_) {
            if (slot.pause && slot.pause->isActive()) {
                slot.pause->stop();
                slot.queued = true;
            }
            if (slot.failed)
                slot.queued = true;
            if (slot.queued && !slot.sending)
                _send(id);
        }
    if (!isBusy())
        deleteLater();
}

ExamAnswer AnswerSaver::answer(qint64 id) const {
    const auto found = slots_.find(id);
    return found == slots_.end() ? ExamAnswer() : found->second.answer;
}

AnswerSaver::Status AnswerSaver::status(qint64 id) const {
    const auto found = slots_.find(id);
    if (found == slots_.end())
        return Status::none;
    const Slot& slot = found->second;
    if (slot.sending || slot.queued || (slot.pause && slot.pause->isActive()))
        return Status::saving;
    if (slot.failed)
        return Status::notSaved;
    if (slot.accepted && *slot.accepted == slot.answer)
        return Status::saved;
    return Status::none;
}

bool AnswerSaver::isBusy() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.sending; });
}

bool AnswerSaver::hasUnsent() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) {
        const Slot& slot = entry.second;
        return slot.sending || slot.queued || (slot.pause && slot.pause->isActive());
    });
}

bool AnswerSaver::hasFailed() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) { return entry.second.failed; });
}
