#pragma once
// Round 40-pixel badges at the left of rows: an icon in a tone (a missed class,
// a piece of work) or the first letter of a person's name (a child).

#include "ui/theme.h"

#include <QString>

class QLabel;

QLabel* iconBadge(const QString& icon, const Tone& tone);
QLabel* initialBadge(const QString& name, const Tone& tone = Tone::good);

// The first character of a name (a whole code point), or "?" for an empty name.
QString initialOf(const QString& name);
