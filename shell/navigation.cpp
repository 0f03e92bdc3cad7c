/*
 * Works out from the signed-in user's permissions and memberships what the frame shows: the
 * sidebar's groups, the current entry, the school it is for, and the widget of the page itself.
 * One table, _pages(), serves both halves: _groups() filters its rows for navigationPlan(), and
 * rootPage() finds a row by its key and calls its maker. homeKind() decides which page "home"
 * stands for, and the sidebar leaves out a school or teaching entry that is already home. Nothing
 * is remembered between calls; the results follow from the arguments and the constant tables.
 */
#include "shell/navigation.h"

#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "console/admin_overview.h"
#include "console/admin_review.h"
#include "dashboards/school_dash.h"
#include "dashboards/teaching.h"
#include "family/account.h"
#include "family/children_page.h"
#include "learning/assignments.h"
#include "learning/calendar.h"
#include "learning/exams.h"
#include "learning/home.h"
#include "learning/live.h"
#include "learning/notifications.h"
#include "shell/shell.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Looks at platform permissions only; those held within an institution are checked on the
// membership.
bool _can(const Me& me, const QString& permission) {
    return me.platformPermissions.contains(permission);
}

bool _approvedSchool(const Institution& item) {
    return item.type == u"school"_s && item.status == u"approved"_s;
}

// Teaches in an approved school, or runs an approved practice of their own as an
// independent educator: the teaching page is theirs too.
bool _isTeacher(const Me& me) {
    // One membership has to meet the whole condition. Approval in one school and "inst.teaching"
    // in another, unapproved one do not add up to a teacher.
    for (const Institution& item : me.institutions)
        if ((_approvedSchool(item) || (item.type == u"educator"_s && item.status == u"approved"_s)) &&
            item.permissions.contains(u"inst.teaching"_s))
            return true;
    return false;
}

// A parent in their own account (not while a child's profile is open).
bool _isParent(const Me& me) {
    // The same rule as Session::isParent(), read from Me; the two have to change together.
    return me.personalPermissions.contains(u"guardian.children"_s) && !me.actingChildProfile;
}

// Approved memberships of type "school"; with `learning`, those that have "inst.learning".
QList<Institution> _schools(const Me& me, bool learning) {
    // With an approved school that has "inst.learning", an approved one without it and one not
    // approved, this gives one school when `learning` is set and two when it is not.
    QList<Institution> out;
    for (const Institution& item : me.institutions)
        if (_approvedSchool(item) && (!learning || item.permissions.contains(u"inst.learning"_s)))
            out << item;
    return out;
}

// Goes by the permission alone; type and status are not looked at. The order of the memberships is
// kept, and homeKind() takes the first as home.
QList<Institution> _consoleSchools(const Me& me) {
    QList<Institution> out;
    for (const Institution& item : me.institutions)
        if (item.permissions.contains(u"inst.dashboard"_s))
            out << item;
    return out;
}

// The calendar offers every school; the other pages that need one, the learning schools.
QList<Institution> _schoolsFor(const Me& me, const QString& page) {
    // Has to agree with the `offered` rules in the table: an entry offered on a wider rule than
    // this would open with no school to show.
    return _schools(me, page != u"calendar"_s);
}

// Whether the sidebar offers an entry to this user, whose kind of home is `home`.
using Offer = bool (*)(const Me& me, const QString& home);

// One page the frame can show. Entries without a group are never listed in the
// sidebar: they are a kind of home only.
struct PageEntry {
    QString key; // "school:" stands for every school dashboard, its slug after the colon
    QString group;
    QString label;
    QString icon;
    // When set, navigationPlan() picks a school for the page and fills in its slug.
    bool needsSchool = false;
    // May be null only where _groups() never calls it: in a row without a group and in the
    // "school:" row, which has a branch of its own.
    Offer offered = nullptr;
    RootMaker make;
};

bool _always(const Me&, const QString&) {
    return true;
}

