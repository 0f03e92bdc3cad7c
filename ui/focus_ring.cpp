#include "ui/focus_ring.h"

#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace FocusRing {

namespace {

// A control filled with a colour of its own (a primary button in the brand
// blue, a decision's red or green): a blue ring drawn on it would not show.
bool _filled(const QWidget* w) {
    // A control that paints its own fill says whether it is filled now.
    if (const QVariant own = w->property("filledWithColour"); own.isValid())
        return own.toBool();
    if (!qobject_cast<const QAbstractButton*>(w))
        return false;
    if (auto* push = qobject_cast<const QPushButton*>(w); push && push->isFlat())
        return false;
    // The style sheet's background is the palette's once the control is polished.
    const QColor fill = w->palette().color(w->backgroundRole());
    return fill.alpha() > 200 && (fill.valueF() < 0.85 || fill.hsvSaturationF() > 0.35);
}

constexpr int outsideGap = 2; // between a filled control and its ring
constexpr qreal ringWidth = 2;
constexpr qreal cornerRadius = 8; // the buttons' and rows' own

void _paintRing(QPainter* painter, const QRectF& rect, qreal radius) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF line = rect.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    radius = std::min(radius, line.height() / 2);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Brand::blue, ringWidth));
    painter->drawRoundedRect(line, radius, radius);
    painter->restore();
}

constexpr int outsideGrow = outsideGap + int(ringWidth);

// Where a ring around `host` has room: the nearest widget around it that holds
// the grown rectangle, but never beyond the content of a scrolling page (the
// ring must scroll with it) or the window.
QWidget* _roomAround(QWidget* host) {
    QWidget* room = host->parentWidget();
    QRect grown = host->geometry().adjusted(-outsideGrow, -outsideGrow, outsideGrow, outsideGrow);
    while (room && !room->rect().contains(grown)) {
        QWidget* up = room->parentWidget();
        const bool scrolls = up && (qobject_cast<QAbstractScrollArea*>(up) ||
                                    qobject_cast<QAbstractScrollArea*>(up->parentWidget()));
        if (!up || room->isWindow() || scrolls)
            break;
        grown.translate(room->pos());
        room = up;
    }
    return room;
}

// The ring alone, blue, with nothing inside it. Drawn inside the control's own
// rectangle, above its children: a ring outside it would be cut off wherever the
// control fills its parent (a row in a card, an item in the sidebar). Around a
// filled control it goes outside, a little apart from it, in the nearest widget
// around it that has room.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* host)
        : QWidget(_filled(host) && host->parentWidget() ? _roomAround(host) : host)
        , host_(host)
        , outside_(parentWidget() != host) {
        setObjectName(QStringLiteral("focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        host->installEventFilter(this);
        if (outside_) {
            // Whatever moves between the control and the ring's widget moves the ring.
            for (QWidget* w = host->parentWidget(); w && w != parentWidget(); w = w->parentWidget())
                w->installEventFilter(this);
            parentWidget()->installEventFilter(this);
            connect(host, &QObject::destroyed, this, &QObject::deleteLater);
        }
        _place();
        show();
    }

    QWidget* host() const { return host_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            if (watched != parentWidget())
                _place();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched == host_ && outside_)
                setVisible(host_->isVisible());
            break;
        case QEvent::ChildAdded:
            if (watched == parentWidget())
                raise();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A control of another shape (a card) gives its own corner radius.
        const QVariant own = host_ ? host_->property("focusRingRadius") : QVariant();
        const qreal radius = own.isValid() ? own.toReal() : cornerRadius;
        _paintRing(&p, rect(), outside_ ? radius + outsideGrow : radius);
    }

private:
    void _place() {
        if (!host_)
            return;
        if (outside_) {
            const QPoint at = host_->mapTo(parentWidget(), QPoint(0, 0));
            setGeometry(
                QRect(at, host_->size()).adjusted(-outsideGrow, -outsideGrow, outsideGrow, outsideGrow));
        } else {
            setGeometry(host_->rect());
        }
        raise();
    }

    QPointer<QWidget> host_;
    bool outside_;
};

