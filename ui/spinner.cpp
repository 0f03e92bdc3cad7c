/*
 * Draws a turning arc whose length swells and shrinks. A timer advances angle_ and asks for a
 * repaint; it is started on show and stopped on hide.
 */
#include "ui/spinner.h"

#include "ui/theme.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
    , stroke_(strokeWidth) {
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(diameter, diameter);
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps without a jump: 3600 makes 40 whole turns of the arc and 5 whole waves of its
        // length.
        angle_ = (angle_ + 9) % 3600;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {diameter_, diameter_};
}

void Spinner::showEvent(QShowEvent*) {
    timer_.start();
}
void Spinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Brand::blue, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal inset = stroke_ / 2 + 1;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc turns steadily while its length breathes between short and long.
    const qreal phase = angle_ * M_PI / 180.0 / 2.0;
    // In sixteenths of a degree, as drawArc counts: from 40 to 270 degrees, and 155 (2480
    // sixteenths) at angle 0.
    const int span = int((40 + 230 * (0.5 + 0.5 * std::sin(phase))) * 16);
    p.drawArc(area, -angle_ * 4 * 16, span);
}
