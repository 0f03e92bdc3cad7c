/*
 * Shows period keys as clickable chips and fades their colours when the choice moves. A click just
 * calls the owner's callback; the look changes once the owner calls setSelected, which goes
 * through the chips and lets setChosen start a fade on those whose state differs. A single number,
 * progress_, drives fill, text and border, so the three colours move in step.
 */
#include "dash/range_chips.h"

#include "dash/layouts.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// Linear per channel: t 0 gives `from`, 1 gives `to`. Alpha is not mixed, so the result is opaque.
QColor _mix(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

QString rangeLabel(const QString& key) {
    return key == u"today" ? u"Today"_s : key.toUpper();
}

// ---- RangeChip ----

RangeChip::RangeChip(const QString& key, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , key_(key)
    , chosen_(selected)
    , progress_(selected ? 1 : 0) {
    setObjectName(u"range-"_s + key);
    setText(rangeLabel(key));
    setFont(Brand::body(13, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("filledWithColour", chosen_);
    animation_.setDuration(200);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
}

// setSelected calls this on all chips, so an unchanged one must return early or its fade would
// start over.
void RangeChip::setChosen(bool chosen) {
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    setProperty("filledWithColour", chosen_);
    animation_.stop();
    // Starts from the colour now on screen: a chip turned back at 0.4 fades from 0.4 to 0 without
    // a jump.
    animation_.setStartValue(progress_);
    animation_.setEndValue(chosen ? 1.0 : 0.0);
    animation_.start();
}

QColor RangeChip::fill() const {
    return _mix(Brand::surface, Brand::red, progress_);
}
QColor RangeChip::textColour() const {
    return _mix(Brand::ink, Brand::surface, progress_);
}
QColor RangeChip::border() const {
    return _mix(Brand::line, Brand::red, progress_);
}

QSize RangeChip::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    // Leaves 14 pixels on either side of the text and 9 above and below. The fixed size policy
    // makes this the chip's real size.
    return {fm.horizontalAdvance(text()) + 28, fm.height() + 18};
}

void RangeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel border on whole pixels inside the widget, so it is
    // neither blurred nor cut along the straight edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.fillPath(shape, fill());
    p.setPen(QPen(border(), 1)); // the focus ring marks the keyboard's chip
    p.drawPath(shape);
    p.setPen(textColour());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

void RangeChip::keyPressEvent(QKeyEvent* event) {
    // QAbstractButton answers Space by itself; Return and Enter are added here and go through
    // click, so they reach the same callback.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---- RangeChips ----

RangeChips::RangeChips(const QStringList& ranges, const QString& selected,
                       std::function<void(QString)> onChanged, QWidget* parent)
    : QWidget(parent)
    , selected_(selected)
    , onChanged_(std::move(onChanged)) {
    setObjectName(u"range-chips"_s);
    auto* flow = new DashKit::FlowLayout(6, 6, this);
    for (const QString& key : ranges) {
        auto* chip = new RangeChip(key, key == selected, this);
        // The key is captured by value because the loop's reference is gone by the time of a
        // click.
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            if (onChanged_)
                onChanged_(key);
        });
        flow->addWidget(chip);
        chips_ << chip;
    }
}

// Does not call onChanged_, so the owner can call this from its callback without a loop. A key
// that matches no chip leaves them all plain.
void RangeChips::setSelected(const QString& key) {
    selected_ = key;
    for (RangeChip* chip : chips_)
        chip->setChosen(chip->key() == key);
}
