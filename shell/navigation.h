#pragma once
// Navigation: one table of every page the signed-in frame can show (its key,
// sidebar label and icon, who is offered it, and the page it builds), read by
// the sidebar through the navigation plan and by the page area through
// rootPage. The plan is a pure function of the user record, the page asked for
// and the school chosen; the shell keeps those three and shows the plan.

#include "records/shell.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class Session;
class ShellState;

// A sidebar entry.
struct NavItem {
    QString key;
    QString label;
    QString icon; // Material icon name
    bool needsSchool = false;
    qint64 badge = 0;
    bool operator==(const NavItem&) const = default;
};

// A titled group of sidebar entries.
struct NavGroup {
    QString title;
    QList<NavItem> items;
    bool operator==(const NavGroup&) const = default;
};

struct NavigationPlan {
    QList<NavGroup> groups;
    // The page on show: the one asked for, or the first item of all ("home")
    // when the sidebar does not offer it.
    NavItem current;
    std::optional<QString> slug; // set only when the current item needs a school
    QList<Institution> schools;  // the schools the picker offers for the current item
    bool showPicker = false;     // the current item needs a school and there is a choice
    bool noSchool = false;       // the current item needs a school and the user has none
};

NavigationPlan navigationPlan(const Me& me, const QString& page, const std::optional<QString>& school);

// The kind of home: "admin", "school:{slug}" (the first school console),
// "teaching" or "learner".
QString homeKind(const Me& me);
// The top bar's words: "SUPER ADMIN CONSOLE", ..., "PARENT", "LEARNING".
QString consoleLabel(const Me& me);
// The first known role's name ("Teacher"), else the first code with spaces; "" without roles.
QString roleName(const Me& me);
// The identity of the page area: current key ":" slug ":" refresh count.
QString pageAreaName(const NavigationPlan& plan, int refreshCount);

// What a root page is built from.
struct RootArgs {
    Session* session = nullptr;
    ShellState* shell = nullptr;
    // The school the page works on (pages that need one), or the dashboard's
    // slug for "school:{slug}"; empty otherwise.
    QString slug;
};
using RootMaker = std::function<QWidget*(const RootArgs&)>;

// The page for a page key of the table: "home" resolved by the user's kind of
// home, "school:{slug}" a school's dashboard, any key the table does not hold
// the learner's home.
QWidget* rootPage(const QString& key, const QString& slug, Session* session, ShellState* shell);
