/*
 * Roles, selection and hiding are kept as dynamic properties on the widget itself, and the
 * accessible interfaces read them back when asked. The public functions write a property first and
 * only then drop the cached interface or send an event, so that what is built or read next sees
 * the new value. A factory registered with Qt turns the properties into interfaces and leaves
 * unmarked widgets to Qt. Apart from this, an application-wide event filter replaces the focus
 * event of empty line edits.
 */
#include "ui/accessible_role.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const char* const roleProperty = "accessibleRoleGiven";
const char* const selectedProperty = "accessibleSelected";
const char* const hiddenProperty = "accessibleHidden";

class GivenRole : public QAccessibleWidget {
public:
    GivenRole(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        // A name set on the widget wins; a button without one falls back to its caption.
        if (t == QAccessible::Name && text.isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                return button->text();
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(selectedProperty);
        // An invalid property means setSelected() was not called for this widget, which then isn't
        // selectable at all; a stored false still makes it selectable.
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled() && role() != QAccessible::Dialog)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        // Other actions, and a press on a disabled widget, go to the base class.
        if (name != pressAction() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            button->click();
            return;
        }
        // Rows and cards act on the Space key, as for the keyboard.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_s);
        // Both events are delivered before sendEvent() returns, so they can live on the stack.
        QApplication::sendEvent(widget(), &press);
        QApplication::sendEvent(widget(), &release);
    }
};

// Left out of what is read: no name, no role of its own.
class Hidden : public QAccessibleWidget {
public:
    explicit Hidden(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Whitespace) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* _factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Hiding is checked before the role, so a widget with both is hidden.
    if (widget->property(hiddenProperty).toBool())
        return new Hidden(widget);
    const QVariant role = widget->property(roleProperty);
    // Null lets Qt go on to its other factories and its own interfaces.
    if (!role.isValid())
        return nullptr;
    return new GivenRole(widget, QAccessible::Role(role.toInt()));
}

// An interface made before the role was given (a name set in the constructor
// makes one while a screen reader listens) is dropped, to be made anew.
void _forgetMade(QWidget* widget) {
    // The query makes an interface when none is cached, so the property must already be set here.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void _installOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(_factory);
        return true;
    }();
    Q_UNUSED(installed);
}

class FocusFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive())
            return QObject::eventFilter(watched, event);
        auto* field = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
        // With an input mask, text() can be empty while the field still shows blanks and has a
        // caret position to find, so such fields keep the normal event.
        if (!field || !byKeys || !field->text().isEmpty() || !field->inputMask().isEmpty())
            return QObject::eventFilter(watched, event);
        // An empty field has nothing to select: it takes the focus as for any
        // other reason, so that its caret does not move before the focus is told.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        // Calling event() directly goes past the event filters, so this one isn't entered again;
        // returning true then stops the original event, or the field would take the focus twice.
        static_cast<QObject*>(field)->event(&plain);
        return true;
    }
};

} // namespace

namespace AccessibleRole {

void tellFocusFirst(QApplication& app) {
    // The application owns the filter, and the guarded pointer turns null when it is destroyed.
    static QPointer<FocusFirst> filter;
    if (!filter) {
        filter = new FocusFirst(&app);
        app.installEventFilter(filter);
    }
}

void give(QWidget* widget, QAccessible::Role role) {
    _installOnce();
    // Giving the same role again keeps the interface already made.
    if (widget->property(roleProperty) == QVariant(int(role)))
        return;
    widget->setProperty(roleProperty, int(role));
    _forgetMade(widget);
}

void setSelected(QWidget* widget, bool selected) {
    // The first setSelected(widget, false) still passes, since an unset property differs from
    // false: it is stored and told. A second false returns here without an event.
    if (widget->property(selectedProperty) == QVariant(selected))
        return;
    widget->setProperty(selectedProperty, selected);
    QAccessible::State changed;
    // The flag says which state changed, not its new value; that comes from state(), so the
    // property is set before the event is sent.
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void hide(QWidget* widget) {
    _installOnce();
    widget->setProperty(hiddenProperty, true);
    _forgetMade(widget);
}

} // namespace AccessibleRole
