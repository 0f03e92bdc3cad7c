#pragma once
// Names for screen readers: a row or chip made of labels is announced by what
// its labels say ("Fractions worksheet, Due in 3 hours").

class QWidget;
class QString;

// The texts of `widget`'s visible labels, in order, joined by ", "; icon glyphs left out.
QString spokenTexts(const QWidget* widget);

// From now on `widget` is announced by its labels' texts, taken afresh each
// time it is shown, unless it was given an accessible name of its own.
void nameByItsTexts(QWidget* widget);
