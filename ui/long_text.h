#pragma once
// Texts from the service can be of any length: a name, a title or a body of a
// megabyte lays out in a tenth of a second each time it is measured or drawn.
// A line that is elided never shows more than a window's width of it, so a
// one-line text is measured and drawn from its start only; a long body is laid
// out once for each width and drawn a visible part at a time (MeasuredLabel,
// ElidedLabel).

#include <QString>
#include <Qt>

class QAbstractButton;
class QFontMetrics;

namespace LongText {

// More characters than the widest screen shows on one line, even of the
// narrowest glyphs.
constexpr qsizetype kOneLineChars = 2000;
// From this length on a wrapped label lays out and draws its text itself.
constexpr qsizetype kLongChars = 4000;

// `text` cut to at most kOneLineChars characters, between two characters as
// the reader sees them (never inside a surrogate pair or an accented letter);
// shorter texts come back as they are.
QString oneLine(const QString& text);

// The part of `text` an elided line can show (its start, its end, or both,
// as `mode` elides), with an ellipsis where the rest is left out; shorter
// texts come back as they are.
QString oneLine(const QString& text, Qt::TextElideMode mode);

// `text` on one line of `width` pixels, elided as `mode` says, as Qt's
// elidedText but measuring only what a line can show.
QString elided(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode, int width);

// A button's text (a radio's, a check box's) that may be long: what a line
// can show of it, with the whole text as the tooltip and accessible name
// when it is cut.
void setButtonText(QAbstractButton* button, const QString& text);

// Whether `text` is longer than one line ever shows.
inline bool isLong(const QString& text) {
    return text.size() > kOneLineChars;
}

} // namespace LongText
