#include "ui/focus_keeper.h"

#include "ui/spinner.h"
#include "ui/tab_order.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>

namespace {

// Whether `w` counts among the controls of its name beside `control`: shown, or
// hidden only with `control` (the content being replaced), not in content that
// was replaced before and waits to be deleted.
bool _countsBeside(QWidget* w, QWidget* control, QWidget* page) {
    for (QWidget* p = w; p && p != page; p = p->parentWidget())
        if (p->isHidden() && p != control && !p->isAncestorOf(control))
            return false;
    return true;
}

bool _takesFocus(QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() != Qt::NoFocus || w->focusProxy());
}

// The widgets named `name` under `parent`, in tree order. By hand rather than
// findChildren: a focus change can come while a part of the page is being
// deleted, whose lists of children then hold empty places.
void _named(const QObject* parent, const QString& name, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        if (!child)
            continue;
        if (child->isWidgetType() && child->objectName() == name)
            out.append(static_cast<QWidget*>(child));
        _named(child, name, out);
    }
}

QList<QWidget*> _named(const QObject* parent, const QString& name) {
    QList<QWidget*> out;
    _named(parent, name, out);
    return out;
}

// Something of the page is still on its way: a spinner shows.
bool _loading(QWidget* page) {
    const auto spinners = page->findChildren<Spinner*>();
    return std::any_of(spinners.cbegin(), spinners.cend(), [](Spinner* s) { return s->isVisible(); });
}

} // namespace

FocusKeeper::Spot FocusKeeper::spotOf(QWidget* control, QWidget* page) {
    Spot spot;
    if (!control || !page || control == page || !page->isAncestorOf(control))
        return spot;
    spot.widget = control;
    spot.name = control->objectName();
    if (auto* list = qobject_cast<QAbstractItemView*>(control))
        spot.row = list->currentIndex().row();
    if (!spot.name.isEmpty())
        for (QWidget* w : _named(page, spot.name)) {
            if (w == control)
                break;
            if (_countsBeside(w, control, page))
                ++spot.nth;
        }
    return spot;
}

FocusKeeper::FocusKeeper(QWidget* area, std::function<QWidget*()> pageOnShow)
    : QObject(area)
    , area_(area)
    , pageOnShow_(std::move(pageOnShow)) {
    check_.setSingleShot(true);
    check_.setInterval(0);
    connect(&check_, &QTimer::timeout, this, [this] { _check(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { _focusChanged(old, now); });
}

FocusKeeper::~FocusKeeper() {
    _stop();
}

bool FocusKeeper::keepFallen() {
    QWidget* fallen = QApplication::focusWidget();
    if (paused_ || !fallen || !area_ || !area_->isAncestorOf(fallen) ||
        (fallen->isVisible() && fallen->isEnabled()))
        return false;
    QWidget* page = pageOnShow_ ? pageOnShow_() : nullptr;
    if (!page || !page->isVisible() || page == fallen || fallen->isAncestorOf(page))
        return false;
    hold(page, spotOf(fallen, page));
    // A scrolling part of the page that asked (QScrollArea) would then scroll to
    // the control it last had focused, the one just hidden or disabled, moving
    // the page under the user: it forgets that control instead.
    fallen->clearFocus();
    return true;
}

void FocusKeeper::_focusChanged(QWidget* old, QWidget* now) {
    if (!old || (now && now == holder_))
        return;
    // The focus moved on from the page holding it (handed on, or the user clicked
    // or tabbed elsewhere): the wait is over.
    if (old == holder_)
        _stop();
    if (paused_ || !area_ || !area_->isVisible() || !area_->isAncestorOf(old))
        return;
    QWidget* page = pageOnShow_ ? pageOnShow_() : nullptr;
    if (!page || !page->isVisible())
        return;
    if (!now && old->isVisible() && old->isEnabled()) {
        // Deleted while shown (or the window lost the focus, which is no fall).
        // The page takes the focus once the deleting is over; only the name of
        // what is going can be read now.
        if (QApplication::activeWindow() != area_->window())
            return;
        Spot spot;
        spot.name = old->objectName();
        QPointer<QWidget> holder = page;
        QTimer::singleShot(0, this, [this, holder, spot] {
            if (holder && holder->isVisible() && !paused_ && !QApplication::focusWidget() &&
                QApplication::activeWindow() == holder->window())
                hold(holder, spot);
        });
        return;
    }
    // Fallen, not moved: its control was hidden or disabled.
    if (old->isVisible() && old->isEnabled())
        return;
    hold(page, spotOf(old, page));
}

void FocusKeeper::hold(QWidget* page, Spot spot) {
    if (!page)
        return;
    if (!holder_)
        qApp->installEventFilter(this);
    holder_ = page;
    spot_ = std::move(spot);
    if (QApplication::focusWidget() != page)
        page->setFocus(Qt::OtherFocusReason);
    check_.start();
}

void FocusKeeper::_stop() {
    if (!holder_ && !check_.isActive())
        return;
    holder_ = nullptr;
    spot_ = {};
    check_.stop();
    qApp->removeEventFilter(this);
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    // Whatever the page shows, hides, enables or disables may be what the focus waits for.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::Resize: // an empty list filled
        if (holder_ && watched->isWidgetType() && holder_->isAncestorOf(static_cast<QWidget*>(watched)))
            check_.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::_check() {
    QWidget* page = holder_;
    if (!page)
        return;
    if (page->window()->focusWidget() != page) {
        _stop();
        return;
    }
    if (!page->isVisible())
        return;
    QWidget* target = nullptr;
    bool waiting = false;
    if (spot_.widget && page->isAncestorOf(spot_.widget) && _takesFocus(spot_.widget)) {
        target = spot_.widget;
    } else if (!spot_.name.isEmpty()) {
        QList<QWidget*> ready;
        for (QWidget* w : _named(page, spot_.name)) {
            if (!w->isVisible())
                continue;
            if (!w->isEnabled())
                waiting = true; // disabled while it works: it comes back
            else if (_takesFocus(w))
                ready.append(w);
        }
        if (!ready.isEmpty())
            target = ready.value(spot_.nth, ready.last());
    }
    Spot spot = spot_;
    if (!target) {
        if (waiting || _loading(page))
            return; // asked again when the page shows or enables something
        target = firstControl(page);
        spot = {};
        if (!target)
            return; // nothing to take it yet: the page keeps it until something shows
    }
    _stop();
    give(target, spot);
}

void FocusKeeper::give(QWidget* target, const Spot& spot) {
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    auto* list = qobject_cast<QAbstractItemView*>(target);
    if (list && spot.row >= 0 && list->model()) {
        const int rows = list->model()->rowCount(list->rootIndex());
        if (rows > 0)
            list->setCurrentIndex(list->model()->index(std::min(spot.row, rows - 1), 0, list->rootIndex()));
    }
}

QWidget* FocusKeeper::firstControl(QWidget* page) {
    if (!page)
        return nullptr;
    QList<QWidget*> controls = TabOrder::chain(page);
    controls.removeAll(page);
    // A scrolling page is where the controls are, not one of them.
    controls.removeIf([](QWidget* w) { return qobject_cast<QScrollArea*>(w) != nullptr; });
    // Nor is a list without rows yet, of no height.
    controls.removeIf([](QWidget* w) { return w->width() <= 0 || w->height() <= 0; });
    if (controls.isEmpty())
        return nullptr;
    return TabOrder::readingOrder(page, controls).value(0);
}
