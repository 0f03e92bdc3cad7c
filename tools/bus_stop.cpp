#include "bus_stop.h"

#include "ui/row_list.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QListView>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace BusStop {
namespace {

bool _enabled = false;
constexpr int rowsTold = 20;

// On show: shown, and not scrolled out of sight.
bool _onShow(QWidget* w) {
    return w->isVisible() && !w->visibleRegion().isEmpty();
}

// A control the reader must find in the tree: on show, enabled and taking the
// focus by Tab, not the inner part of another (a focus proxy) and not a
// scrolling area, which is no control of its own.
bool _isControl(QWidget* w) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy() || !_onShow(w))
        return false;
    return !qobject_cast<QAbstractScrollArea*>(w) || w->inherits("QAbstractItemView") ||
           w->inherits("QTextEdit") || w->inherits("QPlainTextEdit");
}

// What the control's own state says a reader must be told: "checked" or
// "unchecked" for a check box or radio button, "selected" or "unselected" for
// the sidebar's pages, "-" for the rest.
const char* _expectedState(QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
        return button->isChecked() ? "checked" : "unchecked";
    const QVariant selected = w->property("accessibleSelected");
    if (selected.isValid())
        return selected.toBool() ? "selected" : "unselected";
    return "-";
}

// The first rows of a long list on show, as the reader must find them: the
// title as the row's name and each line under it in its description.
void _rows(QListView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model || !_onShow(view))
        return;
    for (int i = 0; i < std::min(model->rowCount(), rowsTold); ++i) {
        const QModelIndex index = model->index(i, 0);
        if (!index.data(RowRole::subtitles).isValid())
            return; // not a list of rows
        QStringList lines = index.data(RowRole::subtitles).toStringList();
        for (QString& line : lines)
            line = line.simplified();
        lines.removeAll(QString());
        std::printf("row %s\t%s\n", qPrintable(index.data(RowRole::title).toString().simplified()),
                    qPrintable(lines.join(u'\t')));
    }
}

void _list(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow())
            continue;
        if (auto* view = qobject_cast<QListView*>(w))
            _rows(view);
        // The error under a field: the reader must find it on the field.
        if (auto* label = qobject_cast<QLabel*>(w);
            label && label->property("fieldError").toBool() && _onShow(w) && !label->text().isEmpty()) {
            std::printf("field-error %s\n", qPrintable(label->text().simplified()));
            continue;
        }
        // A button that cannot be pressed now: the reader must be told so.
        auto* button = qobject_cast<QAbstractButton*>(w);
        const bool disabledButton = button && !button->isEnabled() && _onShow(w);
        if (!disabledButton && !_isControl(w))
            continue;
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(w);
        if (!item)
            continue;
        std::printf("%s %d %s %s\n", disabledButton ? "disabled" : "focusable", int(item->role()),
                    _expectedState(w), qPrintable(item->text(QAccessible::Name).simplified()));
    }
}

} // namespace

void enable() {
    _enabled = true;
}

bool enabled() {
    return _enabled;
}

QCoro::Task<> stop(QString name, QPointer<QWidget> window) {
    if (!_enabled || !window)
        co_return;
    std::printf("stop %s\n", qPrintable(name));
    _list(window); // dialogs are cards inside the window
    std::printf("end\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    co_await qCoro(&input, &QSocketNotifier::activated);
    char line[64];
    // The reader's answer only says "go on": read it to make room for the next.
    if (::read(STDIN_FILENO, line, sizeof line) <= 0)
        QApplication::exit(3);
}

} // namespace BusStop
