#pragma once
// Where everything in the two charts goes. The chart widgets only paint what
// these functions return, so the geometry can be checked without painting.

#include "records/shapes.h" // ChartPoint, the bars' values

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One part of the ring.
struct Slice {
    QString label;
    qint64 value = 0;
    QColor colour;
    friend bool operator==(const Slice&, const Slice&) = default;
};

namespace BarGeometry {

inline constexpr double plotLeft = 44;     // the bars start here; the axis labels sit left of it
inline constexpr double axisLabelEnd = 36; // right edge of the axis labels
inline constexpr double topRoom = 8;
inline constexpr double bottomRoom = 26;   // under the baseline, for the bar labels
inline constexpr double barLabelRise = 11; // bar labels are centred this far above the bottom
inline constexpr double labelSlot = 64;    // the width one bar label needs
inline constexpr double labelMaxWidth = 200;
inline constexpr double barRadius = 4;
inline constexpr double dimmedOpacity = 0.45;

// The value between two grid lines for a largest value `v`: the first whole
// number of 1, 2, 2.5 and 5 times a power of ten that takes four steps to
// reach v; 1 for nothing to show. Every grid line then stands on a whole
// number, so its label reads exactly what a bar that reaches it is worth.
double gridStep(double v);
// The top of the value axis for a largest value `v`: four grid steps.
double _niceMax(double v);

// The five grid labels, bottom to top, for an axis topped at `max`.
QStringList gridLabels(double max);

// Where a bar label `textWidth` wide, meant to be centred at `x`, is centred
// so that the whole text stays inside a chart `width` wide.
double labelCentre(double x, double textWidth, double width);
inline constexpr double labelGap = 6; // the least room between two bar labels

// Every how many bars a label is written, for `count` bars `width` wide whose
// widest label is `widestLabel` wide: each label has room for 64 pixels, or
// for the widest label and a gap when that is more.
int labelStep(int count, double width, double widestLabel = 0);
// Whether bar `index` of `count` gets its label at that step.
bool showsLabel(int index, int count, int step);

// The bar under the pointer at `x`, if any.
std::optional<int> hoverIndex(double x, double width, int count);

// The tooltip box for a text of `textSize` over a bar centred at `centre`,
// kept inside a chart `width` wide.
QRectF tooltipBox(double centre, const QSizeF& textSize, double width);

struct Layout {
    double max = 4;
    double baseline = 0;   // y of the bars' feet
    double plotHeight = 0; // from the baseline to the top grid line

    struct GridLine {
        double y;
        QString label;
    };
    QList<GridLine> grid; // bottom to top

    struct Bar {
        QRectF rect;
        double centre;
        bool dimmed;
    };
    QList<Bar> bars;

    struct BarLabel {
        int index;
        double x;
        QString text;
    };
    QList<BarLabel> labels;
    double labelY = 0; // the bar labels' vertical centre

    struct Tooltip {
        QRectF box;
        QPointF textTopLeft;
        QString text;
    };
    std::optional<Tooltip> tooltip;
};

// The whole chart for `points` on a `width` by `height` canvas with bar
// `hovered` under the pointer; `tooltipFont` measures the tooltip's text and
// `labelFont` the labels under the bars.
Layout layout(const QList<ChartPoint>& points, double width, double height, std::optional<int> hovered,
              const QString& unit, const QFontMetricsF& tooltipFont, const QFontMetricsF& labelFont);

} // namespace BarGeometry

namespace DonutGeometry {

inline constexpr double lineShare = 0.16; // the ring's line width as a share of its size
inline constexpr double gap = 0.03;       // radians between parts
inline constexpr double minSweep = 0.001;
inline constexpr double sideBySideFrom = 420;
inline constexpr double ringGapAcross = 28;
inline constexpr double ringGapDown = 16;

// One drawn part of the ring. Angles in radians on the screen: 0 points right,
// positive turns clockwise, so -pi/2 is the top.
struct Arc {
    int slice;
    QColor colour;
    double start;
    double sweep;
};

struct Layout {
    double lineWidth = 0;
    QRectF circle; // the circle the line is drawn along
    qint64 total = 0;
    bool empty = true; // nothing to show: one grey ring
    QList<Arc> arcs;
    QStringList shares; // one per slice, in order
};

// The sum the ring shares out. A part cannot be less than nothing, so values
// below 0 count as 0.
qint64 total(const QList<Slice>& slices);
// A slice's share of `total`: "33.3%"; "0%" when the total is 0.
QString share(qint64 value, qint64 total);

Layout layout(const QList<Slice>& slices, double size);

} // namespace DonutGeometry