// The table, in the sidebar's order. Every root page of the frame is here once.
const std::vector<PageEntry>& _pages() {
    // Built on the first call and never changed, so the pointers _entry() returns stay valid. Rows
    // of one group must stand next to each other, because _groups() starts a new group whenever
    // the title changes. The "home" row must stay first and offered to everyone, since
    // navigationPlan() falls back on it.
    static const std::vector<PageEntry> pages{
        {u"home"_s, u"Overview"_s, u"Dashboard"_s, u"dashboard"_s, false, _always,
         [](const RootArgs& a) -> QWidget* { return new HomePage(a.session, a.shell); }},
        {u"notifications"_s, u"Overview"_s, u"Alerts"_s, u"notifications"_s, false, _always,
         [](const RootArgs& a) -> QWidget* { return new NotificationsPage(a.session); }},
        {u"admin.overview"_s,
         {},
         {},
         {},
         false,
         nullptr,
         [](const RootArgs& a) -> QWidget* { return new AdminOverviewPage(a.session, a.shell); }},
        {u"admin.institutions"_s, u"ORLAVI admin"_s, u"Schools and organisations"_s, u"apartment"_s, false,
         [](const Me& me, const QString&) { return _can(me, u"admin.institutions.review"_s); },
         [](const RootArgs& a) -> QWidget* { return new ReviewListPage(a.session, u"institutions"_s); }},
        {u"admin.professionals"_s, u"ORLAVI admin"_s, u"Educators"_s, u"workspace_premium"_s, false,
         [](const Me& me, const QString&) { return _can(me, u"admin.professionals.review"_s); },
         [](const RootArgs& a) -> QWidget* { return new ReviewListPage(a.session, u"professionals"_s); }},
        {u"admin.users"_s, u"ORLAVI admin"_s, u"Accounts"_s, u"groups"_s, false,
         [](const Me& me, const QString&) { return _can(me, u"admin.users.view"_s); },
         [](const RootArgs& a) -> QWidget* { return new AccountsPage(a.session); }},
        {u"admin.audit"_s, u"ORLAVI admin"_s, u"Activity log"_s, u"history"_s, false,
         [](const Me& me, const QString&) { return _can(me, u"admin.audit.view"_s); },
         [](const RootArgs& a) -> QWidget* { return new ActivityPage(a.session); }},
        // Listed once for each school console the user has, but the one that is home.
        {u"school:"_s,
         u"Schools"_s,
         {},
         u"apartment"_s,
         false,
         nullptr,
         [](const RootArgs& a) -> QWidget* { return new SchoolDashboardPage(a.session, a.slug); }},
        {u"teaching"_s, u"Teaching"_s, u"My teaching"_s, u"co_present"_s, false,
         [](const Me& me, const QString& home) { return _isTeacher(me) && home != u"teaching"_s; },
         [](const RootArgs& a) -> QWidget* { return new TeachingPage(a.session); }},
        {u"assignments"_s, u"Learning"_s, u"Assignments"_s, u"assignment"_s, true,
         [](const Me& me, const QString&) { return !_schools(me, true).isEmpty(); },
         [](const RootArgs& a) -> QWidget* { return new AssignmentsPage(a.session, a.slug); }},
        {u"exams"_s, u"Learning"_s, u"Tests and exams"_s, u"quiz"_s, true,
         [](const Me& me, const QString&) { return !_schools(me, true).isEmpty(); },
         [](const RootArgs& a) -> QWidget* { return new ExamsPage(a.session, a.slug); }},
        {u"live"_s, u"Learning"_s, u"Live classes"_s, u"videocam"_s, true,
         [](const Me& me, const QString&) { return !_schools(me, true).isEmpty(); },
         [](const RootArgs& a) -> QWidget* { return new LivePage(a.session, a.slug); }},
        {u"calendar"_s, u"Learning"_s, u"Calendar"_s, u"calendar_month"_s, true,
         [](const Me& me, const QString&) { return !_schools(me, false).isEmpty(); },
         [](const RootArgs& a) -> QWidget* { return new CalendarPage(a.session, a.slug); }},
        {u"children"_s, u"Family"_s, u"Children"_s, u"family_restroom"_s, false,
         [](const Me& me, const QString&) { return _isParent(me); },
         [](const RootArgs& a) -> QWidget* { return new ChildrenPage(a.session); }},
        {u"account"_s, u"Account"_s, u"Account and devices"_s, u"manage_accounts"_s, false, _always,
         [](const RootArgs& a) -> QWidget* { return new AccountPage(a.session); }},
    };
    return pages;
}

