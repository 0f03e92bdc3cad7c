/*
 * Draws a ring chart and builds its legend. Donut holds the slices, hands a copy to DonutRing and
 * makes one legend line per slice; DonutRing asks DonutGeometry for the arcs each time it paints.
 * A private layout places the two beside or above each other according to the width. New data
 * enters through Donut::setSlices, which updates the ring and the legend together so that they
 * show the same slices.
 */
#include "dash/donut.h"

#include "dash/dash_text.h"
#include "dash/labels.h"
#include "dash/layouts.h"
#include "dash/tone.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <numbers>

using namespace Qt::StringLiterals;

namespace {

double _degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The ring and the legend: side by side and vertically centred from 420 wide,
// else the ring centred above the legend.
class RingAndLegendLayout : public DashKit::WidthLayout {
public:
    // The items are taken by position, ring first and legend second, so they have to be added in
    // that order.
    RingAndLegendLayout(int ringSize, QWidget* parent)
        : DashKit::WidthLayout(parent)
        , ringSize_(ringSize) {}

protected:
    // Asks for the width at which the two stand side by side, so the stacked form appears when
    // less is given.
    int preferredWidth() const override { return int(DonutGeometry::sideBySideFrom); }

    // Measures and places with the same arithmetic: apply false returns the height without moving
    // anything. Until both items have been added the height is 0.
    int arrange(const QRect& area, bool apply) const override {
        if (items_.size() < 2)
            return 0;
        QLayoutItem* ring = items_[0];
        QLayoutItem* legend = items_[1];
        const int size = ringSize_;
        if (area.width() >= DonutGeometry::sideBySideFrom) {
            const int gap = int(DonutGeometry::ringGapAcross);
            const int legendWidth = area.width() - size - gap;
            const int legendHeight = itemHeight(legend, legendWidth);
            // The taller of the two sets the height and the other is centred against it: a ring of
            // 170 beside a legend of 100 puts the legend 35 pixels down.
            const int height = std::max(size, legendHeight);
            if (apply) {
                ring->setGeometry(QRect(area.x(), area.y() + (height - size) / 2, size, size));
                legend->setGeometry(QRect(area.x() + size + gap, area.y() + (height - legendHeight) / 2,
                                          legendWidth, legendHeight));
            }
            return height;
        }
        const int gap = int(DonutGeometry::ringGapDown);
        const int legendHeight = itemHeight(legend, area.width());
        if (apply) {
            // The ring is centred, so 170 in an area of 300 starts at 65. In an area narrower than
            // the ring it starts at the left edge rather than at a negative offset.
            ring->setGeometry(QRect(area.x() + std::max(0, (area.width() - size) / 2), area.y(), size, size));
            legend->setGeometry(QRect(area.x(), area.y() + size + gap, area.width(), legendHeight));
        }
        return size + gap + legendHeight;
    }

private:
    int ringSize_;
};

// One legend line: dot, label, count and share.
QWidget* _legendLine(const Slice& slice, const QString& shareText, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(u"donut-legend-line"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);

    auto* dot = new QLabel(line);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(Brand::css(slice.colour)));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto* name = new ElidedLabel(slice.label, Brand::body(13.5), Brand::text, line);
    name->setObjectName(u"donut-label"_s);
    // The name has the stretch, so it gives way when the line is narrow while count and share keep
    // their widths.
    row->addWidget(name, 1);
    row->addSpacing(8);

    auto* count = textLabel(compact(slice.value), Brand::body(13.5, QFont::Bold), Brand::ink, false, line);
    count->setObjectName(u"donut-value"_s);
    row->addWidget(count);

    auto* share = textLabel(shareText, Brand::body(12.5), Brand::muted, false, line);
    share->setObjectName(u"donut-share"_s);
    // One width for the share on each line puts the right edges of the counts in a straight
    // column, whatever the percentages are.
    share->setFixedWidth(58);
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(share);
    return line;
}

} // namespace

// ---- DonutRing ----

DonutRing::DonutRing(const QList<Slice>& slices, const QString& caption, int size, QWidget* parent)
    : QWidget(parent)
    , slices_(slices)
    , caption_(caption)
    , size_(size) {
    setObjectName(u"donut-ring"_s);
    setFixedSize(size, size);
}

