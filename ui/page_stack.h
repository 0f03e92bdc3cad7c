#pragma once
// Pages opened on top of a root page (an assignment, a child, an invoice...).
// The shell's page area holds one PageStack; a page finds it from any of its
// widgets with PageStack::of(widget).
//
//   co_await PageStack::of(this)->push(new ChildPage(session, child), title);
//   // the child page has closed: reload
//
// push completes when the pushed page closes: with true after its back action
// (Escape, the mouse's back button, the back arrow), when the opener usually
// reloads; with false when it was dropped with the others (selecting the current
// sidebar item goes back to the first page, nothing reloaded) or the stack went
// away. Openers reload only on true:
//
//   const bool back = co_await PageStack::of(this)->push(page, title);
//   if (back) ... reload

#include "platform/app_link.h"
#include "ui/focus_keeper.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

// A pushed page that may refuse or confirm the back action implements this.
class BackGuard {
public:
    virtual ~BackGuard() = default;
    // true lets the page close.
    virtual QCoro::Task<bool> confirmBack() = 0;
};

class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);
    ~PageStack() override;

    static PageStack* of(QWidget* widget);

    void setRoot(QWidget* root); // takes ownership; replaces everything
    QWidget* root() const;
    int depth() const; // pages above the root
    // The page (the root or one opened on top) that `widget` is on; null when
    // none (the title bar).
    QWidget* pageOf(const QWidget* widget) const;
    // The page shown when `page` closes: the one below it; null for the root.
    QWidget* pageBelow(const QWidget* page) const;

    // Shows `page` above the current top with a title bar (title and back action);
    // takes ownership. Completes when the page has closed: true after its back
    // action, false when it was dropped by popToRoot or the stack's end. `link`
    // is the page's own address, for "Copy link".
    QCoro::Task<bool> push(QWidget* page, QString title, std::optional<AppLink> link = std::nullopt);
    // The back action for the top page (asks its BackGuard first).
    QCoro::Task<> back();
    // Whether the pushed pages may be left for another page: the top page's
    // BackGuard asks as for its back action (and gets ready to be left), but
    // nothing closes. True when there is nothing to ask.
    QCoro::Task<bool> confirmLeave();
    // Whether confirmLeave would ask: the top page guards its back action.
    bool asksBeforeLeaving() const;
    // The address of the topmost pushed page that has one (a page without one,
    // such as a test being taken, shows under the address of the page it was
    // opened from); nullopt when none has.
    std::optional<AppLink> link() const;
    // Closes every pushed page without asking, leaving the root as it is.
    void popToRoot();
    // The page on show takes the keyboard focus and gives it to its first
    // control once that shows (a page area made afresh while the focus was in
    // the one it replaces).
    void takeFocus();
    // `page`, when it is on show, takes the focus and gives it to the control at
    // `spot` once that shows (a dialog closing over a page rebuilt under it).
    void giveFocusBack(QWidget* page, FocusKeeper::Spot spot);

    // A pushed page's title bar: a new title, and widgets at the right of the
    // title (a countdown, "Add to calendar", "Print"), shown while the page is
    // on top. Each widget has a slot of its own, so that parts of a page set
    // theirs apart; slots keep the order in which they were first set, and a
    // replaced widget keeps its place. Null removes the slot's widget; the
    // stack takes ownership (and deletes it for a page it does not show in its
    // title bar, such as the root).
    void setTitle(QWidget* page, const QString& title);
    void setTrailing(QWidget* page, QWidget* trailing, const QString& slot = {});
    QWidget* trailing(QWidget* page, const QString& slot = {}) const;

signals:
    void depthChanged(int depth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool _scrollKey(class QKeyEvent* key);
    void _closeTop(bool byBack);
    void _closeTop();
    void _showTrailing();
    struct Private;
    Private* d;
};