// Compares whole keys, so "school:north" finds nothing; rootPage() cuts it down to "school:"
// first.
const PageEntry* _entry(const QString& key) {
    for (const PageEntry& entry : _pages())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// The console's group is shown to every console user, even one who may open none of its pages.
bool _groupShown(const QString& title, const Me& me) {
    // The title is compared as text. A new wording in the table has to be repeated here and in
    // _groups(), or the group is treated like any other.
    if (title == u"ORLAVI admin"_s)
        return _can(me, u"admin.dashboard"_s) || _can(me, u"admin.institutions.review"_s) ||
               _can(me, u"admin.users.view"_s);
    return true;
}

QList<NavGroup> _groups(const Me& me) {
    const QString home = homeKind(me);
    QList<NavGroup> groups;
    for (const PageEntry& entry : _pages()) {
        // Pages such as "admin.overview" are reached only as a kind of home.
        if (entry.group.isEmpty())
            continue;
        // The group is opened before it is known whether any of its entries is offered; empty ones
        // are dropped at the end.
        if (groups.isEmpty() || groups.last().title != entry.group)
            groups << NavGroup{entry.group, {}};
        // Taken after the append above, which may move the groups in memory.
        QList<NavItem>& items = groups.last().items;
        // One row becomes an entry for each console. With consoles "north" and "south" and home
        // "school:north", only "school:south" is listed; for an administrator, whose home is
        // "admin", both are.
        if (entry.key == u"school:"_s) {
            for (const Institution& school : _consoleSchools(me))
                if (entry.key + school.slug != home)
                    items << NavItem{entry.key + school.slug, school.name, entry.icon};
        } else if (entry.offered(me, home)) {
            const qint64 badge = entry.key == u"notifications"_s ? me.unread : 0;
            items << NavItem{entry.key, entry.label, entry.icon, entry.needsSchool, badge};
        }
    }
    // The admin group is kept or dropped by permission, even when it is empty; the others need at
    // least one entry.
    QList<NavGroup> shown;
    for (const NavGroup& group : std::as_const(groups))
        if (group.title == u"ORLAVI admin"_s ? _groupShown(group.title, me) : !group.items.isEmpty())
            shown << group;
    return shown;
}

// The order is a ranking: roleName() takes the first row the user has, so someone who is both
// "guardian" and "teacher" is shown as "Teacher". The size has to follow the rows: too many do not
// compile, too few leave empty pairs at the end.
const std::array<std::pair<const char*, const char*>, 13> _roleLabels{{
    {"super_admin", "Super Admin"},
    {"support_admin", "Support"},
    {"finance_admin", "Finance"},
    {"content_moderator", "Moderator"},
    {"verification_officer", "Verification"},
    {"inst_owner", "School owner"},
    {"inst_admin", "School admin"},
    {"teacher", "Teacher"},
    {"inst_bursar", "Bursar"},
    {"professional", "Educator"},
    {"guardian", "Parent"},
    {"inst_student", "Student"},
    {"learner", "Learner"},
}};

} // namespace

// The first match wins. A user with "admin.dashboard" and a school console gets "admin", and the
// school's dashboard is then listed in the sidebar. The result is "admin", "school:" with a slug,
// "teaching" or "learner", and rootPage() relies on these exact texts.
QString homeKind(const Me& me) {
    if (_can(me, u"admin.dashboard"_s))
        return u"admin"_s;
    const QList<Institution> consoles = _consoleSchools(me);
    if (!consoles.isEmpty())
        return u"school:"_s + consoles.first().slug;
    if (_isTeacher(me))
        return u"teaching"_s;
    return u"learner"_s;
}

