// The navigation model: what the signed-in user's record shows in the sidebar,
// which page is current and for which school.

#include "screens/shell.h"

#include "session/session.h"
#include "ui/now.h"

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
    // Converted once, before the loop, so that each item is compared as UTF-8 without a new
    // QString.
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

// Takes a callable rather than a list, so that the session's reading runs inside the try. A list
// passed as an argument would throw in the caller, before this function starts.
template <typename F>
QList<Record> _safely(F&& schools) {
    try {
        return std::forward<F>(schools)();
    } catch (const JsonTypeError&) {
        return {};
    }
}

// The order is the ranking: roleName shows the first entry the user holds, so moving a row changes
// the name shown to people with several roles.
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

ShellState::ShellState(Session* session, QObject* parent)
    : QObject(parent), session_(session), refreshedAt_(currentTime()) {}

// Without a slug the school chosen earlier stays. Neither the key nor the slug is checked here:
// _plan settles the key and slug() the school.
void ShellState::go(const QString& key, std::optional<QString> schoolSlug) {
    page_ = key;
    if (schoolSlug)
        schoolSlug_ = std::move(schoolSlug);
    emit changed();
}

// The count ends up in the plan's areaName, so a refresh gives the same page a new name.
void ShellState::refresh() {
    ++refreshCount_;
    refreshedAt_ = currentTime();
    emit changed();
}

void ShellState::select(const QString& key) {
    // Choosing the page already shown emits backToRoot instead of changed, as the model itself
    // stays the same.
    if (key == page_) {
        emit backToRoot();
        return;
    }
    page_ = key;
    emit changed();
}

void ShellState::chooseSchool(const QString& slug) {
    if (slug.isEmpty())
        return;
    schoolSlug_ = slug;
    emit changed();
}

// Signed out, this is an empty record, in which the helpers above find no roles or permissions.
Record ShellState::me() const {
    const auto& me = session_->me();
    return me ? *me : Record();
}

QStringList ShellState::_roles() const { return _texts(me(), "roles"); }

QStringList ShellState::_platform() const { return _texts(me(), "platform_permissions"); }

// Reads the session's record anew on each call; nothing is cached here, so the answer follows a
// changed record.
bool ShellState::_can(const QString& permission) const { return _platform().contains(permission); }

bool ShellState::isAdmin() const { return _can(u"admin.dashboard"_s); }

// One institution has to meet all three conditions: an approved school without the permission and
// a pending one with it do not add up to a teacher.
bool ShellState::isTeacher() const {
    for (const Record& item : _institutions(me()))
        if (_is(item, "type", "school") && _is(item, "status", "approved") &&
            _holdsText(item, "permissions", u"inst.teaching"_s))
            return true;
    return false;
}

QList<Record> ShellState::_consoleSchools() const {
    QList<Record> out;
    for (const Record& item : _institutions(me()))
        if (_holdsText(item, "permissions", u"inst.dashboard"_s))
            out << item;
    return out;
}

// The first match wins: admin, then the first console school, then teaching, then learner. A user
// without admin.dashboard whose console schools are "green" and "hill" gets "school:green".
// _groups compares its keys with this one to leave out what home already stands for.
QString ShellState::_homeKind() const {
    if (isAdmin())
        return u"admin"_s;
    const QList<Record> consoles = _consoleSchools();
    if (!consoles.isEmpty())
        return u"school:"_s + consoles.first().s("slug");
    if (isTeacher())
        return u"teaching"_s;
    return u"learner"_s;
}

// Nearly the order of _homeKind, but the super_admin role is asked first, whatever the
// permissions, and a parent has a label of their own.
QString ShellState::consoleLabel() const {
    if (_roles().contains(u"super_admin"_s))
        return u"SUPER ADMIN CONSOLE"_s;
    if (_can(u"admin.dashboard"_s))
        return u"ADMIN CONSOLE"_s;
    if (!_consoleSchools().isEmpty())
        return u"SCHOOL CONSOLE"_s;
    if (isTeacher())
        return u"TEACHER"_s;
    if (session_->isParent())
        return u"PARENT"_s;
    return u"LEARNING"_s;
}

QString ShellState::roleName() const {
    const QStringList roles = _roles();
    // Follows the table's order, not the record's: roles "learner" and "teacher" give "Teacher".
    for (const auto& [code, label] : _roleLabels)
        if (roles.contains(QLatin1String(code)))
            return QString::fromLatin1(label);
    // Has to come before first(), which needs a list that is not empty.
    if (roles.isEmpty())
        return {};
    // A role outside the table still gets a readable name: "exam_marker" shows as "exam marker".
    QString fallback = roles.first();
    fallback.replace(u'_', u' ');
    return fallback;
}

// Depends on page_, and has to agree with _groups, which offers the calendar for schools() and the
// other school pages for learningSchools().
QList<Record> ShellState::_schoolsFor() const {
    if (page_ == u"calendar"_s)
        return _safely([this] { return session_->schools(); });
    return _safely([this] { return session_->learningSchools(); });
}

