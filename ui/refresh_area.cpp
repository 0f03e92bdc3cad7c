#include "ui/refresh_area.h"
#include "ui/log.h"

#include "ui/steady_scroll.h"
#include "ui/theme.h"

#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace {
constexpr int indicatorSize = 40;
constexpr qreal maxPull = 120;
constexpr qreal restPull = 64;        // where the indicator spins during a refresh
constexpr qreal notchPull = 36;       // one click of a mouse wheel
constexpr qreal dragResistance = 0.5; // trackpad pixels per pixel of pull
constexpr int wheelIdleMs = 220;
// A pull starts only from a page that has rested at the top this long: a wheel
// that brings the page up to the top, or keeps turning against it, is scrolling,
// not asking for a refresh.
constexpr int restAtTopMs = 500;
} // namespace

// The round indicator that slides down from the top: an arc that grows with the
// pull, and turns while the refresh runs.
class RefreshIndicator : public QWidget {
public:
    explicit RefreshIndicator(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("refresh-indicator"));
        setFixedSize(indicatorSize, indicatorSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        spin_.setInterval(30);
        QObject::connect(&spin_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 12) % 360;
            update();
        });
    }

    void setProgress(qreal progress) {
        progress_ = progress;
        update();
    }
    void setSpinning(bool spinning) {
        if (spinning)
            spin_.start();
        else
            spin_.stop();
        update();
    }
    bool spinning() const { return spin_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Brand::cardBorder, 1));
        p.setBrush(Brand::surface);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QPen pen(Brand::blue, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QRectF arc = QRectF(rect()).adjusted(11, 11, -11, -11);
        if (spin_.isActive()) {
            p.drawArc(arc, -angle_ * 16, 270 * 16);
        } else {
            p.setOpacity(0.4 + 0.6 * std::min<qreal>(progress_, 1));
            p.drawArc(arc, 90 * 16, -int(300 * 16 * std::min<qreal>(progress_, 1)));
        }
    }

private:
    QTimer spin_;
    int angle_ = 0;
    qreal progress_ = 0;
};

RefreshArea::RefreshArea(QWidget* parent)
    : QScrollArea(parent)
    , indicator_(new RefreshIndicator(this)) {
    setObjectName(QStringLiteral("page-scroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepContentSteady(this);
    indicator_->hide();

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { moved_.start(); });
    wheelIdle_.setSingleShot(true);
    wheelIdle_.setInterval(wheelIdleMs);
    connect(&wheelIdle_, &QTimer::timeout, this, [this] { _release(); });

    settle_.setInterval(16);
    connect(&settle_, &QTimer::timeout, this, [this] {
        const qreal next = pull_ - std::max<qreal>(6, pull_ * 0.25);
        _setPull(std::max<qreal>(0, next));
        if (pull_ <= 0)
            settle_.stop();
    });
}

RefreshArea::~RefreshArea() = default;

void RefreshArea::setOnRefresh(Refresh onRefresh) {
    onRefresh_ = std::move(onRefresh);
    if (onRefresh_ && !shortcut_) {
        shortcut_ = new QShortcut(this);
        QList<QKeySequence> keys{QKeySequence(Qt::Key_F5)};
        for (const auto& key : QKeySequence::keyBindings(QKeySequence::Refresh))
            if (!keys.contains(key))
                keys.append(key);
        shortcut_->setKeys(keys);
        shortcut_->setContext(Qt::WindowShortcut);
        connect(shortcut_, &QShortcut::activated, this, [this] { refresh(); });
    }
    if (shortcut_)
        shortcut_->setEnabled(bool(onRefresh_));
}

QCoro::Task<> RefreshArea::refresh() {
    if (!onRefresh_ || refreshing_)
        return []() -> QCoro::Task<> { co_return; }();
    return _runRefresh();
}

QCoro::Task<> RefreshArea::_runRefresh() {
    QPointer<RefreshArea> self = this;
    refreshing_ = true;
    settle_.stop();
    wheelIdle_.stop();
    _setPull(restPull);
    indicator_->setSpinning(true);
    emit refreshStarted();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* watcher = dynamic_cast<RefreshWatcher*>(w)) {
            watcher->pageRefreshed();
            break;
        }
    if (!self)
        co_return;

    const Refresh refresh = onRefresh_;
    try {
        co_await refresh();
    } catch (const std::exception& e) {
        // The refresh shows its own failures (a Loader shows its error panel).
        qCDebug(lcUi) << "refresh failed:" << e.what();
    } catch (...) {
    }
    // A refresh often replaces the page, this area included.
    if (!self)
        co_return;
    refreshing_ = false;
    indicator_->setSpinning(false);
    settle_.start();
    emit refreshFinished();
}

