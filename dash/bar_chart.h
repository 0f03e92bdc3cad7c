#pragma once
// A bar chart of whole numbers over labelled periods, with a tooltip for the bar
// under the pointer.

#include "dash/chart_geometry.h"
#include "ui/painted_text.h"

#include <QColor>
#include <QWidget>

#include <optional>

class PointerWatch;

class BarChart : public QWidget, public PaintsText {
    Q_OBJECT
public:
    BarChart(const QList<ChartPoint>& points, const QColor& colour, int height, const QString& unit,
             QWidget* parent = nullptr);

    QList<ChartPoint> points() const { return points_; }
    void setPoints(const QList<ChartPoint>& points);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    QString unit() const { return unit_; }

    // The bar under the pointer; settable so a page or a picture can show one.
    std::optional<int> hovered() const { return hovered_; }
    void setHovered(std::optional<int> index);

    // What the chart paints at its present size.
    BarGeometry::Layout currentLayout() const;

    static QFont axisFont();
    static QFont tooltipFont();

    // Axis labels bottom to top, bar labels, then the tooltip.
    QStringList paintedTexts() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _paintEmpty(QPainter& p);
    void _hoverFromPointer();

    QList<ChartPoint> points_;
    QColor colour_;
    QString unit_;
    std::optional<int> hovered_;
    PointerWatch* pointer_;
};
