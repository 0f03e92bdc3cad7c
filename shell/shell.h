#pragma once
// The signed-in frame: top bar, the child-profile banner, the sidebar and the
// page area, and the navigation model behind them (ShellState).
//
// For page developers
// -------------------
// A root page is a plain QWidget built from the Session, the ShellState and, for
// pages that work on one school, the school's slug. It is registered by one line
// in the table of pages in shell/navigation.cpp (`_pages()`), with its sidebar
// group, label, icon and who is offered it:
//
//   {u"live"_s, u"Learning"_s, u"Live classes"_s, u"videocam"_s, true, offeredWithLearningSchools,
//    [](const RootArgs& a) -> QWidget* { return new LivePage(a.session, a.slug); }},
//
// The home page key is resolved by the user's kind of home before the table is
// read: the learner's home is the entry "home", the console's overview is
// "admin.overview", a school dashboard is "school:" (its slug in `a.slug`), the
// teaching page "teaching". A key without an entry opens the learner's home.
//
// A page moves to another root page through the Navigator it is given (the
// ShellState): `navigator->go(u"assignments"_s, slug)`,
// and opens pages on top of itself through the page stack of its page area:
//
//   const bool back = co_await PageStack::of(this)->push(new AssignmentPage(...), u"Assignment"_s);
//   if (back) ... // closed by its back action: reload (false: the user went back
//                 // to the first page through the sidebar, nothing reloads)
//
// A refresh, a new page key or a new school starts the page area afresh (the
// root page is built again and fetches again); anything else keeps it.

#include "platform/app_link.h"
#include "shell/navigation.h"
#include "ui/navigator.h"
#include "ui/page_stack.h"
#include "ui/refresh_area.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class Session;
class ShellState;

// The navigation state of one signed-in user: the current page key, the chosen
// school and the refresh stamp. What they show for the user's record is the
// navigation plan (shell/navigation.h).
class ShellState : public Navigator {
    Q_OBJECT
public:
    using Item = NavItem;
    using Group = NavGroup;

    explicit ShellState(Session* session, QObject* parent = nullptr);

    Session* session() const { return session_; }

    const QString& page() const { return page_; }
    const std::optional<QString>& schoolSlug() const { return schoolSlug_; }
    int refreshCount() const { return refreshCount_; }
    const QDateTime& refreshedAt() const { return refreshedAt_; }

    // Opens the root page of `key` (for `schoolSlug` when given). A key that the
    // sidebar does not offer turns into "home" at the next build.
    void go(const QString& key, std::optional<QString> schoolSlug = std::nullopt) override;
    // Opens the child's page on top of `from`'s page.
    void openChild(QWidget* from, qint64 childId) override;
    // Builds the page area afresh, so that its page fetches again.
    void refresh();
    // The page on show was refreshed by itself (F5, the pull-down gesture): the
    // top bar's time moves on, the page area stays.
    void noteRefreshed();
    // The sidebar's callback: the current item goes back to its root page without
    // reloading; another item becomes the current page.
    void select(const QString& key);
    // The school picker's callback; an empty choice is ignored.
    void chooseSchool(const QString& slug);
    // Runs `step` (one of the moves above, a refresh, a sign-out) once the page
    // on show may be left: a test being taken asks first and sends its answers,
    // as its back action does. At once when nothing asks; never when the user
    // stays.
    void whenLeft(std::function<void()> step);
    // The same question, for a step that awaits: true when the page may be left.
    QCoro::Task<bool> confirmLeave();

    // The user record (the empty value when signed out) and its words for the top bar.
    Me me() const;
    QString homeKind() const { return ::homeKind(me()); }
    QString consoleLabel() const { return ::consoleLabel(me()); }
    QString roleName() const { return ::roleName(me()); }

    // The plan for the current page and school; settles `page` on the key of the
    // item that shows (home when the one asked for is not offered).
    NavigationPlan plan();
    // The identity of the page area for `plan` (it includes the refresh count).
    QString areaName(const NavigationPlan& plan) const { return pageAreaName(plan, refreshCount_); }

    // The address of the page on show, for "Copy link": the topmost opened page
    // that has one, else the root page's.
    AppLink linkOnShow();

    // The page area on show (null before the first build); pages reach it with
    // PageStack::of(this) as well.
    PageStack* pageArea() const { return pageArea_; }
    void setPageArea(PageStack* area) { pageArea_ = area; }

signals:
    // The state changed: the shell rebuilds.
    void changed();
    // Selecting the current item: the page area drops the pages opened on top.
    void backToRoot();

private:
    Session* session_;
    QString page_ = QStringLiteral("home");
    std::optional<QString> schoolSlug_;
    int refreshCount_ = 0;
    QDateTime refreshedAt_;
    QPointer<PageStack> pageArea_;
};

// Count badges: the number, or "999+" above 999.
QString badgeText(qint64 count);

// The signed-in frame. The root gate makes one per user id.
class Shell : public QWidget, public RefreshWatcher {
    Q_OBJECT
public:
    explicit Shell(Session* session, QWidget* parent = nullptr);
    ~Shell() override;

    ShellState* state() const { return state_; }
    // Opens the page of a link, as the sidebar and the rows of the pages open
    // theirs; only moves between pages. A test being taken asks first, as
    // leaving it does. A page this user cannot see is not opened: the shell
    // falls back as the sidebar would and a notice says it is not available.
    void open(const AppLink& link);
    // Whether the sidebar shows icons only (window narrower than 980).
    bool compact() const;
    // The page on show takes the keyboard focus (a shell shown after the
    // sign-in): its first control once it has loaded.
    void takeFocus();

    static constexpr int compactBelow = 980;

    void pageRefreshed() override { state_->noteRefreshed(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    QString _areaKey(const NavigationPlan& plan) const;
    void _makePageArea(const NavigationPlan& plan);
    void _addKeys();
    QCoro::Task<> _open(AppLink link);
    bool _goTo(const QString& key, const QString& school);
    void _navigate(const AppLink& link);

    struct Private;
    Private* d;
    ShellState* state_;
    // A link asking to leave a test: the latest one to arrive opens when the
    // learner agrees.
    bool askingToLeave_ = false;
    std::optional<AppLink> waitingLink_;
};
