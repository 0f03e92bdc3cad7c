/*
 * Lays out one dashboard line and, when given a callback, makes it act as a button. The
 * constructor builds the labels and sets cursor and focus policy; the event handlers then keep the
 * hover flag and the pointer watch in step and ask for repaints, and painting reads the outcome
 * through isShaded. A left release inside the row or an activating key runs the callback. Two free
 * functions build a round icon badge and a column of rows.
 */
#include "dash/dash_row.h"
#include "ui/spoken_name.h"

#include "dash/dash_text.h"
#include "dash/labels.h"
#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/pointer_watch.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DashRow::DashRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
                 std::function<void()> onClick, bool compact, QWidget* parent)
    : QWidget(parent)
    , onClick_(std::move(onClick)) {
    setObjectName(u"dash-row"_s);
    nameByItsTexts(this);
    const int vertical = compact ? 8 : 10;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, vertical, margin, vertical);
    row->setSpacing(14);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleLabel = new ElidedLabel(title, Brand::body(14.5, QFont::DemiBold), Brand::text, this);
    titleLabel->setObjectName(u"row-title"_s);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* line = new ElidedLabel(subtitle, Brand::body(13), Brand::muted, this);
        line->setObjectName(u"row-subtitle"_s);
        texts->addWidget(line);
    }
    // The text column has the stretch, so it takes the spare width and pushes the trailing widget
    // to the right margin.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    if (onClick_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // A page scrolled under a still pointer takes the shade away with it.
    pointer_ = new PointerWatch(this, [this] {
        // The hover flag is tested first: it is still false while the watch is being constructed,
        // so pointer_ is not read before it has been assigned.
        if (hover_ && !pointer_->isOver()) {
            hover_ = false;
            update();
        }
    });
}

// Shaded under the pointer, and while it holds the focus from the keyboard:
// a row that was clicked keeps the focus but not the shade once the pointer
// has gone.
bool DashRow::isShaded() const {
    return onClick_ && (hover_ || (hasFocus() && FocusRing::isShownOn(this)));
}

void DashRow::paintEvent(QPaintEvent*) {
    if (isShaded())
        QPainter(this).fillRect(rect(), Brand::background);
}

void DashRow::enterEvent(QEnterEvent* event) {
    hover_ = true;
    pointer_->start();
    update();
    QWidget::enterEvent(event);
}

void DashRow::leaveEvent(QEvent* event) {
    hover_ = false;
    pointer_->stop();
    update();
    QWidget::leaveEvent(event);
}

void DashRow::focusInEvent(QFocusEvent* event) {
    // Focus is part of isShaded, so a change of focus needs a repaint even when the pointer has
    // not moved.
    update();
    QWidget::focusInEvent(event);
}

void DashRow::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void DashRow::mouseReleaseEvent(QMouseEvent* event) {
    // The position is rounded before the test: in a row 300 wide a release at x = 299.6 becomes
    // 300, which is outside, since the last pixel column is 299.
    if (onClick_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        onClick_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DashRow::keyPressEvent(QKeyEvent* event) {
    if (onClick_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        onClick_();
        return;
    }
    // Keys that do not activate the row go to the base class, which leaves them for the parent to
    // handle.
    QWidget::keyPressEvent(event);
}

QLabel* toneBadge(const QString& icon, const Tone& tone, QWidget* parent) {
    auto* badge = new QLabel(icon, parent);
    badge->setObjectName(u"tone-badge"_s);
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(Brand::iconFont(20));
    // The radius is half the fixed 40 pixels, which turns the square into a circle. The selector
    // has to match the object name set above.
    badge->setStyleSheet(u"QLabel#tone-badge { background: %1; color: %2; border-radius: 20px; }"_s.arg(
        Brand::css(tone.bg), Brand::css(tone.fg)));
    return badge;
}

QWidget* dashRows(const QList<QWidget*>& rows, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(u"dash-rows"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    for (QWidget* row : rows)
        column->addWidget(row);
    return list;
}
