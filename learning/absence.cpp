/*
 * Shows one missed class and, while its record is open, lets a reason be picked, explained and
 * sent. The page's Loader fetches the record and `_build` lays it out; an open record gets a Form,
 * which holds the state of the reply and shows it through `_sync`. `_send` passes the reason to
 * the server and, once it is accepted, closes the page through `_close`. `confirmBack` leaves the
 * question of going away to the form's `confirmLeave`. Drafts are kept under the record's id
 * outside the page, so a send that ends after the page is gone can still clear its draft.
 */
#include "learning/absence.h"

#include "api/api_exception.h"
#include "ui/enter_key.h"
#include "ui/growing_text_edit.h"
#include "ui/long_text.h"
#include "ui/tab_order.h"

#include "learning/drafts.h"
#include "records/learning.h"
#include "session/session.h"
#include "ui/page_stack.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"
#include "ui/unsent_work.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// The reasons, the note and "Send reason" for an absence still open. Built once
// for the loaded record; `_sync` updates what depends on the page's state.
class AbsencePage::Form : public QWidget {
public:
    // Copies what it needs out of `data` and keeps no reference to it. The order matters at the
    // end: a kept draft is put into the note box once that exists, and `_sync` comes last because
    // it touches controls made all through this constructor.
    Form(AbsencePage* page, Session* session, qint64 id, const Absence& data)
        : QWidget(page)
        , page_(page)
        , session_(session)
        , id_(id)
        , classTitle_(data.classTitle)
        , given_(data.reason)
        , drafts_(Drafts::of(session)) {
        setObjectName(u"absence-form"_s);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 14, 18, 18);
        layout->setSpacing(0);

        // A draft kept from earlier in this run: said, with a way to let it go.
        draftNote_ = new QWidget(this);
        draftNote_->setObjectName(u"reason-draft"_s);
        auto* noteLine = new QHBoxLayout(draftNote_);
        noteLine->setContentsMargins(0, 0, 0, 10);
        noteLine->setSpacing(8);
        noteLine->addWidget(textLabel(u"This is your reason from earlier. It has not been sent yet."_s,
                                      textFont(TextRole::body), Brand::muted, true, draftNote_),
                            1);
        discard_ = new QPushButton(u"Discard draft"_s, draftNote_);
        discard_->setObjectName(u"discard-draft"_s);
        discard_->setFlat(true);
        discard_->setCursor(Qt::PointingHandCursor);
        connect(discard_, &QPushButton::clicked, this, [this] { discardDraft(); });
        noteLine->addWidget(discard_);
        draftNote_->hide();
        layout->addWidget(draftNote_);

        messages_ = new FormErrors(FormErrors::Look::lines, this);
        messages_->setObjectName(u"absence-errors"_s);
        messages_->setLineName(u"absence-error"_s);
        messages_->setGapBelow(10);
        layout->addWidget(messages_);

