/*
 * Draws a value's share of a total as a thin rounded bar under a line of text. MeterRow works out
 * the share once through meterFraction and hands it to a MeterBar, which keeps the fraction and
 * turns it into pixels at each paint, so a resize needs nothing from the row. Neither class has a
 * setter for its numbers: a new value means a new row.
 */
#include "dash/meter.h"

#include "dash/dash_text.h"
#include "dash/labels.h"
#include "dash/tone.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DashGeometry {

double meterFraction(qint64 value, qint64 total) {
    // Keeps the division away from zero; an empty total reads as an empty bar.
    if (total <= 0)
        return 0;
    // Divides as doubles, so 30 of 40 gives 0.75 rather than 0; 50 of 40 is held at 1, so the fill
    // never outgrows the track.
    return std::clamp(double(value) / double(total), 0.0, 1.0);
}

} // namespace DashGeometry

// ---- MeterBar ----

MeterBar::MeterBar(double fraction, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , fraction_(fraction)
    , colour_(colour) {
    setFixedHeight(7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(track, Brand::track);
    const qreal filled = filledWidth();
    if (filled <= 0)
        return;
    // The fill is the track's shape cut at the filled width, so its left end
    // stays round and its right end round as well.
    QPainterPath fill;
    // A fill narrower than two end radii gets a smaller horizontal radius: at 7 pixels high the
    // radius is 3.5, but a 4-pixel fill uses 2.
    const qreal r = std::min(radius, filled / 2);
    fill.addRoundedRect(QRectF(0, 0, filled, height()), r, radius);
    p.fillPath(fill, colour_);
}

// ---- MeterRow ----

MeterRow::MeterRow(const QString& label, qint64 value, qint64 total, const std::optional<QString>& valueText,
                   const QColor& colour, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , valueText_(valueText.value_or(compact(value))) {
    setObjectName(u"meter-row"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);

    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    auto* name = new ElidedLabel(label, Brand::body(13.5, QFont::Medium), Brand::text, this);
    name->setObjectName(u"meter-label"_s);
    // The label alone stretches, which holds the figure and any trailing widget at the right edge.
    line->addWidget(name, 1);
    line->addSpacing(12);
    auto* figure = textLabel(valueText_, Brand::body(13.5, QFont::Bold), Brand::ink, false, this);
    figure->setObjectName(u"meter-value"_s);
    line->addWidget(figure);
    if (trailing) {
        line->addSpacing(10);
        line->addWidget(trailing);
    }
    column->addLayout(line);

    column->addSpacing(6);
    // The bar follows value and total even when valueText replaces the figure shown.
    bar_ = new MeterBar(DashGeometry::meterFraction(value, total), colour, this);
    column->addWidget(bar_);
}