void DonutRing::setSlices(const QList<Slice>& slices) {
    // Equal slices would paint the same picture, so the repaint is skipped.
    if (slices_ == slices)
        return;
    slices_ = slices;
    update();
}

// Worked out afresh from the slices on each call, so there is no stored geometry to refresh when
// they change.
DonutGeometry::Layout DonutRing::currentLayout() const {
    return DonutGeometry::layout(slices_, size_);
}

// These strings are built the way paintEvent builds them; a change to either text has to be made
// in both places.
QStringList DonutRing::paintedTexts() const {
    return {compact(DonutGeometry::total(slices_)), caption_.toUpper()};
}

void DonutRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const DonutGeometry::Layout ring = currentLayout();

    QPen pen;
    pen.setWidthF(ring.lineWidth);
    // Flat ends stop exactly at the arc's angles; square or round ones would run over the
    // neighbouring slices.
    pen.setCapStyle(Qt::FlatCap);
    p.setBrush(Qt::NoBrush);
    if (ring.empty) {
        pen.setColor(Brand::divider);
        p.setPen(pen);
        p.drawEllipse(ring.circle);
    }
    for (const auto& arc : ring.arcs) {
        // The painter turns counter-clockwise for positive angles, with y up.
        QPainterPath path;
        // Both angles are negated to keep the geometry's clockwise direction: a start of -pi/2
        // becomes 90 degrees, the top, and a sweep of pi/2 becomes -90, ending at the right.
        // Without the move, arcTo would first draw a line from the path's origin to the arc.
        path.arcMoveTo(ring.circle, -_degrees(arc.start));
        path.arcTo(ring.circle, -_degrees(arc.start), -_degrees(arc.sweep));
        pen.setColor(arc.colour);
        p.setPen(pen);
        p.drawPath(path);
    }

    const QFont totalFont = Brand::heading(24, QFont::ExtraBold);
    const ExactText caption(DashText::spaced(Brand::body(10.5, QFont::DemiBold), 0.5));
    const QFontMetricsF totalMetrics(totalFont);
    const double blockHeight = totalMetrics.height() + caption.height();
    // Total and caption are centred as one block: in a ring of 170, heights of 30 and 14 put the
    // total at 63 and the caption at 93.
    const double top = (size_ - blockHeight) / 2;
    p.setFont(totalFont);
    p.setPen(Brand::ink);
    p.drawText(QRectF(0, top, size_, totalMetrics.height()), Qt::AlignCenter, compact(ring.total));
    p.setPen(Brand::muted);
    caption.draw(&p, QRectF(0, top + totalMetrics.height(), size_, caption.height()), Qt::AlignCenter,
                 caption_.toUpper());
}

// ---- Donut ----

Donut::Donut(const QList<Slice>& slices, const QString& caption, int size, QWidget* parent)
    : QWidget(parent)
    , slices_(slices) {
    setObjectName(u"donut"_s);
    auto* layout = new RingAndLegendLayout(size, this);
    ring_ = new DonutRing(slices, caption, size, this);
    legend_ = new QWidget(this);
    legend_->setObjectName(u"donut-legend"_s);
    legendRows_ = new QVBoxLayout(legend_);
    legendRows_->setContentsMargins(0, 0, 0, 0);
    legendRows_->setSpacing(0);
    layout->addWidget(ring_);
    layout->addWidget(legend_);
    _fillLegend();
}

void Donut::setSlices(const QList<Slice>& slices) {
    if (slices_ == slices)
        return;
    slices_ = slices;
    ring_->setSlices(slices);
    // Deleting a layout item leaves its widget alive, so the widget is deleted too, and first,
    // while the item can still name it.
    while (QLayoutItem* item = legendRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _fillLegend();
}

bool Donut::sideBySide() const {
    // Compares the widget's width where the layout compares its area; the two agree because the
    // layout has no margins.
    return width() >= DonutGeometry::sideBySideFrom;
}

// Appends to whatever rows are there, so the legend has to be empty and slices_ already up to
// date. The shares are taken of one total, worked out once.
void Donut::_fillLegend() {
    const qint64 total = DonutGeometry::total(slices_);
    for (const Slice& slice : slices_)
        legendRows_->addWidget(_legendLine(slice, DonutGeometry::share(slice.value, total), legend_));
}
