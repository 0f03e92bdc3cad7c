/*
 * Draws a label's text itself and keeps the measuring behind it in a small cache. Layouts ask for
 * size hints and heights, painting and the tooltip ask for lines, and the line breaking for all of
 * them goes through _linesAt, so what is measured is what is drawn. The cache, measured_, belongs
 * to one text, font and line limit: _measured() empties it when the text differs, and the setters
 * and changeEvent call _forgetMeasures() for the rest. Widths given to _linesAt exclude the
 * margins, while heightForWidth and the size hints include them.
 */
#include "ui/elided_label.h"

#include "ui/long_text.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(const QString& text, const ExactFont& font, const QColor& colour, QWidget* parent)
    : ElidedLabel(parent) {
    colour_ = colour;
    setFont(font);
    QLabel::setText(text);
}

void ElidedLabel::setText(const QString& text) {
    if (text == this->text())
        return;
    QLabel::setText(text);
    // A label not on screen has no width of its own yet: its tooltip follows
    // when it is shown (and on every resize).
    if (isVisible())
        _syncToolTip();
}

void ElidedLabel::setFont(const ExactFont& font) {
    exactSize_ = font.exactPixelSize();
    // Forgotten here as well as in changeEvent: the widget's font holds whole pixels, so two exact
    // sizes with the same whole size may raise no FontChange.
    _forgetMeasures();
    QWidget::setFont(font);
    updateGeometry();
    update();
}

ElidedLabel::Measured& ElidedLabel::_measured() const {
    // Text set through QLabel's own setText is caught here.
    if (measured_.text != text()) {
        measured_ = {};
        measured_.text = text();
    }
    return measured_;
}

void ElidedLabel::_forgetMeasures() {
    measured_ = {};
}

QStringList ElidedLabel::_linesAt(int width) const {
    Measured& measured = _measured();
    for (const auto& [at, lines] : measured.lines)
        if (at == width)
            return lines;
    const ExactText text(exactFont());
    QStringList lines = maxLines_ == 1 ? QStringList{text.elided(this->text(), width)}
                                       : text.wrapped(this->text(), width, maxLines_);
    // Keeps the last four widths measured. After 100, 200, 300 and 400, asking for 250 drops 100;
    // finding a kept width does not move it.
    if (measured.lines.size() >= 4)
        measured.lines.removeFirst();
    measured.lines.append({width, lines});
    return lines;
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
        _forgetMeasures();
    QLabel::changeEvent(event);
}

ExactFont ElidedLabel::exactFont() const {
    // With 12.5 stored, a later QWidget::setFont of 20 px no longer matches the stored size's
    // whole pixels, so the widget's font is used and the stored size is ignored.
    const ExactFont exact(font(), exactSize_);
    // A whole size set since through QWidget::setFont wins.
    return exactSize_ > 0 && exact.isFractional() && font().pixelSize() == exact.pixelSize()
               ? exact
               : ExactFont(font());
}

void ElidedLabel::setMaxLines(int lines) {
    // A negative limit becomes 0, which means no limit.
    maxLines_ = std::max(0, lines);
    _forgetMeasures();
    QLabel::setWordWrap(maxLines_ != 1);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(maxLines_ != 1);
    if (maxLines_ != 1)
        policy.setVerticalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setShrinks(bool shrinks) {
    shrinks_ = shrinks;
    _forgetMeasures();
    updateGeometry();
}

QSize ElidedLabel::_margins() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 2 * margin(), m.top() + m.bottom() + 2 * margin()};
}

QRect ElidedLabel::_textArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QStringList ElidedLabel::shownLines(int width) const {
    if (width < 0)
        width = _textArea().width();
    return _linesAt(width);
}

int ElidedLabel::heightForWidth(int width) const {
    const ExactText text(exactFont());
    if (maxLines_ == 1)
        return text.lineHeight() + _margins().height();
    // At width 200 with margins of 10 in all each way, the text wraps at 190; three lines with a
    // step of 18 give 54 + 10 = 64.
    return int(shownLines(width - _margins().width()).size()) * text.lineStep() + _margins().height();
}

// Kept without the margins, which may change on their own.
QSize ElidedLabel::_kept(std::optional<QSize>& kept, QSize (ElidedLabel::*measure)() const) const {
    // The caller reaches this slot through _measured(), so a changed text has already emptied it.
    if (!kept)
        kept = (this->*measure)() - _margins();
    return *kept + _margins();
}

