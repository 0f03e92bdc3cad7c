#pragma once
// Round 40-pixel badges at the left of rows: an icon in a tone's colour on its
// soft fill (a missed class, a piece of work, work to mark, an application
// waiting) or the first letter of a person's name (a child).

#include "ui/theme.h"

#include <QString>

class QLabel;
class QWidget;

QLabel* iconBadge(const QString& icon, const Tone& tone, QWidget* parent = nullptr);
QLabel* initialBadge(const QString& name, const Tone& tone = Tone::good, QWidget* parent = nullptr);

// The first character of a name (a whole code point), or "?" for an empty name.
QString initialOf(const QString& name);
