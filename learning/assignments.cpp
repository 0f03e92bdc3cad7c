/*
 * Builds the list of a learner's assignments and the page of a single one. Each page has a Loader
 * that fetches its data and hands it to `_build`, which turns it into sections of widgets. A click
 * on a row goes through `_open` to `openAssignmentPage`, which pushes the single page on the page
 * stack; when that comes back with true, the list is loaded afresh. The single page shows the
 * instructions, the work handed in so far and, where the assignment allows it, a HandInForm, which
 * also decides whether the page may be left. The functions that group, colour and describe
 * assignments keep no state.
 */
#include "learning/assignments.h"

#include "learning/file_chips.h"
#include "learning/hand_in.h"
#include "session/session.h"
#include "ui/calendar_export.h"
#include "ui/measured_label.h"
#include "ui/page_stack.h"
#include "ui/printing.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The text format is fixed to plain, so that markup typed by a teacher or learner appears as typed
// instead of being rendered. Labels made without a parent get one when a layout takes them in.
QLabel* _text(const QString& text, const QColor& colour, QWidget* parent = nullptr) {
    auto* label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, colour);
    return label;
}

// Teachers' and learners' own words: plain, wrapped and selectable.
QLabel* _selectable(const QString& text, QWidget* parent = nullptr) {
    QLabel* label = _text(text, Brand::text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// A section's one block of content, padded like the section's rows.
QWidget* _block(const QList<QWidget*>& parts, const QString& objectName) {
    // Made without a parent; the caller hands it to a Section. Adding the parts to the column
    // makes the block their parent, so they live as long as it does.
    auto* block = new QWidget;
    block->setObjectName(objectName);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    for (QWidget* part : parts)
        column->addWidget(part);
    return block;
}

} // namespace

// ---- the list ----

Tone stateTone(const QString& state) {
    // A state not named here, such as one added on the server later, falls through to neutral.
    // "late" shares the tone of "submitted", while "missing" gets the bad one.
    if (state == u"graded"_s)
        return Tone::good;
    if (state == u"submitted"_s || state == u"late"_s)
        return Tone::info;
    if (state == u"missing"_s)
        return Tone::bad;
    if (state == u"due"_s)
        return Tone::warn;
    return Tone::neutral;
}

// Puts each item in exactly one group and keeps the order within both.
AssignmentGroups splitAssignments(const AssignmentList& items) {
    AssignmentGroups groups;
    for (const AssignmentSummary& item : items) {
        const QString& state = item.state;
        // The state "missing" does not settle the group by itself; the label does. "missing"
        // labelled "Overdue" is still to do, while "missing" with another label is past. The
        // comparison is with the exact wording, so a change to that label moves items between the
        // groups.
        const bool toDo = state == u"due"_s || (state == u"missing"_s && item.stateLabel == u"Overdue"_s);
        (toDo ? groups.toDo : groups.past).append(item);
    }
    return groups;
}

QString assignmentSubtitle(const AssignmentSummary& item) {
    QStringList parts{item.className, item.subject};
    if (item.dueAt)
        parts << u"Due "_s + when(item.dueAt);
    // Empty names are taken out before joining, so no separator is left dangling: class "7B" with
    // an empty subject and no deadline gives just "7B".
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

AssignmentsPage::AssignmentsPage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"assignments-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch captures the api pointer and a copy of `slug_`. It has to copy the member, because
    // the parameter `slug` was moved from in the initialiser list.
    layout->addWidget(
        new Loader([api = &session_->api(), slug = slug_] { return fetchAssignments(api, slug); },
                   [this](const AssignmentList& items, Loader::Reload reload) -> QWidget* {
                       return _build(items, std::move(reload));
                   },
                   this));
}

// Every row gets its own copy of `reload`, so the rows must be built before the last line moves it
// into the PageBody.
QWidget* AssignmentsPage::_build(const AssignmentList& items, Loader::Reload reload) {
    const AssignmentGroups groups = splitAssignments(items);
    QList<QWidget*> toDo, past;
    for (const AssignmentSummary& item : groups.toDo)
        toDo.append(_row(item, reload));
    for (const AssignmentSummary& item : groups.past)
        past.append(_row(item, reload));
    auto* title = new PageTitle(u"Assignments"_s, u"Work set by your teachers."_s);
    auto* toDoSection = new Section(u"To do"_s, toDo, u"Nothing to do right now."_s);
    toDoSection->setObjectName(u"assignments-to-do"_s);
    auto* pastSection = new Section(u"Handed in and past"_s, past, u"Nothing yet."_s);
    pastSection->setObjectName(u"assignments-past"_s);
    return new PageBody({title, toDoSection, pastSection}, 980, std::move(reload));
}

QWidget* AssignmentsPage::_row(const AssignmentSummary& item, Loader::Reload reload) {
    Row row;
    row.icon = u"assignment"_s;
    row.iconStyle = Brand::IconStyle::outlined;
    row.iconColor = Brand::blue;
    row.title = item.title;
    row.subtitles = {assignmentSubtitle(item)};
    row.key = item.id;

    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Only an item with a score shows one, to the left of its state pill.
    if (item.score) {
        auto* scoreLabel = _text(*item.score, Brand::ink);
        scoreLabel->setObjectName(u"assignment-score"_s);
        // `_text` wraps by default; a score has to stay on one line beside the pill.
        scoreLabel->setWordWrap(false);
        scoreLabel->setFont(Brand::body(14, QFont::Bold));
        line->addWidget(scoreLabel);
    }
    auto* pill = new Pill(item.stateLabel, stateTone(item.state));
    pill->setObjectName(u"assignment-state"_s);
    line->addWidget(pill);

    auto* widget = new RowWidget(row, trailing);
    widget->setObjectName(u"assignment-row"_s);
    widget->setClickable(true);
    // Copied out because `item` is a reference into the loaded list, while the click comes much
    // later.
    const qint64 id = item.id;
    connect(widget, &RowWidget::clicked, this, [this, id, reload] { _open(id, reload); });
    return widget;
}

// A coroutine that outlasts the click: `reload` is taken by value so that it lives on in the
// coroutine while the other page is open, and `self` tells whether this page is still there
// afterwards.
QCoro::Task<> AssignmentsPage::_open(qint64 id, Loader::Reload reload) {
    QPointer<AssignmentsPage> self = this;
    const bool back = co_await openAssignmentPage(this, session_, slug_, id);
    if (!self || !back) // dropped with the stack: the sidebar went back to the first page as it was
        co_return;
    // Reloads after any return by the back action, whether or not something was handed in; the
    // state, score or group of a row may have changed.
    co_await reload();
}

// ---- one assignment ----

QString assignmentPageSubtitle(const Assignment& assignment) {
    // Unlike the list's subtitle, this one always has a first part, as a missing deadline is
    // spelled out. With no deadline, a maximum of 20 and late work allowed it reads "No deadline ·
    // Out of 20 · Late work accepted".
    QStringList parts;
    parts << (assignment.dueAt ? u"Due "_s + when(assignment.dueAt) : u"No deadline"_s);
    if (assignment.maxScore)
        parts << u"Out of "_s + QString::number(*assignment.maxScore);
    if (assignment.allowLate)
        parts << u"Late work accepted"_s;
    return parts.join(u" · "_s);
}

AssignmentPage::AssignmentPage(Session* session, QString slug, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , id_(id) {
    setObjectName(u"assignment-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // As on the list page, the fetch works on copies of the members, and `slug_` is read because
    // the parameter has been moved from.
    layout->addWidget(new Loader(
        [api = &session_->api(), slug = slug_, id = id_] { return fetchAssignment(api, slug, id); },
        [this](const Assignment& assignment, Loader::Reload reload) -> QWidget* {
            return _build(assignment, std::move(reload));
        },
        this));
}

QString AssignmentPage::title() {
    return u"Assignment"_s;
}

QCoro::Task<bool> AssignmentPage::confirmBack() {
    // Looked up at each call instead of being kept in a member, since each `_build` makes a form
    // of its own. There is none before the data has loaded or when handing in is not possible, and
    // the page may then be left at once.
    QPointer<HandInForm> form = findChild<HandInForm*>();
    if (!form)
        co_return true;
    const bool mayGo = co_await form->confirmLeave();
    co_return mayGo;
}

// Lays out the title, the instructions, the work handed in and the hand-in part, in that order.
// `reload` is copied for the hand-in part first and moved into the PageBody last.
QWidget* AssignmentPage::_build(const Assignment& assignment, Loader::Reload reload) {
    auto* title = new PageTitle(assignment.title, assignmentPageSubtitle(assignment));
    makeSelectable(title->titleLabel());

    offerDeadline(this, session_, slug_, assignment);
    offerPrinting(this, u"assignment"_s, markedWorkPrinting(session_, slug_, assignment));

    const QString& instructions = assignment.instructions;
    QList<QWidget*> parts;
    if (instructions.isEmpty())
        parts << _text(u"No written instructions."_s, Brand::muted);
    else
        parts << _selectable(instructions);
    // One of the two branches above has just added a label, so first() has something to return;
    // the name is the same whether or not there are instructions.
    parts.first()->setObjectName(u"instructions"_s);
    if (!assignment.files.isEmpty())
        parts << new FileChips(&session_->api(), assignment.files);
    auto* instructionsSection = new Section(u"Instructions"_s, {_block(parts, u"instructions-block"_s)});
    instructionsSection->setObjectName(u"assignment-instructions"_s);

    QList<QWidget*> column{title, instructionsSection};
    if (assignment.submission)
        column << _yourWork(*assignment.submission);
    // Null means there is nothing to show about handing in, and the column ends with the learner's
    // work.
    if (QWidget* handIn = _handInPart(assignment, reload))
        column << handIn;
    return new PageBody(column, 820, std::move(reload));
}

// Shows the latest hand-in from top to bottom: status line, text, files, mark, feedback. Parts
// without content are left out, so only the status line is certain to be there.
QWidget* AssignmentPage::_yourWork(const Submission& submission) {
    QList<QWidget*> parts;

    auto* status = new QWidget;
    status->setObjectName(u"work-status"_s);
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* handedIn = _text(u"Handed in "_s + when(submission.submittedAt), Brand::text);
    handedIn->setWordWrap(false);
    handedIn->setFont(Brand::body(14, QFont::DemiBold));
    line->addWidget(handedIn);
    if (submission.late)
        line->addWidget(new Pill(u"Late"_s, Tone::warn));
    // A first hand-in carries no version pill; revision 2 shows "Version 2".
    if (submission.revision > 1)
        line->addWidget(new Pill(u"Version "_s + QString::number(submission.revision), Tone::neutral));
    if (submission.marked)
        line->addWidget(new Pill(u"Marked"_s, Tone::good));
    // Takes up the spare width, so that the pills stay next to the date.
    line->addStretch(1);
    parts << status;

    const QString& body = submission.body;
    if (!body.isEmpty()) {
        QLabel* text = _selectable(body);
        text->setObjectName(u"work-body"_s);
        parts << text;
    }
    if (!submission.files.isEmpty())
        parts << new FileChips(&session_->api(), submission.files);

    const std::optional<QString>& score = submission.score;
    // The mark depends on the score alone, not on `marked`.
    if (score) {
        auto* mark = _text(u"Mark: "_s + *score, Tone::good.fg);
        mark->setObjectName(u"work-mark"_s);
        mark->setFont(Brand::body(20, QFont::Bold));
        parts << mark;
    }
    const QString& feedback = submission.feedback;
    if (!feedback.isEmpty()) {
        auto* label = _text(u"Teacher feedback"_s, Brand::text);
        label->setFont(Brand::body(14, QFont::Bold));
        QLabel* text = _selectable(feedback);
        text->setObjectName(u"work-feedback"_s);
        // Heading and feedback get a block of their own so that they sit 4 pixels apart; as
        // separate parts they would be 12 apart like the rest.
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(label);
        column->addWidget(text);
        parts << block;
    }
    // Marked but without a score means the mark is being held back, and the learner is told so.
    // With a score the mark above already says it.
    if (submission.marked && !score) {
        auto* note =
            _text(u"Your teacher has marked this. The mark will show when it is released."_s, Brand::muted);
        note->setObjectName(u"mark-pending"_s);
        parts << note;
    }
    auto* section = new Section(u"Your work"_s, {_block(parts, u"work-block"_s)});
    section->setObjectName(u"your-work"_s);
    return section;
}

QWidget* AssignmentPage::_handInPart(const Assignment& assignment, Loader::Reload reload) {
    const std::optional<Submission>& submission = assignment.submission;
    // The assignment must be open, and work already handed in must still be changeable. Open with
    // no submission gives the form; open with a submission that cannot change does not.
    const bool allowed = assignment.open && (!submission || submission->canChange);
    if (allowed)
        return new HandInForm(session_, slug_, assignment, std::move(reload));
    // The "Your work" section already stands on the page, so no reason is given for the missing
    // form.
    if (submission)
        return nullptr;
    // Reached only when nothing was handed in and the assignment is not open. The status "closed"
    // tells the teacher's decision apart; any other status is put down to the deadline.
    const QString why = assignment.status == u"closed"_s
                            ? u"Your teacher has closed this assignment."_s
                            : u"The deadline has passed and late work is not accepted."_s;
    auto* note = _text(why, Brand::muted);
    note->setObjectName(u"hand-in-closed"_s);
    auto* section = new Section(u"Hand in"_s, {_block({note}, u"hand-in-closed-block"_s)});
    section->setObjectName(u"hand-in-section"_s);
    return section;
}

QCoro::Task<bool> openAssignmentPage(QWidget* from, Session* session, QString slug, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    // Built before the push, because the next statement moves `slug` into the page.
    const AppLink link = AppLink::toAssignment(slug, id);
    const bool back =
        co_await stack->push(new AssignmentPage(session, std::move(slug), id), AssignmentPage::title(), link);
    co_return back;
}
