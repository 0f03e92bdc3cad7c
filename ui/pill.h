#pragma once
// A small fully rounded status label, and the five tones whose colours carry the
// same meaning wherever they appear (pills, banners, status pills of the
// dashboards).

#include <QColor>
#include <QLabel>
#include <QString>

class QPainter;

enum class PillTone {
    good,    // done or in good standing: approved, active, paid, graded, right
    warn,    // waiting on the user or needing attention: pending, unpaid, late
    bad,     // refused, stopped or missed: rejected, suspended, overdue
    info,    // informational or in progress elsewhere: live, this computer
    neutral, // closed, and anything not recognised
};

struct ToneColors {
    QColor background;
    QColor text;
};

ToneColors toneColors(PillTone tone);

class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(const QString& label, PillTone tone, QWidget* parent = nullptr);

    PillTone tone() const { return tone_; }
    void setTone(PillTone tone);
    void setLabel(const QString& label) { setText(label); }

    // For delegates that paint pills in item views: the size a pill with `label`
    // takes, and the pill painted with its top-left corner at `topLeft`.
    static QSize sizeFor(const QString& label);
    static void paint(QPainter* painter, const QPoint& topLeft, const QString& label, PillTone tone);
    static QFont font();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PillTone tone_;
};
