/*
 * Reports when a widget may have shifted under a resting pointer, by filtering the events of the
 * widget and its ancestors. After each report it stops by itself once the pointer is no longer
 * over the widget, so start is needed again.
 */
#include "ui/pointer_watch.h"

#include <QCursor>
#include <QEvent>

PointerWatch::PointerWatch(QWidget* widget, std::function<void()> moved)
    : QObject(widget)
    , widget_(widget)
    , moved_(std::move(moved)) {}

void PointerWatch::start() {
    if (isWatching())
        return;
    // The widget itself, and every widget it lies in: a scrolled page moves
    // the one it scrolls.
    for (QWidget* w = widget_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_ << w;
    }
}

void PointerWatch::stop() {
    // An ancestor may have been destroyed since start, which leaves its pointer null.
    for (const QPointer<QWidget>& w : std::as_const(watched_))
        if (w)
            w->removeEventFilter(this);
    watched_.clear();
}

QPoint PointerWatch::pointer() const {
    return widget_->mapFromGlobal(QCursor::pos());
}

bool PointerWatch::isOver() const {
    return widget_->isVisible() && widget_->rect().contains(pointer());
}

bool PointerWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        // The callback runs before the check, so it also hears of the change that ends the watch.
        moved_();
        if (!isOver())
            stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
