#pragma once
// A ring around the control that has the keyboard focus, so that someone using
// the keyboard sees where they are: buttons of every kind, tick boxes, radio
// buttons, links, rows, chips, sidebar items and lists alike. Text fields and
// drop-downs are left out: the style sheet already draws their border in the
// brand's blue while they have the focus.
//
// The ring shows when the focus arrives by Tab or a shortcut, or is moved by
// the program while the keyboard is in use; not after a mouse click. A widget that should never show it (a
// dialog's backdrop that holds the focus for its keys) sets the property
// "focusRing" to false. A control that paints its own fill sets the property
// "filledWithColour" while it is filled, so that the ring goes around it, and
// one of another shape (a card) its corner radius as "focusRingRadius".

#include "orlavi_export.h"

class QApplication;
class QPainter;
class QRectF;
class QWidget;

namespace FocusRing {

// From now on, for every window of `app`.
ORLAVI_EXPORT void install(QApplication& app);

// Whether `widget` shows the ring now (for tests).
ORLAVI_EXPORT bool isShownOn(const QWidget* widget);

// Whether the keyboard is what the user works with now: a key was pressed
// since the last mouse click. Controls that draw the ring themselves (the
// current row of a list) show it only then.
ORLAVI_EXPORT bool keyboardInUse();

// Draws the ring inside `rect`, for controls that draw it themselves.
ORLAVI_EXPORT void paint(QPainter* painter, const QRectF& rect);

} // namespace FocusRing
