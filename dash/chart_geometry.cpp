/*
 * Works out positions, texts and angles for the bar chart and the ring, without painting or
 * keeping state. For bars, the largest value sets the axis, the axis sets the grid and the bar
 * heights, and the bars' centres then place the labels and the tooltip. For the ring, the total of
 * the positive values sets each slice's share and angle.
 */
#include "dash/chart_geometry.h"

#include "api/saturating.h"
#include "dash/dash_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace BarGeometry {

// For 90 a quarter is 22.5 and `p` is 10, so 25 is chosen and the axis ends at 100. For 9 a
// quarter is 2.25; 2.5 would reach it but is not whole, so the step is 5 and the axis ends at 20.
double gridStep(double v) {
    const double quarter = v / 4;
    if (!(quarter > 1))
        return 1;
    // The power of ten at or below a quarter of v, counted up in whole numbers.
    double p = 1;
    while (p * 10 <= quarter)
        p *= 10;
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double candidate = step * p;
        if (candidate >= quarter && std::floor(candidate) == candidate)
            return candidate;
    }
    return 10 * p;
}

// Never below 4, as the smallest step is 1, so an axis for all-zero data still has a height to
// divide by.
double _niceMax(double v) {
    return 4 * gridStep(v);
}

QStringList gridLabels(double max) {
    QStringList labels;
    for (int i = 0; i <= 4; ++i) {
        const double value = i * max / 4;
        // The limit keeps the cast within `qint64`. An axis topped at 1e19 has 7.5e18 cast to a
        // whole number, while its top label is written from the double.
        const bool whole = std::floor(value) == value && std::fabs(value) < 9.0e18;
        labels << (whole ? compact(qint64(value)) : compact(value));
    }
    return labels;
}

// A text 60 wide meant for x = 20 in a chart 400 wide moves to 30; one meant for 390 moves to 370.
// The early return also keeps the lower bound of `std::clamp` from exceeding the upper, which is
// undefined.
double labelCentre(double x, double textWidth, double width) {
    const double half = std::min(textWidth, labelMaxWidth) / 2;
    // A chart narrower than the label keeps it centred on its bar.
    if (width < 2 * half)
        return x;
    return std::clamp(x, half, width - half);
}

int labelStep(int count, double width, double widestLabel) {
    const double slot = std::max(labelSlot, std::min(widestLabel, labelMaxWidth) + labelGap);
    // At least 1, so the division below is valid even when the chart is narrower than one label.
    const int room = std::max(1, int(std::floor((width - plotLeft) / slot)));
    // Rounds up: 30 bars in a width of 400 with 64-pixel slots have room for 5 labels, giving a
    // step of 6.
    return std::max(1, (count + room - 1) / room);
}

bool showsLabel(int index, int count, int step) {
    return index % step == 0 || index == count - 1;
}

std::optional<int> hoverIndex(double x, double width, int count) {
    if (count <= 0)
        return std::nullopt;
    const double slot = (width - plotLeft) / count;
    if (!(slot > 0))
        return std::nullopt;
    // `floor` rather than a plain cast, which would turn a position just left of the plot, such as
    // -0.1, into bar 0.
    const double index = std::floor((x - plotLeft) / slot);
    if (index < 0 || index >= count)
        return std::nullopt;
    return int(index);
}

QRectF tooltipBox(double centre, const QSizeF& textSize, double width) {
    // The padding is 8 at each side and 5 above and below; `layout` places the text by the same
    // amounts.
    const double boxWidth = textSize.width() + 16;
    const double boxHeight = textSize.height() + 10;
    // Kept inside the chart; a box wider than the chart starts at its left edge.
    const double left = std::max(0.0, std::min(centre - boxWidth / 2, width - boxWidth));
    return {left, 8, boxWidth, boxHeight};
}

