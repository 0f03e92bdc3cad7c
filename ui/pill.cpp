#include "ui/pill.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 10;
constexpr int padY = 3;
} // namespace

ToneColors toneColors(PillTone tone) {
    switch (tone) {
    case PillTone::good:
        return {QColor(0xE6, 0xF4, 0xEE), QColor(0x12, 0x62, 0x45)};
    case PillTone::warn:
        return {QColor(0xFE, 0xF0, 0xE7), QColor(0xB9, 0x40, 0x0A)};
    case PillTone::bad:
        return {QColor(0xFD, 0xEB, 0xEC), QColor(0xB4, 0x23, 0x18)};
    case PillTone::info:
        return {QColor(0xE8, 0xED, 0xFB), QColor(0x1D, 0x47, 0xB0)};
    case PillTone::neutral:
        break;
    }
    return {QColor(0xF4, 0xF5, 0xFA), QColor(0x5A, 0x60, 0x75)};
}

Pill::Pill(const QString& label, PillTone tone, QWidget* parent) : QLabel(label, parent), tone_(tone) {
    setObjectName(QStringLiteral("pill"));
    setFont(font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setTone(PillTone tone) {
    tone_ = tone;
    update();
}

QFont Pill::font() { return Brand::body(12.5, QFont::DemiBold); }

QSize Pill::sizeFor(const QString& label) {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(label) + 2 * padX, fm.height() + 2 * padY};
}

void Pill::paint(QPainter* painter, const QPoint& topLeft, const QString& label, PillTone tone) {
    const ToneColors colors = toneColors(tone);
    const QRectF rect(topLeft, sizeFor(label));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.background);
    painter->drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter->setPen(colors.text);
    painter->setFont(font());
    painter->drawText(rect, Qt::AlignCenter, label);
    painter->restore();
}

QSize Pill::sizeHint() const { return sizeFor(text()); }
QSize Pill::minimumSizeHint() const { return sizeHint(); }

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize size = sizeFor(text());
    paint(&p, QPoint(0, (height() - size.height()) / 2), text(), tone_);
}
