#pragma once
// Whether the pointer is still over a widget after the page moved it. Qt tells
// a widget that the pointer came or went only when the pointer moves: a page
// that scrolls (by the wheel, the keyboard or the program) under a still
// pointer leaves a hover shade, or a chart's tooltip, where the pointer no
// longer is. While the pointer is over the widget, a watch hears every move of
// the widgets around it and asks where the pointer is now.
//
//   void MyRow::enterEvent(QEnterEvent* e) { hover_ = true; watch_.start(); update(); }
//   void MyRow::leaveEvent(QEvent* e) { hover_ = false; watch_.stop(); update(); }
//   watch_ = new PointerWatch(this, [this] { if (!watch_->isOver()) { hover_ = false; update(); } });

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class PointerWatch : public QObject {
public:
    // `moved` runs whenever `widget` may have moved under the pointer; the
    // watch stops by itself once the pointer is no longer over it.
    PointerWatch(QWidget* widget, std::function<void()> moved);

    // From when the pointer comes over the widget until it leaves.
    void start();
    void stop();
    bool isWatching() const { return !watched_.isEmpty(); }

    // Whether the pointer is over the widget now, and where, in its coordinates.
    bool isOver() const;
    QPoint pointer() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<void()> moved_;
    QList<QPointer<QWidget>> watched_;
};
