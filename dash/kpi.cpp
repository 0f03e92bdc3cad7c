/*
 * Builds the figure cards of a dashboard and the grid that holds them. A card stacks an icon box
 * with an optional change chip, the figure, its label and its notes. Given a callback, it also
 * tracks hover and press in two flags, and _syncWash turns these into the card's highlight after
 * each change. The chip and the figure fit themselves to narrow cards by drawing smaller. KpiGrid
 * leaves the placing to DashKit::KpiGridLayout.
 */
#include "dash/kpi.h"
#include "ui/accessible_role.h"

#include "dash/labels.h"
#include "dash/layouts.h"
#include "ui/elided_label.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

using namespace Qt::StringLiterals;
using DashKit::Card;

namespace {

// Used both to measure the chip and to paint it, so the arrow takes up exactly the room reserved
// for it.
constexpr int chipArrowSize = 13;
constexpr int chipArrowGap = 3;

// Measuring and painting share this font; a different one in either place would make the reported
// width wrong for the drawn text.
ExactFont _chipFont() {
    return Brand::body(12.5, QFont::Bold);
}

// The big figure of a card: at 26 pixels when it fits the card, else as
// large as fits down to 18, and only then cut, with the whole figure its
// tooltip. The line keeps the full size's height, so cards side by side
// keep their figures level whatever size each is drawn at.
class FigureLabel : public ElidedLabel {
public:
    FigureLabel(const QString& text, QWidget* parent)
        : ElidedLabel(text, _figureFont(fullSize), Brand::ink, parent) {
        setFixedHeight(ExactText(_figureFont(fullSize)).lineHeight());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int room = contentsRect().width();
        // Starts from the full size on each resize, so a figure that shrank grows back when the
        // card widens. Steps of 0.5 are exact in binary, so the search lands on 18 itself if
        // nothing larger fits. A figure that first fits at 22.5 takes seven steps.
        qreal size = fullSize;
        while (size > smallestSize && ExactText(_figureFont(size)).width(text()) > room)
            size -= 0.5;
        if (size != exactFont().exactPixelSize())
            setFont(_figureFont(size));
        // The base class handles the resize last, when the font for this width is already set.
        ElidedLabel::resizeEvent(event);
    }

private:
    static constexpr qreal fullSize = 26;
    static constexpr qreal smallestSize = 18;
    static ExactFont _figureFont(qreal size) {
        return DashText::spaced(Brand::body(size, QFont::ExtraBold), -0.5);
    }
};

} // namespace

// ---- ChangeChip ----

