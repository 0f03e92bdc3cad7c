#include "ui/dialogs.h"

#include "ui/accessible_role.h"
#include "ui/announce.h"
#include "ui/enter_key.h"
#include "ui/form_errors.h"
#include "ui/page_stack.h"
#include "ui/text_color.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultNoticeMs = 4000;
// Shared by the queues of all windows and read when a notice appears, so a change leaves the one
// on show alone.
int noticeMs = defaultNoticeMs;
constexpr int noticeWidth = 480;
constexpr int noticeBottom = 24;

// Hears how a dialog ended, in the next turn of the event loop: after the click
// that closed it has been handled, and also when the dialog was destroyed
// without closing.
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit DialogWaiter(Dialog* dialog) {
        connect(
            dialog, &Dialog::finished, this, [this](int result) { emit ended(result); },
            Qt::QueuedConnection);
        connect(
            dialog, &QObject::destroyed, this, [this] { emit ended(Dialog::dismissed); },
            Qt::QueuedConnection);
    }
signals:
    void ended(int result);
};

// The notices of one window, shown one after another.
class NoticeQueue : public QObject {
    Q_OBJECT
public:
    explicit NoticeQueue(QWidget* window)
        : QObject(window)
        , window_(window) {
        setObjectName(u"notices"_s);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { _expired(); });
        window->installEventFilter(this);
        // Where the keyboard came from when it went onto a notice's actions.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (current_ && now && current_->isAncestorOf(now) && !(old && current_->isAncestorOf(old)))
                focusBefore_ = old;
        });
    }

    // The queue is a direct child of its window, found by the name its constructor sets, so a
    // window has one queue and destroys it along with itself.
    static NoticeQueue* of(QWidget* window) {
        auto* queue = window->findChild<NoticeQueue*>(u"notices"_s, Qt::FindDirectChildrenOnly);
        return queue ? queue : new NoticeQueue(window);
    }

    // A notice of `page`: it shows only while that page is open.
    void add(const QString& text, QList<NoticeAction> actions, QWidget* page) {
        connect(page, &QObject::destroyed, this, &NoticeQueue::_pageClosed, Qt::UniqueConnection);
        waiting_.append({text, std::move(actions), page});
        // Never more than one waits: the one on show makes way for it.
        if (!current_ || waiting_.size() > 1)
            _next();
    }

    // Every notice gone at once, the one on show too.
    void clear() {
        waiting_.clear();
        _next();
    }

    bool hasFocus() const { return current_ && current_->isAncestorOf(QApplication::focusWidget()); }

    QStringList texts() const {
        QStringList all;
        // What is on show: a notice whose page has closed is hidden at once.
        if (current_ && !current_->isHidden())
            all.append(currentText_);
        for (const Waiting& notice : waiting_)
            all.append(notice.text);
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize)
            _place();
        return QObject::eventFilter(watched, event);
    }

