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

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* _line(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, colour);
    return label;
}

} // namespace

HandInForm::HandInForm(Session* session, QString slug, Assignment assignment, Done onDone, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , assignment_(std::move(assignment))
    , onDone_(std::move(onDone)) {
    setObjectName(u"hand-in-form"_s);
    const std::optional<Submission>& sub = submission();
    const QString& type = submissionType();

    auto* content = new QWidget;
    content->setObjectName(u"hand-in-content"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(0);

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
    body_->setPlainText(sub ? sub->body : QString());
    answerLabel->setBuddy(body_);
    answerColumn->addWidget(body_);
    bodyError_ = fieldErrorLine(answerBlock);
    bodyError_->setObjectName(u"answer-error"_s);
    answerColumn->addWidget(bodyError_);
    answerBlock->setVisible(type != u"file"_s);
    column->addWidget(answerBlock);

    if (type != u"text"_s) {
        const QList<Attachment> files = sub ? sub->files : QList<Attachment>();
        if (!files.isEmpty()) {
            auto* label = _line(u"Files already handed in"_s, Brand::text, content);
            label->setFont(Brand::body(13, QFont::Bold));
            column->addWidget(label);
            column->addSpacing(8);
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

    _sync();
}

HandInForm::~HandInForm() {
    // A hand-in still on its way when the page goes is called off, once this
    // form is gone (the call-off resumes the hand-in, which must find no form).
    if (cancel_)
        QTimer::singleShot(0, cancel_.data(), &ApiCancel::cancel);
}

void HandInForm::toggleRemoved(qint64 id) {
    if (busy_)
        return;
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
    if (!self || chosen.isEmpty())
        co_return;
    picked_.append(chosen);
    _syncPicked();
}

void HandInForm::cancel() {
    if (cancel_)
        cancel_->cancel();
}

void HandInForm::_progress(qint64 sent, qint64 total) {
    if (!busy_ || total <= 0) {
        percent_->clear();
        return;
    }
    const qint64 percent = std::clamp<qint64>(sent * 100 / total, 0, 100);
    percent_->setText(QString::number(percent) + u'%');
    percent_->setVisible(true);
}

QCoro::Task<> HandInForm::submit() {
    if (busy_)
        co_return;
    QPointer<HandInForm> self = this;
    busy_ = true;
    errors_.clear();
    percent_->clear();
    _sync();

    Api* api = &session_->api();
    const QString slug = slug_;
    const qint64 id = assignment_.id;
    HandInPost post{body_->toPlainText(), removed_, picked_};
    HandInProgress progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->_progress(sent, total);
    };
    // Not a child of the form: it outlives the form until the post has ended.
    const std::unique_ptr<ApiCancel> canceller = std::make_unique<ApiCancel>();
    cancel_ = canceller.get();
    QPointer<ApiCancel> cancel = cancel_;

    std::optional<HandInAnswer> answer;
    bool cancelled = false;
    try {
        answer = co_await handIn(api, slug, id, std::move(post), progress, cancel);
    } catch (const ApiException& e) {
        if (!self)
            co_return;
        if (e.code() == u"cancelled"_s)
            cancelled = true;
        else
            errors_ = e.fields().isEmpty() ? ApiException::Fields{{u"_"_s, e.message()}} : e.fields();
    }
    if (!self)
        co_return;
    cancel_ = nullptr;

    if (answer) {
        const QString notice = answer->late          ? u"Handed in (late)."_s
                               : answer->resubmitted ? u"Your changes have been handed in."_s
                                                     : u"Handed in. Well done."_s;
        toast(this, notice);
        picked_.clear();
        removed_.clear();
        // The page loads the assignment again, which replaces this form.
        Done done = onDone_;
        if (done)
            co_await done();
        if (!self)
            co_return;
    } else if (cancelled) {
        toast(this, u"The hand-in was cancelled."_s);
    }
    busy_ = false;
    _sync();
}

void HandInForm::_syncPicked() {
    if (!pickedRow_)
        return;
    auto* flow = pickedRow_->layout();
    flow->removeWidget(addFiles_);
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
            if (busy_ || index >= picked_.size())
                return;
            picked_.removeAt(index);
            _syncPicked();
        });
        flow->addWidget(chip);
    }
    flow->addWidget(addFiles_);
}

void HandInForm::_sync() {
    messages_->setMessages(distinctMessages(errors_));
    showFieldError(bodyError_, fieldError(errors_, u"body"_s), body_);
    body_->setReadOnly(busy_);

    if (handedIn_) {
        handedIn_->setRemoved(QSet<qint64>(removed_.cbegin(), removed_.cend()));
        for (FileChip* chip : handedIn_->chips())
            if (chip->action())
                chip->action()->setEnabled(!busy_);
    }
    _syncPicked();
    if (addFiles_)
        addFiles_->setEnabled(!busy_);

    send_->setText(busy_ ? u"Sending..."_s : submission() ? u"Hand in changes"_s : u"Hand in"_s);
    send_->setEnabled(!busy_);
    percent_->setVisible(busy_ && !percent_->text().isEmpty());
    cancelButton_->setVisible(busy_);
}