ChangeChip::ChangeChip(const QString& dir, const QString& text, QWidget* parent)
    : QWidget(parent)
    , dir_(dir)
    , text_(text) {
    setFont(_chipFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The direction is compared exactly, case included: "Up" is neither "up" nor "down" and gets the
// grey without an arrow.
QColor ChangeChip::colour() const {
    if (dir_ == u"up")
        return Tone::green.fg;
    if (dir_ == u"down")
        return Tone::red.fg;
    return Brand::muted;
}

QString ChangeChip::arrow() const {
    if (dir_ == u"up")
        return u"north_east"_s;
    if (dir_ == u"down")
        return u"south_east"_s;
    return QString();
}

QSize ChangeChip::sizeHint() const {
    const ExactText text(_chipFont());
    // Without an arrow its gap is dropped too, so the text starts at the left edge of the chip.
    const int arrowWidth = arrow().isEmpty() ? 0 : chipArrowSize + chipArrowGap;
    return {arrowWidth + text.width(text_), std::max(chipArrowSize, text.lineHeight())};
}

// A minimum width of 0 lets a layout squeeze the chip below its natural width; paintEvent then
// scales the drawing to fit.
QSize ChangeChip::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ChangeChip::paintEvent(QPaintEvent*) {
    const QSize natural = sizeHint();
    // An empty chip has nothing to draw, and its zero width must not reach the division below.
    if (natural.width() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scaled down as a whole when short of width; right-aligned and vertically
    // centred in whatever room it has.
    const qreal scale = std::min<qreal>(1.0, qreal(width()) / natural.width());
    // The shift comes before the scaling, so it is in widget pixels, and the drawing after it uses
    // natural coordinates. A chip 60 wide given 45 is scaled by 0.75 and starts at 0; given 100 it
    // keeps its size and starts at 40.
    p.translate(width() - natural.width() * scale, (height() - natural.height() * scale) / 2);
    p.scale(scale, scale);
    p.setPen(colour());
    int x = 0;
    if (!arrow().isEmpty()) {
        p.setFont(Brand::iconFont(chipArrowSize));
        p.drawText(QRect(0, (natural.height() - chipArrowSize) / 2, chipArrowSize, chipArrowSize),
                   Qt::AlignCenter, arrow());
        x = chipArrowSize + chipArrowGap;
    }
    ExactText(_chipFont())
        .draw(&p, QRect(x, 0, natural.width() - x, natural.height()), Qt::AlignLeft | Qt::AlignVCenter,
              text_);
}

// ---- ToneIconBox ----

ToneIconBox::ToneIconBox(const QString& icon, const Tone& tone, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , tone_(tone) {
    setFixedSize(40, 40);
    // The box lets the mouse through to the widget beneath it, so hovering over or pressing the
    // icon counts for the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToneIconBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, tone_.bg);
    p.setPen(tone_.fg);
    p.setFont(Brand::iconFont(21));
    p.drawText(rect(), Qt::AlignCenter, icon_);
}

// ---- KpiCard ----

KpiCard::KpiCard(const QString& icon, const Tone& tone, const QString& value, const QString& label,
                 const QStringList& notes, const std::optional<FigureChange>& change,
                 std::function<void()> onTap, QWidget* parent)
    : Card(parent)
    , onTap_(std::move(onTap)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new ToneIconBox(icon, tone, this));
    // The stretch pushes the chip to the right edge, opposite the icon box.
    top->addStretch(1);
    if (change) {
        auto* chip = new ChangeChip(change->dir, change->text, this);
        chip->setObjectName(u"kpi-change"_s);
        top->addWidget(chip, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);

    column->addSpacing(16);
    value_ = new FigureLabel(value, this);
    value_->setObjectName(u"kpi-value"_s);
    column->addWidget(value_);

    column->addSpacing(4);
    auto* labelText = textLabel(label, Brand::body(13.5, QFont::Medium), Brand::muted, true, this);
    labelText->setObjectName(u"kpi-label"_s);
    column->addWidget(labelText);

    for (const QString& note : notes) {
        column->addSpacing(3);
        column->addWidget(textLabel(note, Brand::body(12), Brand::faint, true, this));
    }
    // A card may be made taller than its content to match its row; the spare height gathers here,
    // so the content stays at the top.
    column->addStretch(1);

    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the card but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(label);
        AccessibleRole::give(this, QAccessible::Button);
    }
}

// Has to be called after each change of hovered_ or pressed_. Pressed wins over hovered, and with
// neither an invalid colour is passed on.
void KpiCard::_syncWash() {
    QColor wash = Brand::ink;
    if (pressed_)
        wash.setAlphaF(0.10f);
    else if (hovered_)
        wash.setAlphaF(0.04f);
    else
        wash = QColor();
    setWash(wash);
}

void KpiCard::mousePressEvent(QMouseEvent* event) {
    if (!onTap_ || event->button() != Qt::LeftButton) {
        Card::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    // The press is not handed to the base class, so the card keeps it and waits for the release.
    _syncWash();
}

void KpiCard::mouseMoveEvent(QMouseEvent* event) {
    Card::mouseMoveEvent(event);
    if (onTap_ && (event->buttons() & Qt::LeftButton)) {
        // While a button is held the card keeps the mouse and gets no enter or leave events, so
        // the hover flag is followed from the position here.
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != hovered_) {
            hovered_ = inside;
            _syncWash();
        }
    }
}

void KpiCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press that began on this card. Letting go of another button
    // leaves pressed_ as it was.
    if (!onTap_ || event->button() != Qt::LeftButton || !pressed_) {
        Card::mouseReleaseEvent(event);
        return;
    }
    // The flag and the wash are settled before the callback runs, and nothing of the card is
    // touched after it.
    pressed_ = false;
    _syncWash();
    // A press dragged off the card and released outside does not count.
    if (rect().contains(event->position().toPoint()))
        onTap_();
}

void KpiCard::enterEvent(QEnterEvent* event) {
    Card::enterEvent(event);
    if (!onTap_)
        return;
    hovered_ = true;
    _syncWash();
}

void KpiCard::leaveEvent(QEvent* event) {
    Card::leaveEvent(event);
    if (!onTap_)
        return;
    hovered_ = false;
    _syncWash();
}

void KpiCard::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter || event->key() == Qt::Key_Select;
    if (onTap_ && activates) {
        onTap_();
        return;
    }
    Card::keyPressEvent(event);
}

// ---- KpiGrid ----

KpiGrid::KpiGrid(const QList<QWidget*>& cards, int maxColumns, QWidget* parent)
    : QWidget(parent)
    , maxColumns_(maxColumns) {
    auto* grid = new DashKit::KpiGridLayout(maxColumns, this);
    for (QWidget* card : cards)
        grid->addWidget(card);
}

// Tells how many columns the width allows, which can be more than there are cards to fill them. It
// matches the layout's own count because that layout has no margins.
int KpiGrid::columns() const {
    return DashGeometry::kpiColumns(width(), maxColumns_).columns;
}
