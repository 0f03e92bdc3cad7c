/*
 * Builds the form in which a learner hands in or changes work, and carries it through sending,
 * drafts and leaving. The text box, picked_ and removed_ hold the unsent changes; hasDraft
 * compares them with the submission the form was opened on, and Drafts keeps them when the page
 * goes. busy_ is the shared lock: submit sets it, the editing entry points check it, and _sync
 * redraws the controls from it. Methods that wait are coroutines, and after a wait they check a
 * guarded pointer before touching the form, since the page may have been closed or rebuilt
 * meanwhile. Changes to the state are followed by _sync, or by _syncPicked when only the picked
 * files changed.
 */
#include "learning/hand_in.h"

#include "ui/enter_key.h"
#include "ui/growing_text_edit.h"

#include "dash/layouts.h"
#include "learning/file_chips.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"
#include "ui/unsent_work.h"

#include <QCoro/QCoroFuture>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

QLabel* _line(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so that characters such as "<" in a message are shown and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, colour);
    return label;
}

// The local files a drag carries; empty when it carries anything else too.
QStringList _localFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

// What the worker thread hands back to addLocalFiles. A path ends up in one of the two lists, in
// the order given.
struct ReadFiles {
    QList<UploadFile> files;
    QStringList refused; // names that are folders or could not be read
};

// Blocking file work: run off the interface thread.
ReadFiles _readFiles(const QStringList& paths) {
    ReadFiles read;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QFile file(path);
        // The folder test comes first, so open() is not tried on something that is not a file. One
        // refused path does not stop the others.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            read.refused.append(info.fileName());
            continue;
        }
        // The whole content is held in memory from here on, so later changes to the file on disk
        // do not reach the hand-in.
        read.files.append(UploadFile{info.fileName(), file.readAll()});
    }
    return read;
}

// Whether `now` is a hand-in made after `before` (none counts as the oldest).
bool _newer(const std::optional<Submission>& now, const std::optional<Submission>& before) {
    if (!now)
        return false;
    if (!before)
        return true;
    // Either sign is enough. With revision 2 before, revision 3 is newer; with the revision
    // unchanged, a different time of handing in still counts as a new one.
    return now->revision > before->revision || now->submittedAt != before->submittedAt;
}

} // namespace