private:
    struct Waiting {
        QString text;
        QList<NoticeAction> actions;
        QPointer<QWidget> page; // the page that asked for it
    };

    // A page has closed: its notices go, the one on show at once. The next one
    // shows in a moment: the page may be going with the whole window. (A widget
    // says it is destroyed before pointers to it are cleared: compared by address.)
    void _pageClosed(QObject* page) {
        waiting_.removeIf([page](const Waiting& notice) { return notice.page.data() == page; });
        if (!current_ || currentPage_.data() != page)
            return;
        currentPage_ = nullptr;
        _giveBackFocus();
        current_->hide();
        QTimer::singleShot(0, this, [this] {
            if (current_ && !currentPage_)
                _next();
        });
    }

    // A notice with actions stays while the pointer or the keyboard is on it.
    void _expired() {
        if (current_ && (current_->underMouse() || current_->isAncestorOf(QApplication::focusWidget()))) {
            timer_.start(1000);
            return;
        }
        _next();
    }

    // The keyboard is on the notice that goes (an action pressed, its page
    // closed): it goes back to where it came from, else into the page on show,
    // never on to the top bar.
    void _giveBackFocus() {
        if (!hasFocus())
            return;
        QWidget* back = focusBefore_;
        if (back && back->window() == window_ && back->isVisible() && back->isEnabled()) {
            back->setFocus(Qt::OtherFocusReason);
            return;
        }
        for (PageStack* stack : window_->findChildren<PageStack*>())
            if (stack->isVisible()) {
                stack->takeFocus();
                return;
            }
    }

    void _next() {
        if (current_) {
            _giveBackFocus();
            current_->hide();
            current_->deleteLater();
            current_ = nullptr;
        }
        if (waiting_.isEmpty())
            return;
        Waiting notice = waiting_.takeFirst();
        currentText_ = notice.text;
        currentPage_ = notice.page;
        current_ = notice.actions.isEmpty() ? _plain(notice.text) : _withActions(notice.text, notice.actions);
        // Screen readers say it as it appears, wherever the user is.
        Announce::mark(current_, Announce::Kind::alert);
        _place();
        current_->show();
        current_->raise();
        // Time to read the notice and reach its buttons.
        timer_.start(notice.actions.isEmpty() ? noticeMs : noticeMs * 2);
    }

    QLabel* _text(const QString& text, QWidget* parent) {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(Brand::body(14));
        return label;
    }

    QWidget* _plain(const QString& text) {
        QLabel* label = _text(text, window_);
        label->setObjectName(u"toast"_s);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            u"QLabel#toast { background: %1; color: %2; border-radius: 8px; padding: 14px 16px; }"_s.arg(
                Brand::css(Brand::ink), Brand::css(Brand::onFill)));
        return label;
    }

    // The text at the left, the actions as text buttons at the right. An
    // action closes the notice.
    QWidget* _withActions(const QString& text, const QList<NoticeAction>& actions) {
        auto* frame = new QFrame(window_);
        frame->setObjectName(u"toast"_s);
        frame->setStyleSheet(
            u"QFrame#toast { background: %1; border-radius: 8px; }"
            u"QLabel { color: %3; background: transparent; }"
            u"QPushButton { color: %2; background: transparent; border: none; padding: 6px 8px; }"
            u"QPushButton:hover, QPushButton:focus { color: %3; }"_s.arg(
                Brand::css(Brand::ink), Brand::css(Brand::noticeLink), Brand::css(Brand::onFill)));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(4);
        QLabel* label = _text(text, frame);
        label->setObjectName(u"toast-text"_s);
        row->addWidget(label, 1);
        for (const NoticeAction& action : actions) {
            auto* button = new QPushButton(action.text, frame);
            button->setObjectName(action.objectName);
            button->setFont(Brand::body(14, QFont::DemiBold));
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::StrongFocus);
            row->addWidget(button, 0, Qt::AlignVCenter);
            connect(button, &QPushButton::clicked, this, [this, run = action.run] {
                // Closed first: the action may show a notice of its own.
                _next();
                if (run)
                    run();
            });
        }
        return frame;
    }

    void _place() {
        if (!current_)
            return;
        const int width = std::min(noticeWidth, std::max(0, window_->width() - 32));
        current_->ensurePolished(); // the style sheet's padding counts in the height
        const int height = std::max(current_->heightForWidth(width), current_->minimumSizeHint().height());
        current_->setGeometry((window_->width() - width) / 2, window_->height() - noticeBottom - height,
                              width, height);
    }

    QWidget* window_;
    QPointer<QWidget> current_;
    QString currentText_;
    QPointer<QWidget> currentPage_;
    QPointer<QWidget> focusBefore_;
    QList<Waiting> waiting_;
    QTimer timer_;
};

QLabel* _bodyLabel(const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(u"dialog-body"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setFont(Brand::body(14));
    setTextColor(label, Brand::muted);
    return label;
}

} // namespace

