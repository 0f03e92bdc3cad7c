#include "shell/navigation.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The items of a list, each in its text form. A value that is absent, null or
// not a list at all counts as empty: a malformed record must not take down the
// whole signed-in frame.
QStringList _texts(const Record& record, std::string_view key) {
    QStringList out;
    const JsonRef value = record.value(key);
    if (!value->is_array())
        return out;
    for (const auto& item : *value)
        out << textOf(item);
    return out;
}

// Whether a list of texts holds `text` itself (only text items count).
bool _holdsText(const Record& record, std::string_view key, const QString& text) {
    const JsonRef value = record.value(key);
    if (!value->is_array())
        return false;
    const std::string wanted = text.toStdString();
    for (const auto& item : *value)
        if (item.is_string() && item.get_ref<const std::string&>() == wanted)
            return true;
    return false;
}

bool _is(const Record& record, std::string_view key, const char* text) {
    const JsonRef value = record.value(key);
    return value->is_string() && value->get_ref<const std::string&>() == text;
}

QList<Record> _institutions(const Record& me) {
    try {
        return me.list("institutions");
    } catch (const JsonTypeError&) {
        return {};
    }
}

bool _can(const Record& me, const QString& permission) {
    return _texts(me, "platform_permissions").contains(permission);
}

bool _isAdmin(const Record& me) {
    return _can(me, u"admin.dashboard"_s);
}

bool _isTeacher(const Record& me) {
    for (const Record& item : _institutions(me))
        if (_is(item, "type", "school") && _is(item, "status", "approved") &&
            _holdsText(item, "permissions", u"inst.teaching"_s))
            return true;
    return false;
}

// A parent in their own account (not while a child's profile is open).
bool _isParent(const Record& me) {
    bool childProfile = false;
    try {
        childProfile = me.b("acting_child_profile");
    } catch (const JsonTypeError&) {
    }
    return _holdsText(me, "personal_permissions", u"guardian.children"_s) && !childProfile;
}

qint64 _unread(const Record& me) {
    try {
        return me.i("unread_notifications");
    } catch (const JsonTypeError&) {
        return 0;
    }
}

// Approved memberships of type "school"; with `learning`, those that have "inst.learning".
QList<Record> _schools(const Record& me, bool learning) {
    QList<Record> out;
    for (const Record& item : _institutions(me))
        if (_is(item, "type", "school") && _is(item, "status", "approved") &&
            (!learning || _holdsText(item, "permissions", u"inst.learning"_s)))
            out << item;
    return out;
}

QList<Record> _consoleSchools(const Record& me) {
    QList<Record> out;
    for (const Record& item : _institutions(me))
        if (_holdsText(item, "permissions", u"inst.dashboard"_s))
            out << item;
    return out;
}

// The calendar offers every school; the other pages that need one, the learning schools.
QList<Record> _schoolsFor(const Record& me, const QString& page) {
    return _schools(me, page != u"calendar"_s);
}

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