        // The school's reasons, in the order sent.
        group_ = new QButtonGroup(this);
        for (const AbsenceReason& reason : data.reasons) {
            auto* radio = new QRadioButton(this);
            LongText::setButtonText(radio, reason.wording);
            const QString& code = reason.code;
            radio->setObjectName(u"reason-"_s + code);
            radio->setProperty("code", code);
            radio->setMinimumHeight(32);
            radio->setCursor(Qt::PointingHandCursor);
            group_->addButton(radio);
            layout->addWidget(radio);
        }
        // buttonClicked comes from a user's click, not from the setChecked in `_sync`. So
        // `chosen_` stays empty while the radio of the reason already given is merely shown as
        // checked, and `hasDraft` does not take that for a new choice.
        connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
            chosen_ = button->property("code").toString();
            _sync();
        });

        layout->addSpacing(14);
        auto* noteLabel = textLabel(u"More detail (needed for \"Other\")"_s, TextRole::body, this);
        noteLabel->setFont(Brand::body(13, QFont::Medium));
        layout->addWidget(noteLabel);
        layout->addSpacing(6);
        // The note box: at least two and at most five lines high, growing with its text.
        note_ = new GrowingTextEdit(2, 5, this);
        note_->setObjectName(u"note"_s);
        noteLabel->setBuddy(note_);
        layout->addWidget(note_);
        noteError_ = fieldErrorLine(this);
        noteError_->setObjectName(u"note-error"_s);
        noteError_->setContentsMargins(2, 4, 0, 0);
        layout->addWidget(noteError_);

        layout->addSpacing(16);
        send_ = new QPushButton(this);
        send_->setObjectName(u"send-reason"_s);
        send_->setProperty("primary", true);
        send_->setCursor(Qt::PointingHandCursor);
        // With no reason in effect nothing is sent; `_sync` keeps the button disabled in that case
        // too.
        connect(send_, &QPushButton::clicked, this, [this] {
            if (const auto reason = _inEffect())
                _send(*reason);
        });
        layout->addWidget(send_, 0, Qt::AlignLeft);
        submitOnEnter(this, send_);
        TabOrder::focusFirstFieldWhenShown(this);

        // Called later, so it reads the state of that moment: a send under way is named as such, a
        // draft is listed plainly, and with neither the list is empty. The busy case comes first
        // because the text being sent still counts as a draft until `sent_` is set.
        UnsentWork::add(this, [this] {
            UnsentWork::Lines lines;
            const QString line = u"Your reason for missing “"_s + classTitle_ + u"”"_s;
            if (busy_)
                lines.append({Drafts::reasonKey(id_), line + u", still being sent"_s});
            else if (hasDraft())
                lines.append({Drafts::reasonKey(id_), line});
            return lines;
        });
        if (const std::optional<ReasonDraft> kept = drafts_->reason(id_)) {
            chosen_ = kept->chosen;
            note_->setPlainText(kept->note);
            restored_ = true;
        }
        _sync();
    }

    // A reason picked other than the one given, or a note typed, and not sent.
    bool hasDraft() const {
        // With "ill" already given, picking "ill" again and typing no note is no draft; picking
        // "travel" is one, and so is a note alone.
        return !sent_ && ((chosen_ && chosen_ != given_) || !note_->toPlainText().isEmpty());
    }

    // Whether the page may be left (see HandInForm::confirmLeave).
    QCoro::Task<bool> confirmLeave() {
        // The questions below are awaited, and the form can be destroyed meanwhile. `self` turns
        // null then, so it is checked after each wait before a member is read.
        QPointer<Form> self = this;
        if (sent_)
            co_return true;
        if (busy_) {
            AskText text{
                .title = u"Leave while sending?"_s,
                .body = u"Your reason is still being sent. If you leave now, you will not see whether it "
                        u"arrived. It stays here as a draft until it has."_s,
                .choices = {{u"Leave"_s, u"leave"_s}, {u"Stay"_s, u"stay"_s, true}}};
            const QString answer = co_await ask(this, std::move(text));
            // The form is already gone, so there is nothing left to hold back.
            if (!self)
                co_return true;
            // Only the answer "leave" lets the page go; whatever else comes back means staying.
            if (answer != u"leave"_s)
                co_return false;
            // The send may have ended while the question was open, so `busy_` is read again:
            // keeping a draft after a success would bring back a reason that has already arrived.
            // If it is still running, `_send` drops this draft when it succeeds.
            if (busy_)
                _keep();
            co_return true;
        }
        // Nothing unsent is left. If the form opened with a kept draft, the user has since emptied
        // it, and the stored copy must go too or it would return at the next visit.
        if (!hasDraft()) {
            if (restored_)
                drafts_->dropReason(id_);
            co_return true;
        }
        // The user agreed to keep this draft on an earlier visit, so it is stored again with the
        // latest changes and without a second question.
        if (restored_) {
            _keep();
            co_return true;
        }
        const DraftChoice choice = co_await askToKeepDraft(
            this, u"Your reason has not been sent. ORLAVI can keep it until you close the app, so that "
                  u"it is here when you open this missed class again."_s);
        if (!self)
            co_return true;
        if (choice == DraftChoice::keep) {
            _keep();
            co_return true;
        }
        if (choice == DraftChoice::discard) {
            drafts_->dropReason(id_);
            co_return true;
        }
        // Neither kept nor discarded: the page stays, with its text untouched.
        co_return false;
    }

