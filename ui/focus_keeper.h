#pragma once
// The keyboard focus stays with the user while a page rebuilds what holds it.
//
// When the control that has the focus is hidden, disabled or deleted by its page
// (a reload's spinner replacing the page, a month changed, a button disabled
// while its request runs, the page opened on top closing), Qt hands the focus to
// the next control of the window, as often as not one of the top bar. Instead
// the page on show takes it and hands it on as soon as it shows a control of the
// same object name again (the same one of several of that name, the same row of
// a list), or, once nothing on the page is loading any more, to its first
// control. It never leaves the page area meanwhile. Anything the user does with
// the focus in the meantime (a click, Tab) ends the wait.
//
// The page stack keeps one for its pages (it calls keepFallen from its
// focusNextPrevChild); a page has nothing to do.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class FocusKeeper : public QObject {
    Q_OBJECT
public:
    // Where the focus is, in terms that find the same control in a rebuilt page.
    struct Spot {
        QPointer<QWidget> widget; // the control itself, while it lives
        QString name;             // its object name; empty: the page's first control
        int nth = 0;              // which of the page's controls of that name
        int row = -1;             // the current row of a list
    };
    // The spot of `control` in `page`; an empty spot when it is none of page's.
    static Spot spotOf(QWidget* control, QWidget* page);

    // Keeps the focus inside `area`; `pageOnShow` gives the page of the area that
    // is on show, which holds the focus while it waits.
    FocusKeeper(QWidget* area, std::function<QWidget*()> pageOnShow);
    ~FocusKeeper() override;

    // For the area's focusNextPrevChild, which Qt calls when the control with the
    // focus is hidden or disabled, before handing the focus on: the page takes it
    // instead (true), so it never reaches anything outside, even for a moment.
    // False for an ordinary Tab.
    bool keepFallen();

    // `page` takes the focus now and hands it on to the control at `spot` once
    // there is one again, else to its first control.
    void hold(QWidget* page, Spot spot);
    bool isHolding() const { return !holder_.isNull(); }

    // While paused, focus that falls is left where Qt puts it: the page stack
    // places it itself while it switches pages.
    class Pause {
    public:
        explicit Pause(FocusKeeper* keeper)
            : keeper_(keeper) {
            ++keeper_->paused_;
        }
        ~Pause() {
            if (keeper_)
                --keeper_->paused_;
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        QPointer<FocusKeeper> keeper_;
    };

    // Gives `target` the focus as the program does (the ring shows while the
    // keyboard is in use), with the current row of `spot` when it is a list.
    static void give(QWidget* target, const Spot& spot);
    static void give(QWidget* target) { give(target, Spot()); }
    // The first control of `page` in reading order, or null.
    static QWidget* firstControl(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _focusChanged(QWidget* old, QWidget* now);
    void _check();
    void _stop();

    QPointer<QWidget> area_;
    std::function<QWidget*()> pageOnShow_;
    QPointer<QWidget> holder_;
    Spot spot_;
    QTimer check_;
    int paused_ = 0;
};