// --- Dialog ---

Dialog::Dialog(QWidget* context, const QString& title, int contentWidth)
    : QWidget(context ? context->window() : nullptr) {
    setObjectName(u"dialog"_s);
    setAccessibleName(title);
    AccessibleRole::give(this, QAccessible::Dialog);
    if (!parentWidget())
        setWindowFlag(Qt::Dialog); // nothing to sit over: a window of its own
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRing", false); // it holds the focus only so that keys stay in the dialog
    hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    card_ = new QFrame(this);
    card_->setObjectName(u"dialog-card"_s);
    card_->setAttribute(Qt::WA_NoMousePropagation);
    card_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    card_->setStyleSheet(
        u"QFrame#dialog-card { background: %1; border-radius: 16px; }"_s.arg(Brand::css(Brand::surface)));
    outer->addWidget(card_, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new QLabel(title, card_);
    heading->setObjectName(u"dialog-title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setMaximumWidth(contentWidth);
    heading->setFont(Brand::heading(20, QFont::Bold));
    setTextColor(heading, Brand::ink);
    column->addWidget(heading);
    column->addSpacing(16);

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    column->addLayout(content_);
    column->addSpacing(24);

    buttons_ = new QHBoxLayout;
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    column->addLayout(buttons_);

    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

Dialog::~Dialog() {
    _unblockWindow(); // the window went away, or the dialog without closing
}

QPushButton* Dialog::addButton(const QString& text, bool filled, const QString& objectName) {
    auto* button = new QPushButton(text, card_);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    if (filled) {
        button->setProperty("primary", true);
        submitOnEnter(this, button);
    } else
        button->setFlat(true);
    buttons_->addWidget(button);
    return button;
}

void Dialog::open() {
    if (QWidget* window = parentWidget())
        previousFocus_ = window->focusWidget();
    if (PageStack* stack = PageStack::of(previousFocus_)) {
        previousStack_ = stack;
        previousPage_ = stack->pageOf(previousFocus_);
        previousSpot_ = FocusKeeper::spotOf(previousFocus_, previousPage_);
    }
    _fitWindow();
    show();
    raise();
    // The first field takes the focus; without one the dialog itself holds it so
    // that Escape works and the page below gets no keys.
    QWidget* first = nullptr;
    for (QWidget* w : card_->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w)) {
            first = w;
            break;
        }
    (first ? first : this)->setFocus(Qt::OtherFocusReason);
    _blockWindow();
}

namespace {
// How many open dialogs keep a widget of the window blocked; it is given back
// when the last of them closes, in whatever order they do.
const char* const blocksProperty = "dialogBlocks";
} // namespace

void Dialog::_blockWindow() {
    QWidget* window = parentWidget();
    if (!window || !blocked_.isEmpty())
        return;
    // The page under the card (and a dialog under this one) is read as
    // unavailable and takes no focus. Notices stay: they are said wherever the
    // user is, and their buttons are for the moment they show.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == this || child->isWindow() || child->objectName() == u"toast"_s ||
            child->objectName() == u"announcer"_s)
            continue;
        const int blocks = child->property(blocksProperty).toInt();
        if (blocks == 0 && !child->isEnabled())
            continue; // off for a reason of its own
        child->setProperty(blocksProperty, blocks + 1);
        if (blocks == 0)
            child->setEnabled(false);
        blocked_.append(child);
    }
}

void Dialog::_unblockWindow() {
    for (const QPointer<QWidget>& child : std::exchange(blocked_, {})) {
        if (!child)
            continue;
        const int blocks = child->property(blocksProperty).toInt() - 1;
        child->setProperty(blocksProperty, blocks > 0 ? QVariant(blocks) : QVariant());
        if (blocks <= 0)
            child->setEnabled(true);
    }
}

void Dialog::setBusy(bool busy) {
    busy_ = busy;
    for (QPushButton* button : card_->findChildren<QPushButton*>())
        if (buttons_->indexOf(button) >= 0)
            button->setEnabled(!busy);
}

