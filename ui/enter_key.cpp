/*
 * Turns Enter into a button press through two event filters. The one on the application sees a key
 * before the widget does and clicks a focused button; the one on a form gets the keys its children
 * ignored and clicks the form's send button. A focused button therefore comes before the form
 * around it.
 */
#include "ui/enter_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>

namespace {

bool _isEnter(const QKeyEvent* key) {
    // Enter on the number pad carries the keypad modifier, so that one is allowed; Ctrl+Enter
    // fails here and is left to the shortcut.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Tick boxes and radio buttons are parts of a form: Enter on them sends the form.
bool _pressesOnEnter(QObject* o) {
    auto* button = qobject_cast<QAbstractButton*>(o);
    return button && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button);
}

class FocusedButtonPolicy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !_pressesOnEnter(watched))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = static_cast<QAbstractButton*>(watched);
        // Auto-repeat is refused so that a key held down presses once.
        if (!_isEnter(key) || key->isAutoRepeat() || !button->hasFocus() || !button->isEnabled())
            return false;
        button->animateClick();
        // Taking the key here keeps it from travelling on to the form, which would send as well.
        return true;
    }
};

class FormSubmitter : public QObject {
public:
    FormSubmitter(QWidget* form, QAbstractButton* submit)
        : QObject(form)
        , submit_(submit) {
        form->installEventFilter(this);
        auto* shortcut = new QShortcut(form);
        shortcut->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
        // Limited to focus inside this form, so that other forms in the window do not react.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { _send(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // What reaches the form is what its field, tick box or radio button left alone.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!_isEnter(key) || key->isAutoRepeat())
            return false;
        if (!submit_) { // the button went with its page: an enclosing form may send
            // Deferred, because this object's own filter is still running.
            deleteLater();
            return false;
        }
        _send();
        // Taken even when _send did nothing, so that an enclosing form does not send in its place.
        return true;
    }

private:
    void _send() {
        if (submit_ && submit_->isVisible() && submit_->isEnabled())
            submit_->click();
    }

    QPointer<QAbstractButton> submit_;
};

} // namespace

namespace EnterKey {

void install(QApplication& app) {
    // A second call finds the policy and adds nothing; it belongs to the application, and the
    // pointer clears itself when that goes.
    static QPointer<FocusedButtonPolicy> policy;
    if (!policy) {
        policy = new FocusedButtonPolicy(&app);
        app.installEventFilter(policy);
    }
}

} // namespace EnterKey

void submitOnEnter(QWidget* form, QAbstractButton* submit) {
    if (form && submit)
        new FormSubmitter(form, submit);
}
