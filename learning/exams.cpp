/*
 * Shows the learner's tests as a list, one test with its facts, result and start button, and leads
 * from there into taking it or reading its marked answers. Both pages give a Loader a fetch and a
 * build function; the build also receives a reload callback, which the click handlers pass on so
 * that it can run after a pushed page has come back. Moving between pages is done by coroutines
 * waiting on the surrounding PageStack. A page can be destroyed during such a wait, so those that
 * go on to use it hold a QPointer and check it first.
 */
#include "learning/exams.h"

#include "learning/exam_parts.h"
#include "learning/exam_review.h"
#include "learning/take_exam.h"
#include "session/session.h"
#include "ui/calendar_export.h"
#include "ui/page_stack.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empty items are dropped before joining, so a missing class leaves no stray separator: "Test", ""
// and "Maths" become "Test · Maths".
QString _joinedPresent(QStringList items) {
    items.removeAll(QString());
    return items.join(u" · "_s);
}

// `now` comes from the caller, so that every row of one list is judged at the same moment.
Row _rowFor(const Exam& exam, const QDateTime& now) {
    Row row;
    row.icon = exam.kind == u"exam"_s ? u"school"_s : u"quiz"_s;
    row.iconStyle = Brand::IconStyle::outlined;
    row.iconColor = Brand::purple;
    row.title = exam.title;
    row.subtitles = {_joinedPresent({examKind(exam.kind), exam.className, exam.subject,
                                     QString::number(exam.durationMinutes) + u" min"_s})};
    const ExamStatus::Look look = ExamStatus::lookFor(exam, now);
    row.pillLabel = look.label;
    row.pillTone = look.tone;
    row.key = exam.id;
    return row;
}

} // namespace

// Any kind but "exam" reads as "Test", an empty one included, so the result is never empty.
QString examKind(const QString& kind) {
    return kind == u"exam"_s ? u"Exam"_s : u"Test"_s;
}

// --- ExamStatus ---

ExamStatus::ExamStatus(const Exam& exam, QWidget* parent)
    : Pill(lookFor(exam, currentTime()).label, lookFor(exam, currentTime()).tone, parent) {
    setObjectName(u"exam-status"_s);
}

// The first case that holds wins, so the order matters: a learner with a percentage and an attempt
// left sees "60%", not "Open now".
ExamStatus::Look ExamStatus::lookFor(const Exam& exam, const QDateTime& now) {
    const std::optional<ExamResult>& result = exam.result;
    // This asks whether there is a percentage, not how high it is: a "0" still shows as "0%" in
    // the good tone.
    if (result && result->percent)
        return {*result->percent + u"%"_s, Tone::good};
    if (result && result->waiting)
        return {u"Waiting for result"_s, Tone::info};
    if (exam.inProgress)
        return {u"In progress"_s, Tone::warn};
    // An open window is not enough: with 1 of 1 attempts used and none in progress, the test falls
    // through to the cases below.
    if (exam.windowOpen && exam.attemptsUsed < exam.maxAttempts)
        return {u"Open now"_s, Tone::warn};
    // Only an opening time still to come gives "Opens"; a time that can't be parsed ends as
    // "Closed".
    if (const auto opens = parseTime(exam.opensAt); opens && *opens > now)
        return {u"Opens "_s + when(exam.opensAt), Tone::neutral};
    return {u"Closed"_s, Tone::neutral};
}

// --- ExamsPage ---

ExamsPage::ExamsPage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"exams-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch holds its own copy of the slug but only a pointer to the session's api, so the
    // session must outlive this page.
    loader_ = new Loader(
        [api = &session_->api(), slug = slug_] { return fetchExams(api, slug); },
        [this](const ExamList& exams, Loader::Reload reload) { return _build(exams, std::move(reload)); },
        this);
    layout->addWidget(loader_);
}

