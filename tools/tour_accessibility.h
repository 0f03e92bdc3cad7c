#pragma once
// What a screen reader would meet on a page: every control that takes the
// keyboard focus must have a name to announce.

#include <QString>
#include <QStringList>

class QWidget;

// The visible, enabled controls under `root` that Tab reaches but whose
// accessible name is empty, each as "ClassName#objectName" (with its tool tip
// or text when it has some, to find it).
QStringList unnamedControls(QWidget* root);

// Where Tab goes against the reading order on the page on show (inside the
// dialog in front, when one is open): the two controls, or an empty text.
QString tabOrderFault(QWidget* window);