QList<NavGroup> _groups(const Record& me) {
    QList<NavGroup> groups;
    groups << NavGroup{u"Overview"_s,
                       {NavItem{u"home"_s, u"Dashboard"_s, u"dashboard"_s},
                        NavItem{u"notifications"_s, u"Alerts"_s, u"notifications"_s, false, _unread(me)}}};

    if (_can(me, u"admin.dashboard"_s) || _can(me, u"admin.institutions.review"_s) ||
        _can(me, u"admin.users.view"_s)) {
        NavGroup admin{u"ORLAVI admin"_s, {}};
        if (_can(me, u"admin.institutions.review"_s))
            admin.items << NavItem{u"admin.institutions"_s, u"Schools and organisations"_s, u"apartment"_s};
        if (_can(me, u"admin.professionals.review"_s))
            admin.items << NavItem{u"admin.professionals"_s, u"Educators"_s, u"workspace_premium"_s};
        if (_can(me, u"admin.users.view"_s))
            admin.items << NavItem{u"admin.users"_s, u"Accounts"_s, u"groups"_s};
        if (_can(me, u"admin.audit.view"_s))
            admin.items << NavItem{u"admin.audit"_s, u"Activity log"_s, u"history"_s};
        groups << admin;
    }

    const QString home = homeKind(me);
    NavGroup schools{u"Schools"_s, {}};
    for (const Record& school : _consoleSchools(me)) {
        const QString key = u"school:"_s + school.s("slug");
        if (key != home)
            schools.items << NavItem{key, school.s("name"), u"apartment"_s};
    }
    if (!schools.items.isEmpty())
        groups << schools;

    if (_isTeacher(me) && home != u"teaching"_s)
        groups << NavGroup{u"Teaching"_s, {NavItem{u"teaching"_s, u"My teaching"_s, u"co_present"_s}}};

    const QList<Record> learning = _schools(me, true);
    const QList<Record> member = _schools(me, false);
    if (!learning.isEmpty() || !member.isEmpty()) {
        NavGroup group{u"Learning"_s, {}};
        if (!learning.isEmpty())
            group.items << NavItem{u"assignments"_s, u"Assignments"_s, u"assignment"_s, true}
                        << NavItem{u"exams"_s, u"Tests and exams"_s, u"quiz"_s, true}
                        << NavItem{u"live"_s, u"Live classes"_s, u"videocam"_s, true};
        if (!member.isEmpty())
            group.items << NavItem{u"calendar"_s, u"Calendar"_s, u"calendar_month"_s, true};
        groups << group;
    }

    if (_isParent(me))
        groups << NavGroup{u"Family"_s, {NavItem{u"children"_s, u"Children"_s, u"family_restroom"_s}}};

    groups << NavGroup{u"Account"_s, {NavItem{u"account"_s, u"Account and devices"_s, u"manage_accounts"_s}}};
    return groups;
}

} // namespace

QString homeKind(const Record& me) {
    if (_isAdmin(me))
        return u"admin"_s;
    const QList<Record> consoles = _consoleSchools(me);
    if (!consoles.isEmpty())
        return u"school:"_s + consoles.first().s("slug");
    if (_isTeacher(me))
        return u"teaching"_s;
    return u"learner"_s;
}

QString consoleLabel(const Record& me) {
    if (_texts(me, "roles").contains(u"super_admin"_s))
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

QString roleName(const Record& me) {
    const QStringList roles = _texts(me, "roles");
    for (const auto& [code, label] : _roleLabels)
        if (roles.contains(QLatin1String(code)))
            return QString::fromLatin1(label);
    if (roles.isEmpty())
        return {};
    QString fallback = roles.first();
    fallback.replace(u'_', u' ');
    return fallback;
}

NavigationPlan navigationPlan(const Record& me, const QString& page, const std::optional<QString>& school) {
    NavigationPlan plan;
    plan.groups = _groups(me);
    std::optional<NavItem> current;
    for (const NavGroup& group : plan.groups)
        for (const NavItem& item : group.items)
            if (!current && item.key == page)
                current = item;
    plan.current = current ? *current : plan.groups.first().items.first(); // "Overview" leads with Dashboard
    if (!plan.current.needsSchool)
        return plan;

    plan.schools = _schoolsFor(me, plan.current.key);
    if (!plan.schools.isEmpty()) {
        plan.slug = plan.schools.first().s("slug");
        if (school)
            for (const Record& candidate : std::as_const(plan.schools))
                if (candidate.s("slug") == *school)
                    plan.slug = school;
    }
    plan.showPicker = plan.schools.size() > 1;
    plan.noSchool = !plan.slug;
    return plan;
}

QString pageAreaName(const NavigationPlan& plan, int refreshCount) {
    return plan.current.key + u':' + plan.slug.value_or(QString()) + u':' + QString::number(refreshCount);
}