QWidget* ExamsPage::_build(const ExamList& exams, Loader::Reload reload) {
    const QDateTime now = currentTime();
    QList<QWidget*> open;
    QList<QWidget*> closed;
    for (const Exam& exam : exams) {
        // Only a closing time already past puts a test in the lower section. One with no readable
        // closing time stays in the upper one, even if its pill says "Closed" because the attempts
        // are used up.
        const auto closes = parseTime(exam.closesAt);
        auto* row = new RowWidget(_rowFor(exam, now));
        row->setObjectName(u"exam-row"_s);
        row->setClickable(true);
        // The handler runs long after this loop, so it keeps the id by value and not a reference
        // to the exam.
        const qint64 id = exam.id;
        connect(row, &RowWidget::clicked, this, [this, id, reload] { _open(id, reload); });
        (closes && *closes < now ? closed : open).append(row);
    }
    auto* title = new PageTitle(u"Tests and exams"_s, u"Take tests on time and see your results."_s);
    auto* coming = new Section(u"Open and coming up"_s, open, u"No tests coming up."_s);
    coming->setObjectName(u"exams-open"_s);
    auto* past = new Section(u"Closed"_s, closed, u"Nothing yet."_s);
    past->setObjectName(u"exams-closed"_s);
    return new PageBody({title, coming, past}, 980, std::move(reload));
}

QCoro::Task<> ExamsPage::_open(qint64 id, Loader::Reload reload) {
    QPointer<ExamsPage> self = this;
    const bool back = co_await openExamPage(this, session_, slug_, id);
    // Without a true answer from openExamPage, which is also false when there is no page stack,
    // the list stays as it was loaded.
    if (!self || !back)
        co_return;
    co_await reload();
}

// --- ExamPage ---