private:
    // Stores the user's own pick, not `_inEffect()`: an empty `chosen_` stays empty, so the
    // reopened form falls back to the reason given.
    void _keep() { drafts_->keepReason(id_, ReasonDraft{classTitle_, chosen_, note_->toPlainText()}); }

    QCoro::Task<> discardDraft() {
        if (busy_)
            co_return;
        QPointer<Form> self = this;
        ConfirmText text{.title = u"Discard your draft?"_s,
                         .body = u"The reason you picked and the note you typed here are let go."_s,
                         .action = u"Discard"_s};
        const bool sure = co_await confirm(this, std::move(text));
        // `busy_` is checked a second time because a send could have started while the question
        // was open, and the fields must not be cleared under it.
        if (!self || !sure || busy_)
            co_return;
        drafts_->dropReason(id_);
        chosen_.reset();
        note_->clear();
        restored_ = false;
        // The radio rows back to the reason given (none checked when there is none).
        group_->setExclusive(false);
        for (QAbstractButton* radio : group_->buttons())
            radio->setChecked(false);
        group_->setExclusive(true);
        _sync();
    }

    // The reason picked here, else the one already given.
    std::optional<QString> _inEffect() const { return chosen_ ? chosen_ : given_; }

    // Brings the controls in line with the state. Call it after each change to `chosen_`, `busy_`,
    // `errors_` or `restored_`; it may be called any number of times.
    void _sync() {
        const std::optional<QString> reason = _inEffect();
        // Only ever checks a radio; the exclusive group unchecks the one before it. With no reason
        // in effect, none is touched.
        for (QAbstractButton* radio : group_->buttons())
            if (reason && radio->property("code").toString() == *reason && !radio->isChecked())
                radio->setChecked(true);

        // `errors_` is used twice: all its messages go into the lines above the reasons, and the
        // one for "note" also goes under the note box.
        messages_->setMessages(distinctMessages(errors_));
        showFieldError(noteError_, fieldError(errors_, u"note"_s), note_);

        draftNote_->setVisible(restored_);
        discard_->setEnabled(!busy_);
        send_->setText(busy_ ? u"Sending..."_s : u"Send reason"_s);
        // The reason already given is enough to send, so a user can add a note to it without
        // picking it again.
        send_->setEnabled(!busy_ && reason.has_value());
        for (QAbstractButton* radio : group_->buttons())
            radio->setEnabled(!busy_);
        note_->setReadOnly(busy_);
    }

    // Sends the reason and note, then closes the page or shows the errors. The form may be
    // destroyed during the wait, so what is needed afterwards whatever happens, the draft store
    // and the id, is held in locals.
    QCoro::Task<> _send(QString reason) {
        QPointer<Form> self = this;
        QPointer<Drafts> drafts = drafts_; // lives with the session, beyond the page
        const qint64 id = id_;
        busy_ = true;
        errors_.clear();
        _sync();
        const QString note = note_->toPlainText();
        bool sent = false;
        try {
            co_await sendAbsenceReason(&session_->api(), id_, reason, note);
            sent = true;
            // Arrived: a draft kept of it (the page was left meanwhile) is done with.
            if (drafts)
                drafts->dropReason(id);
        } catch (const ApiException& e) {
            // With the form gone there is nowhere to show the error. A draft kept on leaving
            // remains in Drafts, since only a success drops it.
            if (!self)
                co_return;
            // A failure without field errors still has to be seen: a bare message "Try later"
            // becomes the single entry "_" with that text, and so reaches the lines above the
            // reasons.
            errors_ = e.fields().isEmpty() ? ApiException::Fields{{u"_"_s, e.message()}} : e.fields();
        }
        if (!self)
            co_return;
        busy_ = false;
        if (sent) {
            // Set before the page closes, so that `confirmLeave` lets it go without a question and
            // `hasDraft` no longer reports the text as unsent. After `_close` nothing of the form
            // is used, as the page may be on its way out.
            sent_ = true;
            toastOnReturn(page_, u"Thank you. The teacher will see your reason."_s);
            _sync();
            page_->_close();
            co_return;
        }
        _sync();
    }

    AbsencePage* page_;
    Session* session_;
    qint64 id_;
    QString classTitle_;
    std::optional<QString> given_;
    // Empty until the user picks a reason or a kept draft brings one; `_inEffect` then falls back
    // to `given_`.
    std::optional<QString> chosen_;
    Drafts* drafts_;
    // True from the start of a send until its answer; the controls are locked meanwhile.
    bool busy_ = false;
    bool sent_ = false;
    // The form opened with a kept draft that has not been discarded. It shows the draft line and
    // makes `confirmLeave` keep changes unasked.
    bool restored_ = false;
    ApiException::Fields errors_; // field errors of the last failed send, "_" for a message alone

    QWidget* draftNote_;
    QPushButton* discard_;
    FormErrors* messages_;
    QButtonGroup* group_;
    QPlainTextEdit* note_;
    QLabel* noteError_;
    QPushButton* send_;
};

