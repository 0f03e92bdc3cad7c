#pragma once
// The signed-in frame: top bar, the child-profile banner, the sidebar and the
// page area, and the navigation model behind them (ShellState).
//
// For page developers
// -------------------
// A root page is a plain QWidget built from the Session, the ShellState and, for
// pages that work on one school, the school's slug. It is registered by one line
// in the table of root pages in shell/shell.cpp (`_rootPages()`):
//
//   {u"live"_s, [](const RootArgs& a) -> QWidget* { return new LivePage(a.session, a.slug); }},
//
// The home page key is resolved by the user's kind of home before the table is
// read: the learner's home is the entry "home", the console's overview is
// "admin.overview", a school dashboard is "school:" (its slug in `a.slug`), the
// teaching page "teaching". A key without an entry shows a neutral panel.
//
// A page moves to another root page with `a.shell->go(u"assignments"_s, slug)`,
// and opens pages on top of itself through the page stack of its page area:
//
//   const bool back = co_await PageStack::of(this)->push(new AssignmentPage(...), u"Assignment"_s);
//   if (back) ... // closed by its back action: reload (false: the user went back
//                 // to the first page through the sidebar, nothing reloads)
//
// A refresh, a new page key or a new school starts the page area afresh (the
// root page is built again and fetches again); anything else keeps it.

#include "api/json.h"
#include "shell/navigation.h"
#include "ui/navigator.h"
#include "ui/page_stack.h"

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

// What a root page is built from.
struct RootArgs {
    Session* session = nullptr;
    ShellState* shell = nullptr;
    // The school the page works on (pages that need one), or the dashboard's
    // slug for "school:{slug}"; empty otherwise.
    QString slug;
};
using RootMaker = std::function<QWidget*(const RootArgs&)>;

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
    // The sidebar's callback: the current item goes back to its root page without
    // reloading; another item becomes the current page.
    void select(const QString& key);
    // The school picker's callback; an empty choice is ignored.
    void chooseSchool(const QString& slug);

    // The user record (the empty map when signed out) and its words for the top bar.
    Record me() const;
    QString homeKind() const { return ::homeKind(me()); }
    QString consoleLabel() const { return ::consoleLabel(me()); }
    QString roleName() const { return ::roleName(me()); }

    // The plan for the current page and school; settles `page` on the key of the
    // item that shows (home when the one asked for is not offered).
    NavigationPlan plan();
    // The identity of the page area for `plan` (it includes the refresh count).
    QString areaName(const NavigationPlan& plan) const { return pageAreaName(plan, refreshCount_); }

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

// The page for a page key (`home` resolved by the user's kind of home), or the
// neutral "not available" panel when no page is registered for it.
QWidget* rootPage(const QString& key, const QString& slug, Session* session, ShellState* shell);

// Count badges: the number, or "999+" above 999.
QString badgeText(qint64 count);

// The signed-in frame. The root gate makes one per user id.
class Shell : public QWidget {
    Q_OBJECT
public:
    explicit Shell(Session* session, QWidget* parent = nullptr);
    ~Shell() override;

    ShellState* state() const { return state_; }
    // Whether the sidebar shows icons only (window narrower than 980).
    bool compact() const;

    static constexpr int compactBelow = 980;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    QString _areaKey(const NavigationPlan& plan) const;
    void _makePageArea(const NavigationPlan& plan);
    void _addKeys();

    struct Private;
    Private* d;
    ShellState* state_;
};
