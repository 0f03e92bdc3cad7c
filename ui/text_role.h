#pragma once
// The one factory of text labels. A page asks for a role (the title of a row,
// the line under it, a muted note, an error) and gets the same font and colour
// as every other page; a label that needs a look of its own still comes from
// here, in its font and colour. Labels are plain text: service text never
// renders as markup.
//
//   rows << textLabel(item.title, TextRole::title);
//   auto* note = textLabel(u"Payments are recorded by the school."_s, TextRole::muted);

#include "ui/exact_font.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

enum class TextRole {
    title,    // the title of a row or card: 15 semi-bold, ordinary text colour
    subtitle, // the line under a title: 13, muted
    muted,    // notes and explanations: 13, muted, wrapping
    error,    // what went wrong with a form: 14, error red, wrapping
    body,     // ordinary text: 14, wrapping
};

QFont textFont(TextRole role);
QColor textColour(TextRole role);

// A label in `role`'s font and colour (wrapping where the role does).
QLabel* textLabel(const QString& text, TextRole role, QWidget* parent = nullptr);
// A label in `font` and `colour`; `wrap` lets it take several lines. A font
// of a fractional size (Brand::body(12.5)) gets the label that draws it at
// that size (ElidedLabel, keeping its text whole as Qt's own label does).
QLabel* textLabel(const QString& text, const ExactFont& font, const QColor& colour, bool wrap,
                  QWidget* parent = nullptr);
// Lets the user select `label`'s text with the mouse and copy it (Ctrl+C, or
// the menu of a right click); the label stays out of the Tab order.
void makeSelectable(QLabel* label);
// Sets a label's text colour; it holds however the label is moved or restyled.
void setLabelColour(QLabel* label, const QColor& colour);
