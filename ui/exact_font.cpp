#include "ui/exact_font.h"

#include "ui/long_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

qreal _wholeSizeOf(const QFont& font) {
    // A font set in points has a pixelSize() of -1; QFontInfo then gives the size in pixels.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int _rounded(qreal pixelSize) {
    return std::max(1, qRound(pixelSize));
}

} // namespace

// ---- ExactFont ----

ExactFont::ExactFont()
    : ExactFont(QFont()) {}

ExactFont::ExactFont(const QFont& font)
    : QFont(font)
    , pixelSize_(_wholeSizeOf(font)) {}

ExactFont::ExactFont(const QFont& font, qreal pixelSize)
    : QFont(font)
    , pixelSize_(pixelSize) {
    setExactPixelSize(pixelSize);
}

void ExactFont::setExactPixelSize(qreal pixelSize) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(pixelSize > 0))
        return;
    pixelSize_ = pixelSize;
    setPixelSize(_rounded(pixelSize));
}

// The whole size may have been changed since through QFont's own setters: it wins then.
qreal ExactFont::exactPixelSize() const {
    return pixelSize() == _rounded(pixelSize_) ? pixelSize_ : _wholeSizeOf(*this);
}

bool ExactFont::isFractional() const {
    const qreal size = exactPixelSize();
    // The tolerance lets a size that misses a whole number only by floating-point error count as
    // whole.
    return std::abs(size - std::round(size)) > 1e-6;
}

// ---- ExactText ----

ExactText::ExactText(const ExactFont& font)
    : font_(font)
    , shaped_(font)
    , scale_(1.0) {
    if (!font.isFractional())
        return;
    const int shapedSize = _rounded(font.exactPixelSize() * 2);
    scale_ = font.exactPixelSize() / shapedSize;
    shaped_.setPixelSize(shapedSize);
    // Spacing in pixels grows with the shaping size; a percentage does by itself.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0)
        shaped_.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / scale_);
    if (font.wordSpacing() != 0)
        shaped_.setWordSpacing(font.wordSpacing() / scale_);
}

qreal ExactText::ascent() const {
    return QFontMetricsF(shaped_).ascent() * scale_;
}
qreal ExactText::descent() const {
    return QFontMetricsF(shaped_).descent() * scale_;
}
qreal ExactText::height() const {
    return QFontMetricsF(shaped_).height() * scale_;
}
qreal ExactText::lineSpacing() const {
    return QFontMetricsF(shaped_).lineSpacing() * scale_;
}

qreal ExactText::advance(const QString& text) const {
    return QFontMetricsF(shaped_).horizontalAdvance(text) * scale_;
}

// Ascent and descent rounded each, as QFontMetrics does for whole sizes.
int ExactText::lineHeight() const {
    // An ascent of 11.6 and a descent of 3.1 give 12 + 3 = 15.
    return scale_ == 1.0 ? QFontMetrics(font_).height() : qRound(ascent()) + qRound(descent());
}

int ExactText::lineStep() const {
    return scale_ == 1.0 ? QFontMetrics(font_).lineSpacing()
                         : lineHeight() + qRound(lineSpacing() - height());
}

int ExactText::width(const QString& text) const {
    if (scale_ == 1.0)
        return QFontMetrics(font_).horizontalAdvance(text);
    // The small allowance absorbs floating-point noise: 40.0004 stays 40, while 40.2 becomes 41.
    return int(std::ceil(advance(text) - 1e-3));
}

int ExactText::widestWord(const QString& text) const {
    int widest = 0;
    // Empty parts are skipped, so a text that is empty or all spaces gives 0.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, width(word));
    return widest;
}

QString ExactText::elided(const QString& whole, qreal width, Qt::TextElideMode mode) const {
    // Only what a line can show is measured.
    const QString text = LongText::oneLine(whole, mode);
    if (scale_ == 1.0) {
        // Measured as width() measures it (rounded to whole pixels), so that a
        // text given the width it asked for is shown whole, not cut for a
        // fraction of a pixel.
        const QFontMetrics metrics(font_);
        if (metrics.horizontalAdvance(text) <= int(width))
            return text;
        return metrics.elidedText(text, mode, int(width));
    }
    return QFontMetricsF(shaped_).elidedText(text, mode, width / scale_);
}

namespace {

// Lays `text` out in `shaped` at `width` (in shaped pixels) and hands each line
// to `visit`, which returns false to stop.
template <typename Visit>
void _eachWrappedLine(const QString& text, const QFont& shaped, qreal width, Visit visit) {
    QTextLayout layout(text, shaped);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it is set before `visit` reads the
        // line; the next createLine goes on from where this one ends.
        line.setLineWidth(width);
        if (!visit(line))
            break;
    }
    layout.endLayout();
}

} // namespace