void Dialog::done(int result) {
    if (finished_ || (busy_ && result != accepted))
        return;
    finished_ = true;
    hide();
    _unblockWindow();
    if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    else if (previousStack_ && previousPage_)
        previousStack_->giveFocusBack(previousPage_, previousSpot_);
    else if (previousFocus_)
        previousFocus_->setFocus(Qt::OtherFocusReason);
    // What had the keyboard went with its view while the dialog was up (a
    // child's profile left, another account in its place): the page on show takes it.
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* window = parentWidget(); window && (!focus || !focus->isVisible()))
        for (PageStack* stack : window->findChildren<PageStack*>())
            if (stack->isVisible()) {
                stack->takeFocus();
                break;
            }
    emit finished(result);
    deleteLater();
}

Dialog* Dialog::current(QWidget* window) {
    if (!window)
        return nullptr;
    const auto dialogs = window->window()->findChildren<Dialog*>(Qt::FindDirectChildrenOnly);
    // raise() moves a widget to the end of its parent's children, so the walk from the back meets
    // the front dialog first. Dialogs that are not yet open or already closed are passed over.
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if (!(*it)->isFinished() && (*it)->isVisible())
            return *it;
    return nullptr;
}

void Dialog::_fitWindow() {
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _fitWindow();
    return QWidget::eventFilter(watched, event);
}

bool Dialog::event(QEvent* event) {
    // While the dialog is up the window's shortcuts (F5, the page stack's Escape)
    // do not reach the page below: keys go to the dialog.
    if (event->type() == QEvent::ShortcutOverride) {
        // Except its own: Ctrl+Enter sends it from a box of several lines.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool send = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                          (key->modifiers() & Qt::ControlModifier);
        if (!send) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
            // rather than match it against shortcuts; it then reaches the focused control or
            // keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Dialog::mousePressEvent(QMouseEvent* event) {
    // The card stops its own clicks; what arrives here was outside it.
    event->accept();
    dismiss();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus. The dialog still exists when click()
        // returns, because done() only schedules the deletion.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
        break;
    default:
        break;
    }
    event->accept(); // modal: nothing leaks to the page below
}

void Dialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Brand::scrim);
}

