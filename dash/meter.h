#pragma once
// A labelled meter: label and figure on one line, a thin bar below.

#include <QColor>
#include <QWidget>

#include <optional>

namespace DashGeometry {
// The filled share of a meter: value / total kept between 0 and 1; 0 when the
// total is 0 or less.
double meterFraction(qint64 value, qint64 total);
} // namespace DashGeometry

// The 7-pixel bar of a meter.
class MeterBar : public QWidget {
    Q_OBJECT
public:
    MeterBar(double fraction, const QColor& colour, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    QColor colour() const { return colour_; }
    // The filled width at the present width.
    double filledWidth() const { return fraction_ * width(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor colour_;
};

class MeterRow : public QWidget {
    Q_OBJECT
public:
    MeterRow(const QString& label, qint64 value, qint64 total, const std::optional<QString>& valueText,
             const QColor& colour, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString valueText() const { return valueText_; }
    MeterBar* bar() const { return bar_; }

private:
    QString valueText_;
    MeterBar* bar_;
};
