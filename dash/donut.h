#pragma once
// A ring split into coloured parts with the total in its centre, and a legend
// of counts and shares beside it (below it when narrow).

#include "dash/chart_geometry.h"
#include "ui/painted_text.h"

#include <QWidget>

class QVBoxLayout;

// The ring with the total and caption in its centre.
class DonutRing : public QWidget, public PaintsText {
    Q_OBJECT
public:
    DonutRing(const QList<Slice>& slices, const QString& caption, int size, QWidget* parent = nullptr);
    void setSlices(const QList<Slice>& slices);
    DonutGeometry::Layout currentLayout() const;
    // The total and the caption in the centre.
    QStringList paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Slice> slices_;
    QString caption_;
    int size_;
};

class Donut : public QWidget {
    Q_OBJECT
public:
    Donut(const QList<Slice>& slices, const QString& caption, int size = 170, QWidget* parent = nullptr);

    QList<Slice> slices() const { return slices_; }
    void setSlices(const QList<Slice>& slices);
    DonutRing* ring() const { return ring_; }
    QWidget* legend() const { return legend_; }
    // Whether the legend stands beside the ring at the present width.
    bool sideBySide() const;

private:
    void _fillLegend();

    QList<Slice> slices_;
    DonutRing* ring_;
    QWidget* legend_;
    QVBoxLayout* legendRows_;
};