QSize ElidedLabel::sizeHint() const {
    return _kept(_measured().hint, &ElidedLabel::_sizeHint);
}

QSize ElidedLabel::_sizeHint() const {
    const ExactText text(exactFont());
    const QSize margins = _margins();
    if (maxLines_ == 1) {
        // Room for the text's whole advance: a width rounded down to it (as
        // QFontMetrics rounds) would cut the text it was measured for.
        // A long text asks for the room of what a line can show.
        const QString line = LongText::oneLine(this->text());
        // The small allowance absorbs rounding noise: an advance of 57.0004 asks for 57, one of
        // 57.3 for 58.
        const int whole = std::max(text.width(line), int(std::ceil(text.advance(line) - 1e-3)));
        return QSize(whole, text.lineHeight()) + margins;
    }
    // The 200 already includes the margins, since heightForWidth takes them off, so none are
    // added.
    if (shrinks_)
        return {200, heightForWidth(200)};
    // As Qt's label: at most some 80 characters wide, narrower while that
    // still takes few lines.
    const int width = int(std::ceil(QFontMetricsF(exactFont()).averageCharWidth() * 80));
    QSize hint = text.wrappedSize(this->text(), width);
    // With a width of 496 and a step of 18, a text measuring 400 by 18 is wrapped again at 248; if
    // that gives 240 by 36, the next test fails (36 is not under 36) and it stays so.
    if (hint.height() < 4 * text.lineStep() && hint.width() > width / 2)
        hint = text.wrappedSize(this->text(), width / 2);
    if (hint.height() < 2 * text.lineStep() && hint.width() > width / 4)
        hint = text.wrappedSize(this->text(), width / 4);
    return hint + margins;
}

QSize ElidedLabel::minimumSizeHint() const {
    return _kept(_measured().minimumHint, &ElidedLabel::_minimumSizeHint);
}

QSize ElidedLabel::_minimumSizeHint() const {
    const ExactText text(exactFont());
    const QSize margins = _margins();
    // A width of 0 lets a layout squeeze the label until only the ellipsis rule decides what
    // shows.
    if (maxLines_ == 1)
        return QSize(shrinks_ ? 0 : text.width(LongText::oneLine(this->text())), text.lineHeight()) + margins;
    if (shrinks_)
        return QSize(40, text.lineStep()) + margins;
    return QSize(text.widestWord(this->text()), text.lineHeight()) + margins;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _syncToolTip();
}

void ElidedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    _syncToolTip();
}

void ElidedLabel::_syncToolTip() {
    const QStringList shown = shownLines();
    // Wrapping turns spaces and line breaks into line ends, so both sides are compared with single
    // spaces: "Disk full\nretry" shown on two lines counts as whole and gets no tooltip.
    const bool whole = maxLines_ == 1 ? shown.value(0) == text() : shown.join(u' ') == text().simplified();
    setToolTip(whole ? QString() : text());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // QLabel's own painting is not called, as it would draw the uncut text too.
    QPainter p(this);
    p.setPen(colour_.isValid() ? colour_ : palette().color(foregroundRole()));
    const ExactText text(exactFont());
    const QRect area = _textArea();
    if (maxLines_ == 1) {
        text.draw(&p, area, int(alignment()), shownLines(area.width()).value(0));
        return;
    }
    const QStringList lines = shownLines(area.width());
    const int step = text.lineStep();
    // A label that shrinks starts at the top whatever its alignment; otherwise three lines of 18
    // centred in a height of 100 start 23 down.
    int y = area.top();
    // A label that keeps its text whole places the block as Qt's label does.
    if (!shrinks_ && (alignment() & Qt::AlignVCenter))
        y += (area.height() - int(lines.size()) * step) / 2;
    else if (!shrinks_ && (alignment() & Qt::AlignBottom))
        y += area.height() - int(lines.size()) * step;
    // The vertical part is dropped because it was spent on placing the block; each line is then
    // centred in its own box.
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    // Only the lines in view are drawn.
    const QRect exposed = event->rect();
    for (const QString& line : lines) {
        const QRect box(area.left(), y, area.width(), step);
        if (box.bottom() >= exposed.top() && box.top() <= exposed.bottom())
            text.draw(&p, box, horizontal | Qt::AlignVCenter, line);
        y += step;
        // With a step of 18 and rows 40 to 60 exposed, lines at 0 and 18 are skipped, those at 36
        // and 54 drawn, and the loop ends at 72.
        if (y > exposed.bottom())
            break;
    }
}
