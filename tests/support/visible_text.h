#pragma once
// The texts a user sees in a widget, in reading order (top to bottom, then left
// to right): labels (rich text as plain), buttons, check boxes and radios, line
// edits (their text, or their placeholder when empty), text edits, the current
// text of drop-downs, group box titles, and the texts that item views paint
// (RowDelegate and any PaintsItemText delegate, otherwise the display role) for
// (every row of the model, by the place it is painted), and texts of PaintsText
// widgets. Hidden widgets and empty texts are left out; widgets scrolled out of a
// scroll area count as visible (the user reaches them by scrolling).

#include <QString>
#include <QStringList>

class QWidget;

QStringList visibleTexts(const QWidget* root);
// The same joined with "\n", for readable failure messages.
QString visibleText(const QWidget* root);
// Whether `text` is exactly one of the visible texts.
bool showsText(const QWidget* root, const QString& text);