Layout layout(const QList<ChartPoint>& points, double width, double height, std::optional<int> hovered,
              const QString& unit, const QFontMetricsF& tooltipFont, const QFontMetricsF& labelFont) {
    Layout out;
    const int n = int(points.size());
    qint64 largest = 0;
    for (const ChartPoint& point : points)
        largest = std::max(largest, point.value);
    out.max = _niceMax(double(largest));
    out.baseline = height - bottomRoom;
    out.plotHeight = height - (topRoom + bottomRoom);
    out.labelY = height - barLabelRise;

    const QStringList labels = gridLabels(out.max);
    // At a height of 200 the baseline is 174 and the plot 166 high, so the lines run from 174 up
    // to 8.
    for (int i = 0; i <= 4; ++i)
        out.grid.append({out.baseline - out.plotHeight * i / 4, labels[i]});

    // No points still yields the grid and its labels, but no bars.
    if (n == 0)
        return out;
    // -1 when no bar is under the pointer.
    const int hoveredIndex = hovered && *hovered >= 0 && *hovered < n ? *hovered : -1;

    const double slot = (width - plotLeft) / n;
    // Takes 62% of the slot, held at 3 for slots under about 4.8 pixels and at 46 for those over
    // about 74.
    const double barWidth = std::clamp(0.62 * slot, 3.0, 46.0);
    for (int i = 0; i < n; ++i) {
        const double centre = plotLeft + i * slot + slot / 2;
        // Counts below 0 have no bar rather than one hanging under the baseline.
        const double value = double(std::max<qint64>(0, points[i].value));
        const double rise = out.max > 0 ? value * out.plotHeight / out.max : 0;
        out.bars.append({QRectF(centre - barWidth / 2, out.baseline - rise, barWidth, rise), centre,
                         hoveredIndex >= 0 && hoveredIndex != i});
    }

    double widest = 0;
    for (const ChartPoint& point : points)
        widest = std::max(widest, labelFont.horizontalAdvance(point.label));
    const int step = labelStep(n, width, widest);
    // Each label kept whole inside the chart; the last one, always shown, takes
    // the place of those before it that it would run into.
    QList<std::pair<double, double>> spans; // left and right edge of each label
    for (int i = 0; i < n; ++i) {
        if (!showsLabel(i, n, step))
            continue;
        const double textWidth = std::min(labelFont.horizontalAdvance(points[i].label), labelMaxWidth);
        const double x = labelCentre(out.bars[i].centre, textWidth, width);
        const std::pair<double, double> span{x - textWidth / 2, x + textWidth / 2};
        // With 10 bars and a step of 4 the labels are 0, 4, 8 and 9; if 9 comes within the gap of
        // 8, then 8 goes. Both lists shrink together so that they keep matching.
        while (i == n - 1 && !spans.isEmpty() && spans.last().second + labelGap > span.first) {
            out.labels.removeLast();
            spans.removeLast();
        }
        out.labels.append({i, x, points[i].label});
        spans.append(span);
    }

    if (hoveredIndex >= 0) {
        const ChartPoint& point = points[hoveredIndex];
        const QString text = point.longLabel + u": "_s + compact(point.value) + unit;
        const QSizeF size(tooltipFont.horizontalAdvance(text), tooltipFont.height());
        const QRectF box = tooltipBox(out.bars[hoveredIndex].centre, size, width);
        // 13 is the box's top at 8 plus the 5 of padding.
        out.tooltip = Layout::Tooltip{box, QPointF(box.left() + 8, 13), text};
    }
    return out;
}

} // namespace BarGeometry

namespace DonutGeometry {

qint64 total(const QList<Slice>& slices) {
    qint64 sum = 0;
    // Not a plain sum, since signed overflow is undefined in C++.
    for (const Slice& slice : slices)
        sum = Saturating::add(sum, std::max<qint64>(0, slice.value));
    return sum;
}

QString share(qint64 value, qint64 total) {
    if (total <= 0)
        return u"0%"_s;
    // Rounds to the nearest tenth of a percent, in doubles so that the multiplication cannot
    // overflow. Slices are rounded separately: three equal ones read 33.3% each and add up to
    // 99.9%.
    const double tenths = std::floor(double(std::max<qint64>(0, value)) * 1000.0 / double(total) + 0.5);
    const auto t = qint64(tenths);
    return u"%1.%2%"_s.arg(t / 10).arg(t % 10);
}

Layout layout(const QList<Slice>& slices, double size) {
    Layout out;
    out.lineWidth = lineShare * size;
    // Inset by half the line, so the stroke's outer edge just touches the square: size 200 gives a
    // line of 32 and a circle 168 across.
    out.circle = QRectF(out.lineWidth / 2, out.lineWidth / 2, size - out.lineWidth, size - out.lineWidth);
    out.total = total(slices);
    for (const Slice& slice : slices)
        out.shares << share(slice.value, out.total);
    out.empty = out.total <= 0;
    if (out.empty)
        return out;

    const auto positive =
        std::count_if(slices.begin(), slices.end(), [](const Slice& s) { return s.value > 0; });
    // A single part gets no gap and closes the full ring.
    const double g = positive >= 2 ? gap : 0;
    double start = -std::numbers::pi / 2;
    for (int i = 0; i < slices.size(); ++i) {
        if (slices[i].value <= 0)
            continue;
        const double angle = double(slices[i].value) * 2 * std::numbers::pi / double(out.total);
        // Half the gap is cut from each end: a quarter of the ring spans 1.571 and is drawn 1.541
        // long. The minimum keeps a part smaller than the gap from getting a negative sweep.
        out.arcs.append({i, slices[i].colour, start + g / 2, std::max(angle - g, minSweep)});
        // Moves on by the full angle, not the drawn one, so the parts together make exactly one
        // turn.
        start += angle;
    }
    return out;
}

} // namespace DonutGeometry
