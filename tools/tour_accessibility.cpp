#include "tour_accessibility.h"

#include "ui/dialogs.h"
#include "ui/tab_order.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

QStringList unnamedControls(QWidget* root) {
    QStringList unnamed;
    if (!root)
        return unnamed;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(root))
            continue;
        // Parts of a composite control (the viewport of a list, the line of a
        // drop-down) are announced through the control that holds them.
        if (w->focusProxy())
            continue;
        // A list is announced by its rows; a scrolling page by what it holds.
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            if (model && model->rowCount() > 0 &&
                !model->index(0, 0).data(Qt::AccessibleTextRole).toString().isEmpty())
                continue;
        } else if (qobject_cast<QAbstractScrollArea*>(w)) {
            continue;
        }
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(w);
        if (!item)
            continue;
        if (!item->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        // A text field is announced by its label or placeholder; a list by its rows.
        const QAccessible::Role role = item->role();
        if (role == QAccessible::EditableText && !item->text(QAccessible::Description).isEmpty())
            continue;
        unnamed << QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
    }
    return unnamed;
}

namespace {

QString _describe(QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            name = button->text();
    if (!name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(name);
    return text;
}

} // namespace

QString tabOrderFault(QWidget* window) {
    if (!window)
        return {};
    QWidget* root = Dialog::current(window);
    if (!root)
        root = window;
    const auto fault = TabOrder::firstBreak(root);
    if (!fault)
        return {};
    return QStringLiteral("Tab goes from %1 to %2, which is read before it")
        .arg(_describe(fault->from), _describe(fault->to));
}
