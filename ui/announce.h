#pragma once
// What changes while the user looks elsewhere, told to screen readers: a notice
// at the bottom of the window, a form's error banner, a test's time warnings,
// an answer that did not save, a page that has loaded.
//
// Qt 6.4 has no call for this, and its bridge to the Linux accessibility bus
// drops Qt's "alert" event. What crosses the bus is an object appearing
// ("showing") and an object's new name; what screen readers speak without
// the focus being there is an object of the notification role appearing
// (Orca reads a status bar's new name only when asked). So a widget that tells
// things is marked once with what it is, and each new text is told:
//
//   Announce::mark(banner, Announce::Kind::alert);         // when it is made
//   Announce::setText(banner, u"Some answers are not saved yet."_s);
//   Announce::changed(errors);       // a widget that is not a label, after its words changed
//   Announce::say(this, u"Loaded"_s);          // words that show nowhere
//
// A marked widget that is shown tells its words by itself (Qt announces every
// widget that appears); hidden, it tells nothing. Its name is its accessible
// name when it has one, else a label's text, else the texts of its labels.

#include "orlavi_export.h"

class QLabel;
class QString;
class QWidget;

namespace Announce {

enum class Kind {
    alert,  // something to read now: an error, a warning, a notice. A notification that
            // appears again with its new words.
    status, // a line whose state changed: not saved. A status bar that tells its new name,
            // which its window's notification says too.
};

// From now on `widget` is announced as `kind`.
ORLAVI_EXPORT void mark(QWidget* widget, Kind kind);

// Shows `text` in `label` and, when it is new and the label is on show, tells it.
ORLAVI_EXPORT void setText(QLabel* label, const QString& text);

// Tells what `widget` says now, when it is on show and has not told it yet.
ORLAVI_EXPORT void changed(QWidget* widget);

// Tells `text`, which is shown nowhere, from `context`'s window: a notification
// that appears with its first words, and appears again with each after them.
ORLAVI_EXPORT void say(QWidget* context, const QString& text);

// What `widget` is announced as now (its accessible name), for tests.
ORLAVI_EXPORT QString wordsOf(const QWidget* widget);

} // namespace Announce
