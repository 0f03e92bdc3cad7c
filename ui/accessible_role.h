#pragma once
// What a screen reader is told a widget of ours is, where Qt cannot know: a
// clickable row or card is a button, the sidebar's pages are page tabs with the
// current one selected, a dialog card is a dialog. Such a widget is pressed by
// the reader's "Press" action as by the Space key.

#include <QAccessible>

class QApplication;
class QWidget;

namespace AccessibleRole {

// From now on `widget` is presented as `role`; call it before the widget is
// first shown (a screen reader keeps what it was told first).
void give(QWidget* widget, QAccessible::Role role);

// Whether `widget` (given a role) is the selected one of its group, such as the
// page on show in the sidebar.
void setSelected(QWidget* widget, bool selected);

// Decorative: `widget` (an icon glyph beside a text that says the same) is left
// out of what a screen reader reads.
void hide(QWidget* widget);

// An empty text field reached by Tab moves its caret (selecting the nothing it
// holds) before Qt says it took the focus, and a screen reader that follows the
// caret then says nothing of the field: from now on it takes the focus without.
// Installed first, so that the other filters of the application see the key's focus.
void tellFocusFirst(QApplication& app);

} // namespace AccessibleRole