// The remembered school counts only while the current page's list holds it; otherwise the first
// school stands in. schoolSlug_ itself is left alone, so a school chosen on the calendar but
// missing from the learning schools is back when the calendar is shown again.
std::optional<QString> ShellState::slug() const {
    const QList<Record> schools = _schoolsFor();
    if (schools.isEmpty())
        return std::nullopt;
    if (schoolSlug_)
        for (const Record& school : schools)
            if (school.s("slug") == *schoolSlug_)
                return schoolSlug_;
    return schools.first().s("slug");
}

QList<ShellState::Group> ShellState::_groups() const {
    QList<Group> groups;
    // This group is added without a condition and comes first; _plan relies on that when it falls
    // back to the first item.
    groups << Group{u"Overview"_s,
                    {Item{u"home"_s, u"Dashboard"_s, u"dashboard"_s},
                     Item{u"notifications"_s, u"Alerts"_s, u"notifications"_s, false, session_->unread()}}};

    if (_can(u"admin.dashboard"_s) || _can(u"admin.institutions.review"_s) || _can(u"admin.users.view"_s)) {
        Group admin{u"ORLAVI admin"_s, {}};
        if (_can(u"admin.institutions.review"_s))
            admin.items << Item{u"admin.institutions"_s, u"Schools and organisations"_s, u"apartment"_s};
        if (_can(u"admin.professionals.review"_s))
            admin.items << Item{u"admin.professionals"_s, u"Educators"_s, u"workspace_premium"_s};
        if (_can(u"admin.users.view"_s))
            admin.items << Item{u"admin.users"_s, u"Accounts"_s, u"groups"_s};
        if (_can(u"admin.audit.view"_s))
            admin.items << Item{u"admin.audit"_s, u"Activity log"_s, u"history"_s};
        groups << admin;
    }

    // The console that serves as home is not listed again. With home "school:green" and consoles
    // "green" and "hill", only "hill" appears; for an admin, whose home is "admin", both do.
    const QString home = _homeKind();
    Group schools{u"Schools"_s, {}};
    for (const Record& school : _consoleSchools()) {
        const QString key = u"school:"_s + school.s("slug");
        if (key != home)
            schools.items << Item{key, school.s("name"), u"apartment"_s};
    }
    if (!schools.items.isEmpty())
        groups << schools;

    // A teacher whose home is already teaching gets no entry; one who is also an admin or has a
    // school console does.
    if (isTeacher() && home != u"teaching"_s)
        groups << Group{u"Teaching"_s, {Item{u"teaching"_s, u"My teaching"_s, u"co_present"_s}}};

    // Two separate lists: either one is enough for the group, but each brings only its own items.
    // The closing true marks an item as needing a school, which makes _plan look up a slug.
    const QList<Record> learning = _safely([this] { return session_->learningSchools(); });
    const QList<Record> member = _safely([this] { return session_->schools(); });
    if (!learning.isEmpty() || !member.isEmpty()) {
        Group group{u"Learning"_s, {}};
        if (!learning.isEmpty())
            group.items << Item{u"assignments"_s, u"Assignments"_s, u"assignment"_s, true}
                        << Item{u"exams"_s, u"Tests and exams"_s, u"quiz"_s, true}
                        << Item{u"live"_s, u"Live classes"_s, u"videocam"_s, true};
        if (!member.isEmpty())
            group.items << Item{u"calendar"_s, u"Calendar"_s, u"calendar_month"_s, true};
        groups << group;
    }

    if (session_->isParent())
        groups << Group{u"Family"_s, {Item{u"children"_s, u"Children"_s, u"family_restroom"_s}}};

    groups << Group{u"Account"_s, {Item{u"account"_s, u"Account and devices"_s, u"manage_accounts"_s}}};
    return groups;
}

// Builds the groups afresh and fits the current page to them. It is not a pure query: it may
// rewrite page_, and does so without emitting changed.
ShellState::Plan ShellState::_plan() {
    Plan plan;
    plan.groups = _groups();
    std::optional<Item> current;
    std::optional<Item> first;
    for (const Group& group : plan.groups)
        for (const Item& item : group.items) {
            if (!first)
                first = item;
            // The first item with the key wins. A key that is no longer offered, for example after
            // a permission was withdrawn, leaves current unset.
            if (!current && item.key == page_)
                current = item;
        }
    plan.current = current ? *current : *first; // "Overview" always leads with Dashboard
    // Settled quietly: the key the user asked for is not offered, so home shows.
    page_ = plan.current.key;

    // Must follow the settling of page_, because slug() chooses its list of schools by that page.
    if (plan.current.needsSchool)
        plan.slug = slug();
    // Page "exams", school "green" and two refreshes give "exams:green:2"; a page without a school
    // keeps the empty middle part, as in "home::2".
    plan.areaName = plan.current.key + u':' + plan.slug.value_or(QString()) + u':' +
                    QString::number(refreshCount_);
    // With a single school there is nothing to pick, and slug() already returns it.
    plan.showPicker = plan.current.needsSchool && _schoolsFor().size() > 1;
    // True only when the page's list of schools is empty, since slug() otherwise falls back to the
    // first one.
    plan.noSchool = plan.current.needsSchool && !plan.slug;
    return plan;
}