QStringList ExactText::wrapped(const QString& text, qreal width, int maxLines) const {
    QStringList lines;
    if (width <= 0)
        return lines;
    _eachWrappedLine(text, shaped_, width / scale_, [&](const QTextLine& line) {
        // The last line allowed takes all the remaining text, not just its own share, so that the
        // ellipsis appears only if the rest does not fit. With maxLines 3 this happens when two
        // lines are already there.
        if (maxLines > 0 && int(lines.size()) == maxLines - 1) {
            lines.append(elided(text.mid(line.textStart()).simplified(), width));
            return false;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        return true;
    });
    return lines;
}

QSize ExactText::wrappedSize(const QString& text, qreal width) const {
    if (width <= 0)
        return {0, 0};
    int lines = 0;
    // Held in shaped pixels until the end. The width method answers in real pixels, so its result
    // is divided by scale_ first; it is called through `this` because the parameter hides its
    // name.
    qreal widest = 0;
    _eachWrappedLine(text, shaped_, width / scale_, [&](const QTextLine& line) {
        // Spaces that open the text or a line, or close the text, count in
        // the natural width but are not shown (`wrapped` trims them): such a
        // line, seldom met, is measured apart. Spaces at a break do not count.
        const QStringView shown = QStringView(text).mid(line.textStart(), line.textLength());
        const bool closesText = line.textStart() + line.textLength() == text.size();
        if (!shown.isEmpty() && (shown.front().isSpace() || (closesText && shown.back().isSpace())))
            widest = std::max(widest, qreal(this->width(shown.trimmed().toString())) / scale_);
        else
            widest = std::max(widest, line.naturalTextWidth());
        ++lines;
        return true;
    });
    // Rounded the way `width` rounds: a widest line of 250.6 at scale 0.5 is 125.3 and takes 126.
    const int shown = scale_ == 1.0 ? qRound(widest) : int(std::ceil(widest * scale_ - 1e-3));
    return {shown, lines * lineStep()};
}

void ExactText::draw(QPainter* painter, const QRectF& rect, int alignment, const QString& line) const {
    if (scale_ == 1.0) {
        const QFont before = painter->font();
        painter->setFont(font_);
        painter->drawText(rect, alignment, line);
        painter->setFont(before);
        return;
    }
    if (line.isEmpty())
        return;
    QTextLayout layout(line, shaped_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine shapedLine = layout.createLine();
    if (!shapedLine.isValid()) {
        layout.endLayout();
        return;
    }
    // Wide enough to leave the line unlimited; its natural width is then used for the alignment.
    shapedLine.setLineWidth(1e6);
    shapedLine.setPosition(QPointF(0, 0));
    layout.endLayout();

    const qreal textWidth = shapedLine.naturalTextWidth() * scale_;
    qreal x = rect.left();
    // drawGlyphRun knows nothing of alignment, so it is worked out here. Text 60 wide in a rect of
    // 100 starts 20 in when centred and 40 in when aligned right.
    if (alignment & Qt::AlignHCenter)
        x += (rect.width() - textWidth) / 2;
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        x += rect.width() - textWidth;
    qreal top = rect.top();
    if (alignment & Qt::AlignVCenter)
        top += (rect.height() - height()) / 2;
    else if (alignment & Qt::AlignBottom)
        top += rect.height() - height();
    // On a whole pixel, as Qt puts the baseline of its own text: the glyphs are
    // hinted to the pixel grid vertically.
    const QPointF baseline(x, std::round(top + ascent()));

    const qreal shapedAscent = shapedLine.ascent();
    // A line can hold several runs, for instance when a fallback font supplies some glyphs, so
    // each run's own raw font is scaled.
    for (QGlyphRun run : shapedLine.glyphRuns()) {
        QRawFont raw = run.rawFont();
        raw.setPixelSize(raw.pixelSize() * scale_);
        QList<QPointF> positions = run.positions();
        // Positions shrink by the same factor as the glyphs. Taking off the shaped ascent first
        // makes them relative to the baseline, which drawGlyphRun gets as its origin: with an
        // ascent of 24, a y of 24 becomes 0.
        for (QPointF& at : positions)
            at = QPointF(at.x() * scale_, (at.y() - shapedAscent) * scale_);
        run.setRawFont(raw);
        run.setPositions(positions);
        painter->drawGlyphRun(baseline, run);
    }
}