ExamPage::ExamPage(Session* session, QString slug, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , id_(id) {
    setObjectName(u"exam-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loader_ = new Loader(
        [api = &session_->api(), slug = slug_, id = id_] { return fetchExam(api, slug, id); },
        [this](const Exam& exam, Loader::Reload reload) { return _build(exam, std::move(reload)); }, this);
    layout->addWidget(loader_);
}

QWidget* ExamPage::_row(const QString& label, const QString& value) {
    auto* row = new QWidget;
    row->setObjectName(u"exam-fact"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(18, 10, 18, 10);
    line->setSpacing(16);
    // The label gives way; the value keeps to one line ("Wed 23 Dec 2026, 4:15 pm" whole).
    line->addWidget(ExamParts::label(label, Brand::body(14), Brand::muted), 1, Qt::AlignVCenter);
    auto* text = ExamParts::label(value, Brand::body(14, QFont::DemiBold), Brand::ink);
    text->setObjectName(u"exam-fact-value"_s);
    text->setWordWrap(false);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(text, 0, Qt::AlignVCenter);
    return row;
}

// An attempt in progress may go on even when it is already counted: with 1 of 1 used the answer is
// true while in progress and false otherwise. The window must be open in both cases.
bool ExamPage::mayAttempt(const Exam& exam) {
    return exam.windowOpen && (exam.inProgress || exam.attemptsUsed < exam.maxAttempts);
}

QWidget* ExamPage::_build(const Exam& exam, Loader::Reload reload) {
    const QString kind = examKind(exam.kind);
    // `reload` is copied here, not moved, because the start button's handler below needs it too.
    auto* body = new PageBody(760, reload);
    auto* title = new PageTitle(exam.title, _joinedPresent({kind, exam.className, exam.subject}));
    makeSelectable(title->titleLabel());
    body->add(title);
    offerExamWindow(this, session_, slug_, exam);

    QList<QWidget*> facts{
        _row(u"Time allowed"_s, examMinutes(exam.durationMinutes)),
        _row(u"Opens"_s, when(exam.opensAt)),
        _row(u"Closes"_s, when(exam.closesAt)),
        _row(u"Attempts"_s,
             QString::number(exam.attemptsUsed) + u" of "_s + QString::number(exam.maxAttempts) + u" used"_s),
    };
    if (exam.passMark)
        facts.append(_row(u"Pass mark"_s, QString::number(*exam.passMark) + u"%"_s));
    facts.append(_row(u"Moving between questions"_s, exam.freeNavigation
                                                         ? u"You can go back and change answers"_s
                                                         : u"One question at a time, no going back"_s));
    auto* about = new Section(u"About this "_s + kind.toLower(), facts);
    about->setObjectName(u"exam-about"_s);
    body->add(about);

    if (!exam.instructions.isEmpty()) {
        auto* text = ExamParts::label(exam.instructions, Brand::body(14), Brand::text);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setContentsMargins(18, 14, 18, 14);
        auto* section = new Section(u"Instructions"_s, {text});
        section->setObjectName(u"exam-instructions"_s);
        body->add(section);
    }

    if (const std::optional<ExamResult>& result = exam.result) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(18, 16, 18, 16);
        column->setSpacing(12);
        if (!result->waiting) {
            auto* score = ExamParts::label(result->score + u" out of "_s + result->maxScore + u" ("_s +
                                               result->percent.value_or(QString()) + u"%)"_s,
                                           Brand::heading(24, QFont::Bold), Brand::green);
            score->setObjectName(u"exam-score"_s);
            column->addWidget(score);
            // The score can be shown while the answers are still held back, so the button has its
            // own condition.
            if (result->answersAvailable) {
                auto* see = new QPushButton(u"See the marked answers"_s);
                see->setObjectName(u"see-marked"_s);
                see->setCursor(Qt::PointingHandCursor);
                const qint64 attemptId = result->attemptId;
                connect(see, &QPushButton::clicked, this,
                        [this, attemptId, exam] { _review(attemptId, exam.title, exam.className); });
                column->addWidget(see, 0, Qt::AlignLeft);
            }
        } else {
            // `waiting` holds a value in this branch, so it can be dereferenced.
            auto* waiting = ExamParts::label(*result->waiting, Brand::body(14), Brand::text);
            waiting->setObjectName(u"exam-waiting"_s);
            column->addWidget(waiting);
        }
        auto* section = new Section(u"Your result"_s, {box});
        section->setObjectName(u"exam-result"_s);
        body->add(section);
    }

    // This is decided when the page is built; _attempt doesn't ask again, so the button changes
    // only with a new build.
    if (mayAttempt(exam)) {
        auto* start = new QPushButton(exam.inProgress ? u"Carry on"_s : u"Start now"_s);
        start->setObjectName(u"start-exam"_s);
        start->setProperty("primary", true);
        start->setCursor(Qt::PointingHandCursor);
        start->setIcon(Brand::icon(u"play_arrow"_s, Brand::onFill, 22));
        start->setIconSize(QSize(22, 22));
        start->setMinimumHeight(48);
        start->setFont(Brand::body(16, QFont::DemiBold));
        connect(start, &QPushButton::clicked, this, [this, exam, reload] { _attempt(exam, reload); });
        body->add(start);
    }
    return body;
}

// The exam and the callback are taken by value: the coroutine outlives the click, and references
// could dangle after its first wait.
QCoro::Task<> ExamPage::_attempt(Exam exam, Loader::Reload reload) {
    QPointer<ExamPage> self = this;
    // Carrying on skips the question, since it warns of a timer that is already running.
    if (!exam.inProgress) {
        const QString kind = examKind(exam.kind).toLower();
        const ConfirmText text{
            .title = u"Start the "_s + kind + u"?"_s,
            .body = u"The timer starts now and keeps running even if you close the app. You have "_s +
                    examMinutes(exam.durationMinutes) + u"."_s,
            .action = u"Start"_s};
        const bool sure = co_await confirm(this, text);
        if (!self || !sure)
            co_return;
    }
    PageStack* stack = PageStack::of(this);
    if (!stack)
        co_return;
    const bool back = co_await stack->push(new TakeExamPage(session_, slug_, exam), u"Test"_s);
    if (!self || !back) // dropped with the stack: the sidebar went back to the first page as it was
        co_return;
    co_await reload();
}

// Reading the answers changes nothing on this page, so nothing is reloaded afterwards, and with no
// member used after the wait no QPointer is needed.
QCoro::Task<> ExamPage::_review(qint64 attemptId, QString title, QString className) {
    PageStack* stack = PageStack::of(this);
    if (!stack)
        co_return;
    auto* review = new Exams::ReviewPage(session_, slug_, id_, attemptId);
    // The review copies the title and class into its printed document when it builds its content,
    // so they must be set before it loads.
    review->setTest(title, className);
    co_await stack->push(review, u"Marked answers"_s);
}

QCoro::Task<bool> openExamPage(QWidget* from, Session* session, QString slug, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    // The link is made in its own statement first, because the next one moves `slug` away.
    const AppLink link = AppLink::toExam(slug, id);
    const bool back = co_await stack->push(new ExamPage(session, std::move(slug), id), u"Test"_s, link);
    co_return back;
}
