#pragma once
// Fonts at fractional pixel sizes (12.5, 13.5).
//
// QFont holds whole pixel sizes only, and a fractional point size is rounded to
// whole pixels when Qt picks the glyphs, so 12.5 px drawn by a QLabel or by
// QPainter::drawText comes out at 13 px. An ExactFont is a QFont at the nearest
// whole size (what Qt's own widgets get) that remembers the size it was asked
// for. ExactText measures and draws text at that size: the text is shaped in
// the same font at twice the size and its glyphs are drawn from a raw font at
// the exact size, so they are hinted for that size and stay crisp (a painter
// scaled by a half would draw them unhinted and faint).

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

class ExactFont : public QFont {
public:
    ExactFont();
    // At the font's own size.
    ExactFont(const QFont& font);
    ExactFont(const QFont& font, qreal pixelSize);

    qreal exactPixelSize() const;
    void setExactPixelSize(qreal pixelSize);
    // Whether Qt's own text drawing would show it at another size.
    bool isFractional() const;

private:
    qreal pixelSize_;
};

class ExactText {
public:
    explicit ExactText(const ExactFont& font);

    qreal ascent() const;
    qreal descent() const;
    qreal height() const;
    qreal lineSpacing() const;
    qreal advance(const QString& text) const;
    // Whole pixels for layouts, rounded as QFontMetrics rounds (the same values
    // as QFontMetrics for a whole size).
    int lineHeight() const;
    int lineStep() const;
    // Rounded up, so that no glyph is cut.
    int width(const QString& text) const;
    // The widest word: the narrowest a wrapped text can be without breaking a word.
    int widestWord(const QString& text) const;

    QString elided(const QString& text, qreal width, Qt::TextElideMode mode = Qt::ElideRight) const;
    // `text` wrapped at `width` (at word boundaries, inside a word only when it
    // cannot fit); with `maxLines` > 0 at most that many, the last one elided.
    QStringList wrapped(const QString& text, qreal width, int maxLines = 0) const;
    // The room `text` takes wrapped at `width`, as `wrapped` wraps it: its
    // widest line (as `width` measures it) by its lines times the line step,
    // from one layout of the whole text.
    QSize wrappedSize(const QString& text, qreal width) const;

    // One line in `rect`, aligned by `alignment` (horizontal and vertical
    // flags), in the painter's pen. The painter's font is left as it was.
    void draw(QPainter* painter, const QRectF& rect, int alignment, const QString& line) const;

private:
    QFont font_;   // at the exact size rounded: what Qt draws for a whole size
    QFont shaped_; // the font the text is shaped in: a whole multiple of the exact size
    qreal scale_;  // exact size / shaped_'s size; 1 for whole sizes
};
