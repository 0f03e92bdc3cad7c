#include "dash/card.h"

#include "dash/tone.h"
#include "ui/theme.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath _cardShape(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, DashMetrics::cardRadius, DashMetrics::cardRadius);
    return path;
}

} // namespace

namespace DashKit {

// Drawn above the card's children: covers whatever they paint beyond the
// rounded corners with the colour behind the card, then draws the border, so
// full-width rows inside a panel keep the card's shape.
class Card::Corners : public QWidget {
public:
    explicit Corners(Card* card)
        : QWidget(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        p.fillPath(outside.subtracted(_cardShape(QRectF(rect()))), _behind());
        p.setPen(QPen(Brand::cardBorder, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(_cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    // Cards stand on the page background, or on white inside another card.
    QColor _behind() const {
        for (QWidget* w = parentWidget() ? parentWidget()->parentWidget() : nullptr; w; w = w->parentWidget())
            if (qobject_cast<Card*>(w))
                return Brand::surface;
        return Brand::background;
    }
};

Card::Card(QWidget* parent)
    : QWidget(parent) {
    corners_ = new Corners(this);
    // The keyboard's focus ring, drawn above the corners, follows the card's shape.
    setProperty("focusRingRadius", DashMetrics::cardRadius);
}

void Card::setWash(const QColor& wash) {
    if (wash_ == wash)
        return;
    wash_ = wash;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = _cardShape(QRectF(rect()));
    p.fillPath(shape, Brand::surface);
    if (wash_.isValid())
        p.fillPath(shape, wash_);
}

void Card::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    corners_->setGeometry(rect());
    _cornersUnderTheRing();
}

void Card::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Children added later must not end up above the corners.
    if (event->added() && corners_ && event->child() != corners_)
        _cornersUnderTheRing();
}

// The corners above every child but the focus ring.
void Card::_cornersUnderTheRing() {
    corners_->raise();
    for (QWidget* ring : findChildren<QWidget*>(QStringLiteral("focus-ring"), Qt::FindDirectChildrenOnly))
        ring->raise();
}

} // namespace DashKit
