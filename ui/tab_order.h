#pragma once
// Tab visits a window's controls in the order a reader meets them on screen:
// top to bottom, and left to right along a line. Widgets are often created in
// another order (a header filled in after loading, a button added to a row
// later), so the chain is relinked from the laid-out geometry instead of
// trusting creation order.
//
// Order is decided level by level: two controls are compared through the two
// children of their nearest common parent that hold them. A sidebar is read
// before the page beside it, a scrolling page's content in its own
// coordinates, and a column of a form before the column to its right.

#include "orlavi_export.h"

#include <QList>
#include <QRect>

#include <optional>

class QApplication;
class QWidget;

namespace TabOrder {

// Whether something at `a` is read before something at `b` (both in one
// parent's coordinates). On one line (their heights overlap by at least half
// of the shorter) the one further left comes first, and one a few pixels left
// counts as level with it; otherwise the higher one.
ORLAVI_EXPORT bool readsBefore(const QRect& a, const QRect& b);

// The visible, enabled controls under `root` (root included) at which Tab
// stops, in the order Tab visits them.
ORLAVI_EXPORT QList<QWidget*> chain(QWidget* root);

// `controls` (all under `root`) in reading order.
ORLAVI_EXPORT QList<QWidget*> readingOrder(QWidget* root, const QList<QWidget*>& controls);

// Two controls that Tab visits one after the other although the second is read
// before the first.
struct Break {
    QWidget* from = nullptr;
    QWidget* to = nullptr;
};

// The first place under `root` where Tab goes against the reading order.
ORLAVI_EXPORT std::optional<Break> firstBreak(QWidget* root);

// Relinks the Tab chain of `window` so that its visible controls follow the
// reading order. Does nothing when they already do.
ORLAVI_EXPORT void arrange(QWidget* window);

// Puts the keyboard in the first field of `form` in reading order (a text
// field, drop-down, tick box or radio button), the first time the form shows.
ORLAVI_EXPORT void focusFirstFieldWhenShown(QWidget* form);

// From now on every window is arranged again after its widgets show, move or
// resize (once per turn of the event loop).
ORLAVI_EXPORT void keepArranged(QApplication& app);

} // namespace TabOrder