AbsencePage::AbsencePage(Session* session, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , id_(id) {
    setObjectName(u"absence-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch captures the api pointer and the id by value, not the page.
    layout->addWidget(new Loader([api = &session_->api(), id] { return fetchAbsence(api, id); },
                                 [this](const Absence& data) { return _build(data); }, this));
}

AbsencePage::~AbsencePage() = default;

QString AbsencePage::title() {
    return u"Missed class"_s;
}

// `form_` is null until the record has loaded and stays null for a closed one; there is nothing to
// lose then, so going back is allowed at once.
QCoro::Task<bool> AbsencePage::confirmBack() {
    QPointer<Form> form = form_;
    if (!form)
        co_return true;
    const bool mayGo = co_await form->confirmLeave();
    co_return mayGo;
}

QWidget* AbsencePage::_build(const Absence& data) {
    auto* title = new PageTitle(data.classTitle, data.student + u" · "_s + when(data.missedAt));

    Row status;
    status.title = data.label;
    if (data.replyBy)
        status.subtitles = {u"Give a reason by "_s + when(data.replyBy)};
    auto* statusRow = new RowWidget(status);
    statusRow->setObjectName(u"absence-status"_s);
    auto* statusSection = new Section(u"Status"_s, {statusRow});

    QWidget* reasonPart = nullptr;
    // Only an open record gets a form. Otherwise `form_` stays null and a fixed text takes the
    // place of the reasons.
    if (data.open) {
        form_ = new Form(this, session_, id_, data);
        reasonPart = new Section(u"Why was the class missed?"_s, {form_});
    } else {
        auto* closed =
            textLabel(u"This can no longer be changed here. Speak to the teacher if something is wrong."_s,
                      textFont(TextRole::body), Brand::muted, true);
        closed->setObjectName(u"absence-closed"_s);
        reasonPart = closed;
    }
    return new PageBody({title, statusSection, reasonPart}, 680);
}

// `sent()` goes out first, while the page is still in place. Without a page stack, or with nothing
// pushed on it, the signal is all that happens.
void AbsencePage::_close() {
    emit sent();
    if (PageStack* stack = PageStack::of(this); stack && stack->depth() > 0)
        stack->back();
}

// Without a page stack around `from` nothing is pushed and the answer is false, which tells the
// opener not to reload.
QCoro::Task<bool> openAbsencePage(QWidget* from, Session* session, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    const bool back = co_await stack->push(new AbsencePage(session, id), AbsencePage::title());
    co_return back;
}
