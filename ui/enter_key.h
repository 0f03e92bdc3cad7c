#pragma once
// Enter and Return from the keyboard:
// - on a focused button (of any kind but a tick box or radio button) they press
//   it, as Space does;
// - inside a form they press the form's button that sends it, from any of its
//   fields, tick boxes or radio buttons; in a box of several lines, where Enter
//   starts a new line, Ctrl+Enter sends.
//
//   submitOnEnter(formWidget, sendButton);
//
// Nothing is sent while the button is hidden or disabled (a request running).

#include "orlavi_export.h"

class QAbstractButton;
class QApplication;
class QWidget;

namespace EnterKey {

// The rule for focused buttons, for every window of `app`.
ORLAVI_EXPORT void install(QApplication& app);

} // namespace EnterKey

ORLAVI_EXPORT void submitOnEnter(QWidget* form, QAbstractButton* submit);