// Asks in the same order as homeKind(), so the label fits the home page. Two cases are finer: the
// super admin is told by role, not permission, and a parent is told apart from other learners. A
// parent who also has a school console reads "SCHOOL CONSOLE".
QString consoleLabel(const Me& me) {
    if (me.roles.contains(u"super_admin"_s))
        return u"SUPER ADMIN CONSOLE"_s;
    if (_can(me, u"admin.dashboard"_s))
        return u"ADMIN CONSOLE"_s;
    if (!_consoleSchools(me).isEmpty())
        return u"SCHOOL CONSOLE"_s;
    if (_isTeacher(me))
        return u"TEACHER"_s;
    if (_isParent(me))
        return u"PARENT"_s;
    return u"LEARNING"_s;
}

QString roleName(const Me& me) {
    // Walks the table, not the user's roles, so the order in which the roles arrive does not
    // matter.
    for (const auto& [code, label] : _roleLabels)
        if (me.roles.contains(QLatin1String(code)))
            return QString::fromLatin1(label);
    if (me.roles.isEmpty())
        return {};
    // A role the table does not know is shown by its code: "exam_marker" would read "exam marker".
    QString fallback = me.roles.first();
    fallback.replace(u'_', u' ');
    return fallback;
}

// `page` and `school` are wishes: each is used only if this user is offered it, and otherwise
// replaced by the first one that is. A page remembered from before a permission was lost therefore
// opens the Dashboard.
NavigationPlan navigationPlan(const Me& me, const QString& page, const std::optional<QString>& school) {
    NavigationPlan plan;
    plan.groups = _groups(me);
    std::optional<NavItem> current;
    // The test on `current` keeps the first match, as a break would leave only the inner loop.
    for (const NavGroup& group : plan.groups)
        for (const NavItem& item : group.items)
            if (!current && item.key == page)
                current = item;
    // Both first() calls need a list that is not empty. The "home" row guarantees that, being
    // offered to everyone.
    plan.current = current ? *current : plan.groups.first().items.first(); // "Overview" leads with Dashboard
    if (!plan.current.needsSchool)
        return plan;

    plan.schools = _schoolsFor(me, plan.current.key);
    if (!plan.schools.isEmpty()) {
        // The first school is set as the default, then replaced if the wanted one is in the list.
        // With "north" and "south", a wish for "south" gives "south" and a wish for "east" gives
        // "north".
        plan.slug = plan.schools.first().slug;
        if (school)
            for (const Institution& candidate : std::as_const(plan.schools))
                if (candidate.slug == *school)
                    plan.slug = school;
    }
    // No school sets `noSchool`, one school is used without a picker, and two or more show it.
    plan.showPicker = plan.schools.size() > 1;
    plan.noSchool = !plan.slug;
    return plan;
}

// Gives "exams:north:2", or "home::0" for a page without a school. A higher refreshCount alone
// makes a new name for the same page and school.
QString pageAreaName(const NavigationPlan& plan, int refreshCount) {
    return plan.current.key + u':' + plan.slug.value_or(QString()) + u':' + QString::number(refreshCount);
}

QWidget* rootPage(const QString& key, const QString& slug, Session* session, ShellState* shell) {
    QString entry = key;
    QString pageSlug = slug;
    // Settled before the "school:" test below, because the kind of home may itself be
    // "school:north". Only "admin" and "learner" need translating; the other kinds already are
    // keys that the rest of this function understands.
    if (key == u"home"_s) {
        const QString kind = shell->homeKind();
        entry = kind == u"admin"_s ? u"admin.overview"_s : kind == u"learner"_s ? u"home"_s : kind;
    }
    if (entry.startsWith(u"school:"_s)) {
        // "school:" is 7 characters long, so "school:north" gives "north", which replaces the slug
        // passed in.
        pageSlug = entry.mid(7);
        entry = u"school:"_s;
    }
    const PageEntry* page = _entry(entry);
    if (!page)
        page = _entry(u"home"_s); // any other key opens the learner's home
    // Makes a new widget on each call and keeps no hold on it; the caller has to place or delete
    // it.
    return page->make(RootArgs{session, shell, pageSlug});
}
