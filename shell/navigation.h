#pragma once
// The navigation plan: what the signed-in user's record shows in the sidebar,
// which page is current and for which school. A pure function of the record,
// the page asked for and the school chosen; the shell keeps those three and
// shows the plan.

#include "api/json.h"

#include <QList>
#include <QString>

#include <optional>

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
    QList<Record> schools;       // the schools the picker offers for the current item
    bool showPicker = false;     // the current item needs a school and there is a choice
    bool noSchool = false;       // the current item needs a school and the user has none
};

NavigationPlan navigationPlan(const Record& me, const QString& page, const std::optional<QString>& school);

// The kind of home: "admin", "school:{slug}" (the first school console),
// "teaching" or "learner".
QString homeKind(const Record& me);
// The top bar's words: "SUPER ADMIN CONSOLE", ..., "PARENT", "LEARNING".
QString consoleLabel(const Record& me);
// The first known role's name ("Teacher"), else the first code with spaces; "" without roles.
QString roleName(const Record& me);
// The identity of the page area: current key ":" slug ":" refresh count.
QString pageAreaName(const NavigationPlan& plan, int refreshCount);