// The order matters at the end: all widgets exist before _restore fills them, and _sync comes last
// to show what was restored. A null handedIn_, pickedRow_ or addFiles_ means that this kind of
// work has no such part, and later code tests for it.
HandInForm::HandInForm(Session* session, QString slug, Assignment assignment, Done onDone, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , assignment_(std::move(assignment))
    , onDone_(std::move(onDone))
    , drafts_(Drafts::of(session)) {
    setObjectName(u"hand-in-form"_s);
    const std::optional<Submission>& sub = submission();
    const QString& type = submissionType();

    auto* content = new QWidget;
    content->setObjectName(u"hand-in-content"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(0);

    // A draft kept from earlier in this run: said, with a way to let it go.
    draftNote_ = new QWidget(content);
    draftNote_->setObjectName(u"hand-in-draft"_s);
    auto* noteLine = new QHBoxLayout(draftNote_);
    noteLine->setContentsMargins(0, 0, 0, 12);
    noteLine->setSpacing(8);
    auto* noteText =
        _line(u"This is your draft from earlier. It has not been handed in yet."_s, Brand::muted, draftNote_);
    noteText->setObjectName(u"hand-in-draft-text"_s);
    noteLine->addWidget(noteText, 1);
    auto* discard = new QPushButton(u"Discard draft"_s, draftNote_);
    discard->setObjectName(u"discard-draft"_s);
    discard->setFlat(true);
    discard->setCursor(Qt::PointingHandCursor);
    connect(discard, &QPushButton::clicked, this, [this] { discardDraft(); });
    noteLine->addWidget(discard);
    // Hidden until _sync finds restored_ set.
    draftNote_->hide();
    column->addWidget(draftNote_);

    messages_ = new FormErrors(FormErrors::Look::lines, content);
    messages_->setObjectName(u"hand-in-errors"_s);
    messages_->setLineName(u"hand-in-error"_s);
    messages_->setGapBelow(12);
    column->addWidget(messages_);

    // The text answer exists for every kind of work: a file-only hand-in still
    // sends the earlier text as "body".
    auto* answerBlock = new QWidget(content);
    auto* answerColumn = new QVBoxLayout(answerBlock);
    answerColumn->setContentsMargins(0, 0, 0, 16);
    answerColumn->setSpacing(6);
    auto* answerLabel = _line(u"Your answer"_s, Brand::text, answerBlock);
    answerLabel->setFont(Brand::body(13, QFont::Medium));
    answerColumn->addWidget(answerLabel);
    // The answer box: at least 6 and at most 18 lines high, growing with its text.
    body_ = new GrowingTextEdit(6, 18, answerBlock);
    body_->setObjectName(u"answer"_s);
    // Starts from the text already handed in, so that an untouched form compares equal in hasDraft
    // and is not taken for a draft.
    body_->setPlainText(sub ? sub->body : QString());
    answerLabel->setBuddy(body_);
    answerColumn->addWidget(body_);
    bodyError_ = fieldErrorLine(answerBlock);
    bodyError_->setObjectName(u"answer-error"_s);
    answerColumn->addWidget(bodyError_);
    // Hidden, not left out: body_ is used all over the class without a null test, and its text is
    // part of what is sent.
    answerBlock->setVisible(type != u"file"_s);
    column->addWidget(answerBlock);

    // For "text" work this block is skipped and pickedRow_ stays null, which is how _acceptsFiles
    // knows that no files are taken.
    if (type != u"text"_s) {
        const QList<Attachment> files = sub ? sub->files : QList<Attachment>();
        if (!files.isEmpty()) {
            auto* label = _line(u"Files already handed in"_s, Brand::text, content);
            label->setFont(Brand::body(13, QFont::Bold));
            column->addWidget(label);
            column->addSpacing(8);
            // Passing a toggle gives these chips their remove button. The set of removed files
            // starts empty here, and _sync hands over the real one once the draft is restored.
            handedIn_ = new FileChips(
                &session_->api(), files, [this](qint64 id) { toggleRemoved(id); }, {}, content);
            column->addWidget(handedIn_);
            column->addSpacing(14);
        }
        pickedRow_ = new QWidget(content);
        pickedRow_->setObjectName(u"picked-files"_s);
        auto* flow = new DashKit::FlowLayout(8, 8, pickedRow_);
        flow->setContentsMargins(0, 0, 0, 0);
        addFiles_ = new QPushButton(u"Add files"_s, pickedRow_);
        addFiles_->setObjectName(u"add-files"_s);
        addFiles_->setIcon(Brand::icon(u"attach_file"_s, Brand::blue, 18));
        addFiles_->setIconSize(QSize(18, 18));
        addFiles_->setCursor(Qt::PointingHandCursor);
        connect(addFiles_, &QPushButton::clicked, this, [this] { pick(); });
        flow->addWidget(addFiles_);
        column->addWidget(pickedRow_);
        column->addSpacing(18);
    }

    auto* sendRow = new QHBoxLayout;
    sendRow->setSpacing(12);
    send_ = new QPushButton(content);
    send_->setObjectName(u"hand-in"_s);
    send_->setProperty("primary", true);
    send_->setIcon(Brand::icon(u"send"_s, Brand::onFill, 18));
    send_->setIconSize(QSize(18, 18));
    send_->setCursor(Qt::PointingHandCursor);
    connect(send_, &QPushButton::clicked, this, [this] { submit(); });
    submitOnEnter(this, send_);
    sendRow->addWidget(send_);
    percent_ = _line({}, Brand::muted, content);
    percent_->setObjectName(u"hand-in-progress"_s);
    percent_->setWordWrap(false);
    sendRow->addWidget(percent_);
    cancelButton_ = new QPushButton(u"Cancel"_s, content);
    cancelButton_->setObjectName(u"cancel-hand-in"_s);
    cancelButton_->setCursor(Qt::PointingHandCursor);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    sendRow->addWidget(cancelButton_);
    sendRow->addStretch(1);
    column->addLayout(sendRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    section_ = new Section(sub ? u"Change your work"_s : u"Hand in your work"_s, {content}, {}, this);
    layout->addWidget(section_);

    if (_acceptsFiles()) {
        // Files from the file manager may be dropped anywhere on the form, the answer box included.
        setAcceptDrops(true);
        // Drags over a scrolling text box go to its viewport and not to the form, so they have to
        // be caught there.
        body_->viewport()->installEventFilter(this);
    }
    // Asked when the lines are needed, so it reads the state of that moment. Sending is tested
    // first because the changes still count as a draft while they are on their way; one assignment
    // thus gives one line at most, under the same key in both cases.
    UnsentWork::add(this, [this] {
        UnsentWork::Lines lines;
        const QString key = Drafts::handInKey(slug_, assignment_.id);
        if (busy_)
            lines.append({key, u"Your work for “"_s + assignment_.title + u"”, still being sent"_s});
        else if (hasDraft())
            lines.append({key, u"Your work for “"_s + assignment_.title + u"”"_s});
        return lines;
    });
    // Must run before _sync, which draws the chips, the removal marks and the draft note from what
    // this sets.
    _restore();
    _sync();
}

HandInForm::~HandInForm() {
    // A hand-in still on its way when the page goes is called off, once this
    // form is gone (the call-off resumes the hand-in, which must find no form).
    if (cancel_)
        QTimer::singleShot(0, cancel_.data(), &ApiCancel::cancel);
}

// A draft is any difference from the submission: other text, a picked file or a file marked for
// removal. Typing something and deleting it again leaves no draft.
bool HandInForm::hasDraft() const {
    const std::optional<Submission>& sub = submission();
    return body_->toPlainText() != (sub ? sub->body : QString()) || !picked_.isEmpty() || !removed_.isEmpty();
}

HandInDraft HandInForm::_draft() const {
    // The revision and time of the submission are stored as the draft's base; with nothing handed
    // in they are 0 and none. _restore compares the same two values, so both places must use the
    // same defaults.
    const std::optional<Submission>& sub = submission();
    return {assignment_.title, body_->toPlainText(),    picked_,
            removed_,          sub ? sub->revision : 0, sub ? sub->submittedAt : std::nullopt};
}

// Also drops a kept draft when there is nothing left to keep, so no empty draft comes back later.
void HandInForm::_keepDraft() {
    if (hasDraft())
        drafts_->keepHandIn(slug_, assignment_.id, _draft());
    else
        drafts_->dropHandIn(slug_, assignment_.id);
}

void HandInForm::_restore() {
    const std::optional<HandInDraft> kept = drafts_->handIn(slug_, assignment_.id);
    if (!kept)
        return;
    const std::optional<Submission>& sub = submission();
    // The draft fits only if both base values match. One begun on revision 2 is dropped once the
    // assignment arrives with revision 3.
    const bool sameBase = kept->baseRevision == (sub ? sub->revision : 0) &&
                          kept->baseSubmittedAt == (sub ? sub->submittedAt : std::nullopt);
    if (!sameBase) {
        // Work was handed in after the draft was begun (most likely the draft
        // itself, whose answer was lost): it is not offered to be sent twice.
        drafts_->dropHandIn(slug_, assignment_.id);
        // Put off to the event loop because the constructor is still running and the form may not
        // be in its window yet. With this as context, the message is dropped if the form goes
        // first.
        QTimer::singleShot(0, this, [this] {
            toast(this,
                  u"Your work was handed in after this draft was kept, so the draft has been let go."_s);
        });
        return;
    }
    body_->setPlainText(kept->body);
    picked_ = kept->picked;
    removed_ = kept->removed;
    // Makes _sync show the draft note, and lets confirmLeave keep the draft without asking again.
    restored_ = true;
}

// Answers whether the page may go: true to leave, false to stay. Sending, no changes, a restored
// draft and a new draft are handled in that order, and only the first and the last ask the
// learner.
QCoro::Task<bool> HandInForm::confirmLeave() {
    QPointer<HandInForm> self = this;
    if (busy_) {
        AskText text{.title = u"Leave while sending?"_s,
                     .body = u"Your work is still being sent. If you leave now, sending stops and it is not "
                             u"handed in. It stays here as a draft until you close ORLAVI."_s,
                     .choices = {{u"Leave"_s, u"leave"_s}, {u"Stay"_s, u"stay"_s, true}}};
        const QString answer = co_await ask(this, std::move(text));
        if (!self)
            co_return true; // the page went meanwhile (the hand-in ended and it reloaded)
        if (answer != u"leave"_s)
            co_return false;
        // The sending may have ended while the question was open. The draft is kept only if it has
        // not, so work that has arrived is not stored as unsent.
        if (busy_)
            _keepDraft();
        co_return true;
    }
    // With nothing changed there is no question to ask.
    if (!hasDraft()) {
        if (restored_)
            drafts_->dropHandIn(slug_, assignment_.id); // every change was taken back
        co_return true;
    }
    if (restored_) {
        _keepDraft(); // kept already: it goes on being kept, as it is now
        co_return true;
    }
    const DraftChoice choice = co_await askToKeepDraft(
        this, u"Your work has not been handed in. ORLAVI can keep it until you close the app, so "
              u"that it is here when you open this assignment again."_s);
    if (!self)
        co_return true;
    if (choice == DraftChoice::keep) {
        _keepDraft();
        co_return true;
    }
    if (choice == DraftChoice::discard) {
        drafts_->dropHandIn(slug_, assignment_.id);
        co_return true;
    }
    // Reached when the learner chose neither to keep nor to discard: the page stays and nothing is
    // changed.
    co_return false;
}

QCoro::Task<> HandInForm::discardDraft() {
    if (busy_)
        co_return;
    QPointer<HandInForm> self = this;
    ConfirmText text{.title = u"Discard your draft?"_s,
                     .body = u"What you typed and the files you added here are let go. Your work already "
                             u"handed in stays as it is."_s,
                     .action = u"Discard"_s};
    const bool sure = co_await confirm(this, std::move(text));
    // busy_ is tested again because a hand-in could have begun while the question was open, and
    // its data must not be cleared under it.
    if (!self || !sure || busy_)
        co_return;
    drafts_->dropHandIn(slug_, assignment_.id);
    // Back to the submission this form was opened on, the same starting point as in the
    // constructor, so hasDraft is false afterwards.
    const std::optional<Submission>& sub = submission();
    body_->setPlainText(sub ? sub->body : QString());
    picked_.clear();
    removed_.clear();
    restored_ = false;
    _sync();
}

// The row for picked files is built only for work that takes files, so its presence is the answer
// and no second flag has to be kept in step.
bool HandInForm::_acceptsFiles() const {
    return pickedRow_ != nullptr;
}

void HandInForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && _acceptsFiles() && !_localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Asked anew on each move, because a hand-in may begin or end while the drag is over the form.
void HandInForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!busy_ && _acceptsFiles() && !_localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void HandInForm::dropEvent(QDropEvent* event) {
    // A busy form, work without files and a drag with anything but local files all end as an empty
    // list, and so in one refusal below.
    const QStringList paths = busy_ || !_acceptsFiles() ? QStringList() : _localFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    addLocalFiles(paths);
}

bool HandInForm::eventFilter(QObject* watched, QEvent* event) {
    // Files dropped on the answer box are added as files, not typed in as their addresses.
    if (watched == body_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // The drag enter and drag move events derive from QDropEvent, so one cast serves all
            // three types for reading the data.
            auto* drop = static_cast<QDropEvent*>(event);
            // Other drags, such as marked text, fall through to the base class, and the answer box
            // handles them as usual.
            if (_localFiles(drop->mimeData()).isEmpty())
                break;
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else if (event->type() == QEvent::DragEnter)
                dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            else
                dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            // Taken even when the handler refused the drop, as it does while sending; otherwise
            // the text box would insert the paths as text.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The paths are taken by value because the coroutine's frame must own them across the wait. The
// reading runs on a worker thread, so large files do not freeze the window.
QCoro::Task<> HandInForm::addLocalFiles(QStringList paths) {
    if (busy_ || !_acceptsFiles())
        co_return;
    QPointer<HandInForm> self = this;
    QFuture<ReadFiles> reading = QtConcurrent::run(_readFiles, paths);
    const ReadFiles read = co_await reading;
    if (!self)
        co_return;
    if (!read.refused.isEmpty())
        toast(this, u"Could not add "_s + read.refused.join(u", "_s) +
                        u": only files that can be read are added."_s);
    // Sending may have started during the reading. Files added then would not be in the post, yet
    // would be cleared with the others when it succeeds.
    if (read.files.isEmpty() || busy_)
        co_return;
    picked_.append(read.files);
    _syncPicked();
}

void HandInForm::toggleRemoved(qint64 id) {
    if (busy_)
        return;
    // removeOne is false when the id was not in the list, so one call both tests and unmarks. For
    // file 7 the first press appends it, and the second takes it out again.
    if (!removed_.removeOne(id))
        removed_.append(id);
    _sync();
}

QCoro::Task<> HandInForm::pick() {
    if (busy_)
        co_return;
    QPointer<HandInForm> self = this;
    FileChooser* chooser = Platform::fileChooser();
    if (!chooser) {
        toast(this, u"Files cannot be chosen on this computer."_s);
        co_return;
    }
    const QStringList anyType;
    QList<UploadFile> chosen = co_await chooser->choose(window(), anyType, true);
    // An empty choice changes nothing, so the files picked earlier stay.
    if (!self || chosen.isEmpty())
        co_return;
    picked_.append(chosen);
    _syncPicked();
}

// Only asks for the end. The waiting handIn call then throws with the code "cancelled", and submit
// tidies up from there. With no post running this does nothing.
void HandInForm::cancel() {
    if (cancel_)
        cancel_->cancel();
}

void HandInForm::_progress(qint64 sent, qint64 total) {
    // Without a usable total there is no percentage to work out, and a report that comes after the
    // sending must not show one again.
    if (!busy_ || total <= 0) {
        percent_->clear();
        return;
    }
    // Whole-number arithmetic, rounded down: 900 of 2000 bytes gives 45. The clamp keeps the text
    // between 0% and 100%.
    const qint64 percent = std::clamp<qint64>(sent * 100 / total, 0, 100);
    percent_->setText(QString::number(percent) + u'%');
    percent_->setVisible(true);
}

// Runs one hand-in from lock to unlock. The post ends in one of four ways: an answer, a cancel, a
// lost connection or an error from the service. A lost connection is turned into an answer or an
// error by asking the service, so the closing part only has to deal with the other three.
QCoro::Task<> HandInForm::submit() {
    if (busy_)
        co_return;
    QPointer<HandInForm> self = this;
    // Set before the first wait, so a second press or Enter returns at the top and the work is not
    // sent twice.
    busy_ = true;
    errors_.clear();
    percent_->clear();
    _sync();

    // Taken into locals because the members cannot be read once the form has gone during a wait.
    Api* api = &session_->api();
    const QString slug = slug_;
    const qint64 id = assignment_.id;
    // Copies, not moves, of the form's lists: if the post fails, the files and marks are still
    // there to be sent again or kept as a draft.
    HandInPost post{body_->toPlainText(), removed_, picked_};
    HandInProgress progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->_progress(sent, total);
    };
    // Not a child of the form: it outlives the form until the post has ended.
    const std::unique_ptr<ApiCancel> canceller = std::make_unique<ApiCancel>();
    // cancel() and the destructor reach the running post through this pointer; the local
    // unique_ptr remains the owner.
    cancel_ = canceller.get();
    QPointer<ApiCancel> cancel = cancel_;

    std::optional<HandInAnswer> answer;
    bool cancelled = false;
    std::optional<QString> lostOnTheWay; // the connection failed: the work may have arrived all the same
    try {
        answer = co_await handIn(api, slug, id, std::move(post), progress, cancel);
    } catch (const ApiException& e) {
        if (!self)
            co_return;
        // A cancel and a lost connection get their own handling; other failures become messages.
        // An error without fields is filed under "_", so that it is shown although it belongs to
        // no input.
        if (e.code() == u"cancelled"_s)
            cancelled = true;
        else if (e.code() == u"offline"_s)
            lostOnTheWay = e.message();
        else
            errors_ = e.fields().isEmpty() ? ApiException::Fields{{u"_"_s, e.message()}} : e.fields();
    }
    if (!self)
        co_return;
    // The post is over, so cancel() and the destructor must find nothing to call off.
    cancel_ = nullptr;

    if (lostOnTheWay) {
        // A time-out or a dropped connection says nothing of whether the work
        // arrived: the service is asked before sending again is offered.
        percent_->setText(u"Checking whether your work arrived..."_s);
        percent_->setVisible(true);
        std::optional<Assignment> now;
        try {
            now = co_await fetchAssignment(api, slug, id);
        } catch (const std::exception&) { // still unreachable, or an answer that cannot be read
        }
        if (!self)
            co_return;
        // If revision 2 was open here and the service now has revision 3, the work did arrive and
        // counts as handed in. Whether it was a change is read from the form's own submission,
        // which is still the state before sending.
        if (now && _newer(now->submission, submission()))
            answer = HandInAnswer{now->submission->late, submission().has_value()};
        else
            errors_ = {{u"_"_s, *lostOnTheWay}};
    }

    if (answer) {
        const QString notice = answer->late          ? u"Handed in (late)."_s
                               : answer->resubmitted ? u"Your changes have been handed in."_s
                                                     : u"Handed in. Well done."_s;
        toast(this, notice);
        // Cleared before the page reloads, together with the kept draft, so that the work just
        // sent is not offered again.
        picked_.clear();
        removed_.clear();
        drafts_->dropHandIn(slug, id);
        // The sending is over before the page loads the assignment again, which
        // replaces this form: the keyboard goes back from "Cancel" to the send
        // button, and from there to the new form's (nothing runs in between, so
        // it cannot be pressed twice).
        busy_ = false;
        percent_->clear();
        _sync();
        // The page loads the assignment again, which replaces this form.
        Done done = onDone_;
        // Called through the local copy, since onDone_ goes away with the form if the reload
        // replaces it while this is still running.
        if (done)
            co_await done();
        if (!self)
            co_return;
    } else if (cancelled) {
        toast(this, u"The hand-in was cancelled."_s);
    }
    // Frees the form after a cancel or an error, with text and files untouched, so that the
    // learner can try again. After a success this repeats what was done before the reload, for a
    // form that was not replaced.
    busy_ = false;
    percent_->clear();
    _sync();
}

void HandInForm::_syncPicked() {
    if (!pickedRow_)
        return;
    auto* flow = pickedRow_->layout();
    // Taken out first and put back at the end, so the button stays behind the last chip.
    flow->removeWidget(addFiles_);
    // Deleted later and not at once, because this can run inside the click of a chip's own remove
    // button, which must live until its signal has been delivered.
    for (QWidget* old : pickedRow_->findChildren<FileChip*>(u"picked-file"_s, Qt::FindDirectChildrenOnly)) {
        flow->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    for (qsizetype index = 0; index < picked_.size(); ++index) {
        const UploadFile& file = picked_[index];
        auto* chip =
            new FileChip(u"upload"_s, file.name + u" ("_s + fileSize(file.size()) + u')', pickedRow_);
        chip->setObjectName(u"picked-file"_s);
        QToolButton* remove = chip->setAction(u"close"_s, u"Remove this file"_s);
        remove->setEnabled(!busy_);
        // Chips are rebuilt after every change, so the index stays true.
        connect(remove, &QToolButton::clicked, this, [this, index] {
            // The bounds are tested as well, so a click from a chip already on its way out cannot
            // reach past the end of the list.
            if (busy_ || index >= picked_.size())
                return;
            picked_.removeAt(index);
            _syncPicked();
        });
        flow->addWidget(chip);
    }
    flow->addWidget(addFiles_);
}

// Brings the controls in line with busy_, errors_, removed_, picked_ and restored_. It changes
// none of these, so it can be called again at any time after the constructor has built the
// widgets.
void HandInForm::_sync() {
    messages_->setMessages(distinctMessages(errors_));
    showFieldError(bodyError_, fieldError(errors_, u"body"_s), body_);
    body_->setReadOnly(busy_);

    if (handedIn_) {
        // The chips hold no list of their own; removed_ is the truth, and the marks are set afresh
        // from it each time.
        handedIn_->setRemoved(QSet<qint64>(removed_.cbegin(), removed_.cend()));
        for (FileChip* chip : handedIn_->chips())
            if (chip->action())
                chip->action()->setEnabled(!busy_);
    }
    _syncPicked();
    if (addFiles_)
        addFiles_->setEnabled(!busy_);

    draftNote_->setVisible(restored_);
    for (QPushButton* button : draftNote_->findChildren<QPushButton*>())
        button->setEnabled(!busy_);
    send_->setText(busy_ ? u"Sending..."_s : submission() ? u"Hand in changes"_s : u"Hand in"_s);
    // The keyboard stays on the form: a send button that is disabled under it
    // would hand the focus on to the top bar (where Escape no longer leaves
    // the page), so it moves to "Cancel" while the work is sent, and back.
    const bool sendFocused = send_->hasFocus();
    // Both are read before anything is hidden or disabled, because either change makes Qt move the
    // focus away and the answer would be lost.
    const bool cancelFocused = cancelButton_->hasFocus();
    // Cancel has to be visible before it can take the focus, and send has to be enabled again
    // before it gets it back, hence the order of the steps below.
    cancelButton_->setVisible(busy_);
    if (busy_ && sendFocused)
        cancelButton_->setFocus(Qt::OtherFocusReason);
    send_->setEnabled(!busy_);
    if (!busy_ && cancelFocused)
        send_->setFocus(Qt::OtherFocusReason);
    // Shown only while sending and only when there is something to say, so no empty label stands
    // beside the button before the first report.
    percent_->setVisible(busy_ && !percent_->text().isEmpty());
}