void RefreshArea::wheelEvent(QWheelEvent* event) {
    if (!onRefresh_ || refreshing_) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const bool atTop = verticalScrollBar()->value() <= verticalScrollBar()->minimum();
    // A pull is made in one go, from a page at rest at the top.
    const bool mayPull = atTop && pull_ <= 0 && (!moved_.isValid() || moved_.elapsed() >= restAtTopMs);
    switch (event->phase()) {
    case Qt::ScrollBegin:
        burstFromTop_ = mayPull;
        event->accept();
        return;
    case Qt::ScrollEnd:
        if (pull_ > 0)
            _release();
        event->accept();
        return;
    case Qt::ScrollMomentum:
        // Inertia never pulls: only the fingers do.
        if (pull_ > 0) {
            event->accept();
            return;
        }
        _scroll(event);
        return;
    case Qt::NoScrollPhase:
        // A mouse wheel (or a trackpad without phases): a burst of clicks starts
        // after a pause, and ends when the wheel stops.
        if (!wheelIdle_.isActive())
            burstFromTop_ = mayPull;
        wheelIdle_.start();
        break;
    case Qt::ScrollUpdate:
        break;
    }

    const qreal dy = !event->pixelDelta().isNull() ? event->pixelDelta().y() * dragResistance
                                                   : event->angleDelta().y() / 120.0 * notchPull;
    if (burstFromTop_ && atTop && (dy > 0 || pull_ > 0)) {
        settle_.stop();
        _setPull(std::clamp<qreal>(pull_ + dy, 0, maxPull));
        event->accept();
        return;
    }
    _scroll(event);
}

// The wheel scrolls; turning it against the top counts as moving too.
void RefreshArea::_scroll(QWheelEvent* event) {
    moved_.start();
    QScrollArea::wheelEvent(event);
}

void RefreshArea::_release() {
    wheelIdle_.stop();
    if (refreshing_)
        return;
    if (pull_ >= threshold)
        refresh();
    else if (pull_ > 0)
        settle_.start();
}

void RefreshArea::_setPull(qreal pull) {
    pull_ = pull;
    indicator_->setProgress(pull / threshold);
    indicator_->setVisible(pull > 0 || refreshing_);
    const QRect vp = viewport()->geometry();
    indicator_->move(vp.left() + (vp.width() - indicatorSize) / 2,
                     vp.top() + int(std::min(pull, maxPull)) - indicatorSize);
    indicator_->raise();
}

// What Qt's scroll area asks for at most, without asking the content: that
// lays the whole page out at a width it is never shown at, only for a wish
// the area's parent stretches anyway.
QSize RefreshArea::sizeHint() const {
    const int line = fontMetrics().height();
    const int frame = 2 * frameWidth();
    return {36 * line + frame, 24 * line + frame};
}

bool RefreshArea::event(QEvent* event) {
    // Qt's scroll area measures its whole content on every style change. A page
    // being built gets one in each widget whenever a part of it moves to its
    // parent, and while hidden the area's width is not yet the real one; the
    // area measures again when it is shown and sized.
    if (event->type() == QEvent::StyleChange && !isVisible())
        return QAbstractScrollArea::event(event);
    return QScrollArea::event(event);
}

void RefreshArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _setPull(pull_);
}
