#pragma once
// Stops on the way through the pages, for a reader of the accessibility tree
// that runs in another process: at each stop the program writes
//
//   stop <name>
//   focusable <role> <state> <name>  (each control that takes the keyboard focus)
//   disabled <role> <state> <name>   (each button on show that cannot be pressed now)
//   field-error <text>               (each error shown under a field)
//   row <title> TAB <lines>          (the first rows of each long list: title, lines under it)
//   end
//
// where <role> is the control's QAccessible::Role and <state> what its reader
// must be told ("checked", "unchecked", "selected", "unselected" or "-")
//
// to its standard output and waits, with its event loop running (so the tree
// can be read), until a line comes on its standard input.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace BusStop {

// Makes `stop` wait from now on; without this it returns at once.
void enable();
bool enabled();

// Lists the controls of `window` (dialogs included) that take the keyboard
// focus, and waits for the reader's line.
QCoro::Task<> stop(QString name, QPointer<QWidget> window);

} // namespace BusStop
