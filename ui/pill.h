#pragma once
// A small fully rounded status label in a tone (see Tone in the theme).

#include "ui/theme.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QPainter;

class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(const QString& label, const Tone& tone, QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(const Tone& tone);
    void setLabel(const QString& label) { setText(label); }

    // For delegates that paint pills in item views: the size a pill with `label`
    // takes, and the pill painted with its top-left corner at `topLeft`.
    static QSize sizeFor(const QString& label);
    static void paint(QPainter* painter, const QPoint& topLeft, const QString& label, const Tone& tone);
    static ExactFont font();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Tone tone_;
};