bool _wantsRing(QWidget* w) {
    if (!w || w->isWindow() || w->focusPolicy() == Qt::NoFocus)
        return false;
    const QVariant opt = w->property("focusRing");
    if (opt.isValid() && !opt.toBool())
        return false;
    // These draw their own focused border.
    return !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
           !qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QComboBox*>(w);
}

// Tab and shortcuts show it unless the mouse was used last (Qt hands the focus
// on "by Tab" when a click hides or disables the focused control); focus the
// program moves (a dialog handing it back to the button that opened it) only
// while the keyboard is in use.
bool _shows(Qt::FocusReason reason, bool keyboardInUse, bool mouseLast) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return !mouseLast;
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        return false;
    default:
        return keyboardInUse;
    }
}

class Policy : public QObject {
public:
    using QObject::QObject;

    bool shownOn(const QWidget* w) const { return ring_ && ring_->host() == w; }
    bool keyboardInUse() const { return keyboardInUse_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            _keyPressed(watched, static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::ShortcutOverride:
            // A key that a shortcut takes (Escape back, Ctrl+2) never arrives as
            // a key press, but it is the keyboard all the same.
            keyboardInUse_ = true;
            mouseLast_ = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // After a mouse action no ring shows, also where one showed before.
            keyboardInUse_ = false;
            mouseLast_ = true;
            wasShownOn_ = nullptr;
            _hide();
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusIn) {
            // Another window takes the focus (a dialog of its own, such as the
            // file chooser), sometimes before the control with the ring hears it
            // lose it: the ring comes back there with its window.
            if (ring_ && ring_->host() && ring_->host()->window() != w->window())
                wasShownOn_ = ring_->host();
            // Coming back to the window, the ring comes back where it was.
            const bool back = reason == Qt::ActiveWindowFocusReason && wasShownOn_ == w;
            if (_wantsRing(w) && (_shows(reason, keyboardInUse_, mouseLast_) || back))
                _show(w);
            else
                _hide();
        } else if (ring_ && ring_->host() == w) {
            wasShownOn_ = reason == Qt::ActiveWindowFocusReason ? w : nullptr;
            _hide();
        }
        return false;
    }

private:
    // A key pressed on a control focused with the mouse shows its ring: the
    // keyboard is in use from now on. Modifiers alone count as use, but show nothing yet.
    void _keyPressed(QObject* watched, const QKeyEvent* key) {
        keyboardInUse_ = true;
        mouseLast_ = false;
        QWidget* focus = QApplication::focusWidget();
        if (watched != focus || !focus || ring_ || !_wantsRing(focus))
            return;
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return;
        default:
            _show(focus);
        }
    }

    void _show(QWidget* w) {
        _hide();
        ring_ = new Ring(w);
    }
    void _hide() {
        delete ring_.data();
        ring_ = nullptr;
    }

    QPointer<Ring> ring_;
    QPointer<QWidget> wasShownOn_;
    // Until the first key, focus the program moves (a page's first control on
    // opening) shows no ring: most people start with the mouse.
    bool keyboardInUse_ = false;
    bool mouseLast_ = false; // the last input was the mouse
};

QPointer<Policy>& _policy() {
    static QPointer<Policy> policy;
    return policy;
}

} // namespace

void install(QApplication& app) {
    if (!_policy()) {
        _policy() = new Policy(&app);
        app.installEventFilter(_policy());
    }
}

bool isShownOn(const QWidget* widget) {
    return _policy() && _policy()->shownOn(widget);
}

bool keyboardInUse() {
    return _policy() && _policy()->keyboardInUse();
}

void paint(QPainter* painter, const QRectF& rect) {
    _paintRing(painter, rect, cornerRadius);
}

} // namespace FocusRing
