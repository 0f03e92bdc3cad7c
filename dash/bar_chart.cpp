/*
 * Paints a bar chart and keeps track of which bar is under the pointer. Painting, text listing and
 * hover all take their positions from the functions in `BarGeometry`, so nothing here stores
 * coordinates. The layout is worked out afresh on each paint from the points, the widget's size
 * and the hovered bar, and a setter only has to store its value and ask for a repaint. Hover
 * arrives from mouse moves or from the pointer watch, and both go through `setHovered`, which
 * checks the index.
 */
#include "dash/bar_chart.h"

#include "dash/tone.h"
#include "ui/long_text.h"
#include "ui/pointer_watch.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// A bar with rounded top corners and a square foot.
QPainterPath _barShape(const QRectF& r) {
    // Limited by half the width so the two corners cannot overlap, and by the height so a curve
    // cannot start below the foot: a bar 3 wide and 20 high gets a radius of 1.5.
    const double radius = std::min({BarGeometry::barRadius, r.width() / 2, r.height()});
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Axis and bar labels: at most 200 wide, centred vertically on `y`; a centred
// label has its middle at `x`, a right-aligned one ends there.
void _text(QPainter& p, const QString& text, QPointF position, Qt::Alignment align = Qt::AlignHCenter) {
    const QFontMetricsF fm(p.font());
    const double max = BarGeometry::labelMaxWidth;
    const QString shown = fm.elidedText(LongText::oneLine(text, Qt::ElideRight), Qt::ElideRight, max);
    // The box is `max` wide whatever the text measures, and the alignment flag places the text in
    // it. An axis label ending at 36 has its box start at -164, outside the widget, but its text
    // sits at the right end.
    const double left = align == Qt::AlignRight ? position.x() - max : position.x() - max / 2;
    p.drawText(QRectF(left, position.y() - fm.height() / 2, max, fm.height()), int(align | Qt::AlignVCenter),
               shown);
}

} // namespace

BarChart::BarChart(const QList<ChartPoint>& points, const QColor& colour, int height, const QString& unit,
                   QWidget* parent)
    : QWidget(parent)
    , points_(points)
    , colour_(colour)
    , unit_(unit) {
    setObjectName(u"bar-chart"_s);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    pointer_ = new PointerWatch(this, [this] { _hoverFromPointer(); });
}

QFont BarChart::axisFont() {
    return Brand::body(11, QFont::Medium);
}
QFont BarChart::tooltipFont() {
    return Brand::body(12, QFont::DemiBold);
}

QSize BarChart::sizeHint() const {
    return {400, height()};
}
QSize BarChart::minimumSizeHint() const {
    // Leaves 40 pixels for bars beside the axis column, so the slot width in the geometry stays
    // above 0.
    return {int(BarGeometry::plotLeft) + 40, height()};
}

// An index that is still in range stays hovered, although it may now stand for another period.
void BarChart::setPoints(const QList<ChartPoint>& points) {
    if (points_ == points)
        return;
    points_ = points;
    // A bar that no longer exists is not under the pointer until it moves again.
    if (hovered_ && *hovered_ >= points_.size())
        hovered_.reset();
    update();
}

void BarChart::setColour(const QColor& colour) {
    if (colour_ == colour)
        return;
    colour_ = colour;
    update();
}

// An index outside the points counts as no bar, so `hovered_` is either empty or valid for
// `points_`. Moves within one bar's slot change nothing and cause no repaint.
void BarChart::setHovered(std::optional<int> index) {
    if (index && (*index < 0 || *index >= points_.size()))
        index.reset();
    if (hovered_ == index)
        return;
    hovered_ = index;
    update();
}

// Measures with the same two fonts that `paintEvent` draws with; a font changed in only one place
// would misplace labels and the tooltip.
BarGeometry::Layout BarChart::currentLayout() const {
    return BarGeometry::layout(points_, width(), height(), hovered_, unit_, QFontMetricsF(tooltipFont()),
                               QFontMetricsF(axisFont()));
}

void BarChart::mouseMoveEvent(QMouseEvent* event) {
    // Only x is looked at, so the empty space above a short bar belongs to that bar too.
    setHovered(BarGeometry::hoverIndex(event->position().x(), width(), int(points_.size())));
    pointer_->start();
    QWidget::mouseMoveEvent(event);
}

void BarChart::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    pointer_->stop();
    QWidget::leaveEvent(event);
}

// A page that scrolls under a still pointer moves the chart without a mouse
// move: the bar under the pointer is found again from where the pointer is.
void BarChart::_hoverFromPointer() {
    if (!pointer_->isOver())
        setHovered(std::nullopt);
    else
        setHovered(BarGeometry::hoverIndex(pointer_->pointer().x(), width(), int(points_.size())));
}

// Gives the full texts, while painting may shorten a label to fit. The message for no points is
// written again in `_paintEmpty`, and the two must stay equal.
QStringList BarChart::paintedTexts() const {
    if (points_.isEmpty())
        return {u"No data for this period."_s};
    const BarGeometry::Layout chart = currentLayout();
    QStringList texts;
    for (const auto& line : chart.grid)
        texts << line.label;
    for (const auto& label : chart.labels)
        texts << label.text;
    if (chart.tooltip)
        texts << chart.tooltip->text;
    return texts;
}

void BarChart::_paintEmpty(QPainter& p) {
    p.setFont(Brand::body(14));
    p.setPen(Brand::muted);
    p.drawText(rect(), Qt::AlignCenter, u"No data for this period."_s);
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (points_.isEmpty()) {
        _paintEmpty(p);
        return;
    }
    const BarGeometry::Layout chart = currentLayout();

    p.setFont(axisFont());
    for (const auto& line : chart.grid) {
        // Whole-pixel rows keep the one-pixel lines sharp.
        const double y = std::floor(line.y) + 0.5;
        // Set again for each line because the label drawn below changes the pen.
        p.setPen(QPen(Brand::divider, 1));
        p.drawLine(QPointF(BarGeometry::plotLeft, y), QPointF(width(), y));
        p.setPen(Brand::faint);
        _text(p, line.label, QPointF(BarGeometry::axisLabelEnd, line.y), Qt::AlignRight);
    }

    // Switched on only after the grid, whose straight lines need no smoothing; the bars' rounded
    // corners do.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const auto& bar : chart.bars) {
        if (bar.rect.height() <= 0)
            continue;
        QColor fill = colour_;
        // Scales the colour's own opacity instead of replacing it: 0.8 becomes 0.36.
        if (bar.dimmed)
            fill.setAlphaF(float(colour_.alphaF() * BarGeometry::dimmedOpacity));
        p.fillPath(_barShape(bar.rect), fill);
    }

    p.setPen(Brand::faint);
    for (const auto& label : chart.labels)
        _text(p, label.text, QPointF(label.x, chart.labelY));

    // Painted last so that it covers bars and labels.
    if (chart.tooltip) {
        QPainterPath box;
        box.addRoundedRect(chart.tooltip->box, 7, 7);
        p.fillPath(box, Brand::ink);
        p.setFont(tooltipFont());
        p.setPen(Brand::onFill);
        const QFontMetricsF fm(tooltipFont());
        p.drawText(QRectF(chart.tooltip->textTopLeft,
                          QSizeF(fm.horizontalAdvance(chart.tooltip->text) + 1, fm.height())),
                   Qt::AlignLeft | Qt::AlignTop, chart.tooltip->text);
    }
}
