#pragma once
// A vertically scrolling area with the pull-down refresh of a desktop: scrolling
// up with the wheel or the trackpad, in one go, from a page that has rested at
// the top for a moment, pulls an indicator down (a wheel that brings the page up
// to the top, or goes on turning against it, only scrolls); letting go past the threshold (the trackpad
// gesture ends, or the wheel stops turning) runs `onRefresh`, and the indicator spins until it completes. F5
// (and the platform's refresh key) does the same while the area is visible. Without `onRefresh` there is no
// gesture and no key.
//
// PageBody uses it; a dashboard body can use it the same way.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>

#include <functional>

class RefreshIndicator;

// A frame around the pages that shows when the page on show was refreshed (the
// shell's top bar): the area tells the nearest one around it whenever the user
// refreshes (F5, the pull-down gesture).
class RefreshWatcher {
public:
    virtual ~RefreshWatcher() = default;
    virtual void pageRefreshed() = 0;
};

class RefreshArea : public QScrollArea {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    explicit RefreshArea(QWidget* parent = nullptr);
    ~RefreshArea() override;

    void setOnRefresh(Refresh onRefresh);
    bool canRefresh() const { return bool(onRefresh_); }

    // Runs onRefresh with the spinning indicator, as the gesture does. A call
    // while a refresh runs starts nothing more and completes at once.
    QCoro::Task<> refresh();
    bool isRefreshing() const { return refreshing_; }

    // How far the indicator is pulled, in logical pixels (0 at rest).
    qreal pullDistance() const { return pull_; }
    static constexpr qreal threshold = 72;

    QSize sizeHint() const override;

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _setPull(qreal pull);
    void _scroll(QWheelEvent* event);
    void _release();
    QCoro::Task<> _runRefresh();

    Refresh onRefresh_;
    RefreshIndicator* indicator_;
    QTimer wheelIdle_;    // the wheel counts as let go when it stops turning
    QTimer settle_;       // animates an unfinished pull back to rest
    QElapsedTimer moved_; // since the page last scrolled, or the wheel turned against its top
    qreal pull_ = 0;
    bool burstFromTop_ = false;
    bool refreshing_ = false;
    class QShortcut* shortcut_ = nullptr;
};