bool Dialog::focusNextPrevChild(bool next) {
    // Tab cycles through the dialog's controls; the dialog itself is a stop only
    // when it has none.
    QWidget* w = focusWidget() ? focusWidget() : this;
    // The focus chain is a ring through the whole window, page below included, so widgets outside
    // the dialog are stepped over. With a single control the walk comes round to it again; the
    // limit ends a walk that finds no stop. Widgets with a focus proxy are skipped because they
    // would only pass the focus on.
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        const bool control = w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                             (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
        if (control || (w == this && (!focusWidget() || focusWidget() == this))) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Call this before the dialog can close: once `finished` has been emitted, only the destruction is
// left to hear, and that yields `dismissed`. The waiter lives in the coroutine's frame, so its
// connections end with the call.
QCoro::Task<int> awaitDialog(Dialog* dialog) {
    DialogWaiter waiter(dialog);
    const int result = co_await qCoro(&waiter, &DialogWaiter::ended);
    co_return result;
}

namespace {
// The field keeps its text, unchangeable while the work runs.
void _setReadOnly(QWidget* field, bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setReadOnly(readOnly);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(field))
        box->setReadOnly(readOnly);
}
} // namespace

QCoro::Task<QString> nothingToSubmit() {
    co_return QString();
}

QCoro::Task<> submitInDialog(Dialog* dialog, QPushButton* action, QString busyText, QCoro::Task<QString> work,
                             QLabel* errorLine, QWidget* field) {
    QPointer<Dialog> self = dialog;
    QPointer<QPushButton> button = action;
    const QString idle = action->text();
    dialog->setBusy(true);
    if (!busyText.isEmpty())
        action->setText(busyText);
    // The card is as wide as its buttons ask at once, not when the layout next runs.
    if (QLayout* layout = dialog->card()->layout())
        layout->activate();
    _setReadOnly(field, true);
    QString refusal;
    try {
        refusal = co_await std::move(work);
    } catch (...) {
        refusal = u"Something went wrong. Try again."_s;
    }
    if (!self || self->isFinished())
        co_return;
    if (button)
        button->setText(idle);
    self->setBusy(false);
    if (QLayout* layout = self->card()->layout())
        layout->activate();
    if (refusal.isEmpty()) {
        self->accept();
        co_return;
    }
    _setReadOnly(field, false);
    showFieldError(errorLine, refusal, field);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

namespace {
// A refused secret goes from the field; the message under it says why.
QCoro::Task<> _submitSecret(QPointer<Dialog> dialog, QPointer<QPushButton> action, QString busyText,
                            QPointer<QLineEdit> field, QLabel* error, DialogSubmit submit) {
    if (!dialog || !action || !field || dialog->isBusy())
        co_return;
    QCoro::Task<QString> work = submit(field->text());
    co_await submitInDialog(dialog, action, busyText, std::move(work), error, field);
    if (dialog && !dialog->isFinished() && field)
        field->clear();
}
} // namespace

// --- confirm, askSecret ---

QCoro::Task<bool> confirm(QWidget* context, ConfirmText text) {
    auto* dialog = new Dialog(context, text.title, 420);
    dialog->setObjectName(u"confirm"_s);
    dialog->content()->addWidget(_bodyLabel(text.body, 420, dialog->card()));
    QObject::connect(dialog->addButton(u"Cancel"_s, false, u"cancel"_s), &QPushButton::clicked, dialog,
                     [dialog] { dialog->reject(); });
    QObject::connect(dialog->addButton(text.action, true, u"action"_s), &QPushButton::clicked, dialog,
                     [dialog] { dialog->accept(); });
    dialog->open();
    const int result = co_await awaitDialog(dialog);
    // Both `rejected` (0) and `dismissed` (-1) become false. Neither the dialog nor `context` is
    // used after the wait, as the window may be gone by then.
    co_return result == Dialog::accepted;
}

QCoro::Task<QString> ask(QWidget* context, AskText text) {
    auto* dialog = new Dialog(context, text.title, 420);
    dialog->setObjectName(u"ask"_s);
    dialog->content()->addWidget(_bodyLabel(text.body, 420, dialog->card()));
    auto answer = std::make_shared<QString>();
    for (const AskChoice& choice : std::as_const(text.choices)) {
        const QString name = choice.objectName;
        QObject::connect(dialog->addButton(choice.text, choice.filled, name), &QPushButton::clicked, dialog,
                         [dialog, answer, name] {
                             *answer = name;
                             dialog->accept();
                         });
    }
    dialog->open();
    const int result = co_await awaitDialog(dialog);
    co_return result == Dialog::accepted ? *answer : QString();
}

QCoro::Task<std::optional<QString>> askSecret(QWidget* context, SecretText text) {
    auto* dialog = new Dialog(context, text.title, 380);
    dialog->setObjectName(u"ask-secret"_s);
    QWidget* card = dialog->card();

    auto* column = new QWidget(card);
    column->setFixedWidth(380);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_bodyLabel(text.body, 380, column), 0, Qt::AlignLeft);
    layout->addSpacing(14);

    auto* label = new QLabel(text.label, column);
    label->setObjectName(u"secret-label"_s);
    label->setFont(Brand::body(12, QFont::Medium));
    setTextColor(label, Brand::blue);
    layout->addWidget(label);
    layout->addSpacing(4);

    // The one buffer of this call: it goes with the dialog.
    auto* field = new QLineEdit(column);
    field->setObjectName(u"secret"_s);
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(text.label);
    field->setStyleSheet(u"QLineEdit { lineedit-password-character: 8226; }"_s);
    Qt::InputMethodHints hints =
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (text.digits)
        hints |= Qt::ImhPreferNumbers; // a hint only: letters are still accepted
    field->setInputMethodHints(hints);
    layout->addWidget(field);
    QLabel* error = fieldErrorLine(column);
    error->setObjectName(u"secret-error"_s);
    layout->addSpacing(4);
    layout->addWidget(error);
    dialog->content()->addWidget(column);

    QObject::connect(dialog->addButton(u"Cancel"_s, false, u"cancel"_s), &QPushButton::clicked, dialog,
                     [dialog] { dialog->reject(); });
    QPushButton* next = dialog->addButton(u"Continue"_s, true, u"continue"_s);
    if (text.submit) {
        QObject::connect(next, &QPushButton::clicked, dialog,
                         [dialog, next, field, error, submit = text.submit, busy = text.busyText] {
                             _submitSecret(dialog, next, busy, field, error, submit);
                         });
        QObject::connect(field, &QLineEdit::textEdited, error,
                         [error, field] { showFieldError(error, {}, field); });
    } else {
        QObject::connect(next, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    }

    // Taken as the dialog closes, then wiped from the field.
    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &Dialog::finished, field, [field, typed](int result) {
        if (result == Dialog::accepted)
            *typed = field->text();
        field->clear();
    });

    dialog->open();
    const int result = co_await awaitDialog(dialog);
    if (result != Dialog::accepted)
        co_return std::nullopt;
    co_return *typed;
}

// --- notices ---

void toast(QWidget* context, const QString& text) {
    toast(context, text, {});
}

namespace {

// The page a notice belongs to: the page of the page stack that `context` is
// on (not the part of it that asked, which the page may rebuild), else `context`.
QWidget* _noticePage(QWidget* context) {
    if (PageStack* stack = PageStack::of(context))
        if (QWidget* page = stack->pageOf(context))
            return page;
    return context;
}

} // namespace

void toast(QWidget* context, const QString& text, QList<NoticeAction> actions) {
    if (!context)
        return;
    QWidget* page = _noticePage(context);
    NoticeQueue::of(context->window())->add(text, std::move(actions), page);
}

namespace {
// For the page below one closing: hidden now, shown again in a moment.
void _toastOn(QWidget* page, const QString& text) {
    NoticeQueue::of(page->window())->add(text, {}, _noticePage(page));
}
} // namespace

void toastOnReturn(QWidget* page, const QString& text) {
    if (!page)
        return;
    PageStack* stack = PageStack::of(page);
    QWidget* below = stack ? stack->pageBelow(stack->pageOf(page)) : nullptr;
    if (!below && stack && stack->pageOf(page) != stack->root())
        below = stack; // nothing below it: the page area itself
    if (below)
        _toastOn(below, text);
    else
        toast(page, text);
}

bool noticeHasFocus(QWidget* window) {
    if (!window)
        return false;
    auto* queue = window->window()->findChild<NoticeQueue*>(u"notices"_s, Qt::FindDirectChildrenOnly);
    return queue && queue->hasFocus();
}

QStringList noticeTexts(QWidget* window) {
    if (!window)
        return {};
    // Looks the queue up without creating one, unlike NoticeQueue::of, so asking leaves the window
    // unchanged.
    auto* queue = window->window()->findChild<NoticeQueue*>(u"notices"_s, Qt::FindDirectChildrenOnly);
    return queue ? queue->texts() : QStringList();
}

void clearNotices(QWidget* window) {
    if (!window)
        return;
    if (auto* queue = window->window()->findChild<NoticeQueue*>(u"notices"_s, Qt::FindDirectChildrenOnly))
        queue->clear();
}

void setNoticeDuration(int milliseconds) {
    noticeMs = milliseconds > 0 ? milliseconds : defaultNoticeMs;
}

#include "dialogs.moc"
