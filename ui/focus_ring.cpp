#include "ui/focus_ring.h"

#include "ui/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace FocusRing {

namespace {

// Drawn inside the control's own rectangle, above its children: a ring outside
// it would be cut off wherever the control fills its parent (a row in a card,
// an item in the sidebar). Blue with a white inner line, so it shows on white
// controls and on filled blue ones.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* host)
        : QWidget(host) {
        setObjectName(QStringLiteral("focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        host->installEventFilter(this);
        setGeometry(host->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal radius = std::min<qreal>(8, outer.height() / 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Brand::blue, 2));
        p.drawRoundedRect(outer, radius, radius);
        p.setPen(QPen(Brand::surface, 1));
        p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), std::max<qreal>(0, radius - 1.5),
                          std::max<qreal>(0, radius - 1.5));
    }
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

// Tab and shortcuts always show it; focus the program moves (a dialog handing
// it back to the button that opened it) only while the keyboard is in use.
bool _shows(Qt::FocusReason reason, bool keyboardInUse) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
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

    bool shownOn(const QWidget* w) const { return ring_ && ring_->parentWidget() == w; }
    bool keyboardInUse() const { return keyboardInUse_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keyboardInUse_ = true;
        else if (event->type() == QEvent::MouseButtonPress)
            keyboardInUse_ = false;
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusIn) {
            // Coming back to the window, the ring comes back where it was.
            const bool back = reason == Qt::ActiveWindowFocusReason && wasShownOn_ == w;
            if (_wantsRing(w) && (_shows(reason, keyboardInUse_) || back))
                _show(w);
            else
                _hide();
        } else if (ring_ && ring_->parentWidget() == w) {
            wasShownOn_ = reason == Qt::ActiveWindowFocusReason ? w : nullptr;
            _hide();
        }
        return false;
    }

private:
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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF outer = rect.adjusted(1, 1, -1, -1);
    const qreal radius = std::min<qreal>(8, outer.height() / 2);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Brand::blue, 2));
    painter->drawRoundedRect(outer, radius, radius);
    painter->setPen(QPen(Qt::white, 1));
    painter->drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), std::max<qreal>(0, radius - 1.5),
                             std::max<qreal>(0, radius - 1.5));
    painter->restore();
}

} // namespace FocusRing
