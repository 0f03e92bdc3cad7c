/*
 * Draws a rounded label whose size follows from its text alone. The widget and item delegates
 * share the static functions: sizeFor measures, paint fills a rectangle of that size, and
 * paintEvent calls paint in place of QLabel's own drawing.
 */
#include "ui/pill.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 10;
constexpr int padY = 3;
} // namespace

Pill::Pill(const QString& label, const Tone& tone, QWidget* parent)
    : QLabel(label, parent)
    , tone_(tone) {
    setObjectName(QStringLiteral("pill"));
    setFont(font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setTone(const Tone& tone) {
    tone_ = tone;
    // A tone changes colours only, so a repaint is enough and the size hint stands.
    update();
}

ExactFont Pill::font() {
    return Brand::body(12.5, QFont::DemiBold);
}

QSize Pill::sizeFor(const QString& label) {
    const ExactText text(font());
    // Text 40 wide with a line height of 16 gives 60 by 22, which paint rounds with a radius of
    // 11.
    return {text.width(label) + 2 * padX, text.lineHeight() + 2 * padY};
}

void Pill::paint(QPainter* painter, const QPoint& topLeft, const QString& label, const Tone& tone) {
    const QRectF rect(topLeft, sizeFor(label));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tone.bg);
    painter->drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter->setPen(tone.fg);
    ExactText(font()).draw(painter, rect, Qt::AlignCenter, label);
    painter->restore();
}

QSize Pill::sizeHint() const {
    return sizeFor(text());
}
QSize Pill::minimumSizeHint() const {
    return sizeHint();
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize size = sizeFor(text());
    paint(&p, QPoint(0, (height() - size.height()) / 2), text(), tone_);
}
