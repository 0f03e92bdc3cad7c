// The shell's navigation model, from user records: kind of home, console label,
// role label, sidebar groups, the chosen school and the page-area name.

#include "session/session.h"
#include "shell/shell.h"
#include "support/clock.h"
#include "support/harness.h"
#include "support/page_fixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// "Overview: home, notifications(3) | Account: account"
QString describe(const QList<ShellState::Group>& groups) {
    // Starred keys mark items that need a school. The compact text lets a data row state a whole
    // sidebar in one string, so a changed order, badge or star fails the comparison.
    QStringList out;
    for (const auto& group : groups) {
        QStringList items;
        // A badge of 0 counts as false and leaves no brackets, so an item without alerts is just
        // its key. With a badge of 5 it reads notifications(5).
        for (const auto& item : group.items)
            items << item.key + (item.badge ? u"(%1)"_s.arg(item.badge) : QString()) +
                         (item.needsSchool ? u"*"_s : QString());
        // A group without items still prints its title, a colon and a space. Joined with the
        // separator, that gives the two spaces before the bar in the "admin group without items"
        // row.
        out << group.title + u": "_s + items.join(u", "_s);
    }
    return out.join(u" | "_s);
}

Json parse(const char* text) {
    return Json::parse(text);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for its namesake, which then runs once for each row.
class TestShellModel : public QObject {
    Q_OBJECT
private slots:
    void fromRecord_data();
    void fromRecord();
    void labelsAndIcons();
    void schoolPicker_data();
    void schoolPicker();
    void schoolCarriesToCalendar();
    void unknownSlugFallsBackToFirstSchool();
    void unknownKeyTurnsHome();
    void areaName();
    void goRefreshAndSelect();
    void badgeText_data();
    void badgeText();
};

void TestShellModel::fromRecord_data() {
    // The rows must stream their values in this column order and with these types, and the QFETCH
    // names in fromRecord must match the column names. The groups column uses the notation of
    // describe().
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("console");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("groups");

    // The dashboard permission gives the admin home, while the item in the admin group comes from
    // admin.users.view. No unread count in the record means no badge.
    QTest::newRow("admin")
        << QByteArray(R"({"id":1,"roles":["support_admin"],
        "platform_permissions":["admin.dashboard","admin.users.view"]})")
        << u"admin"_s << u"ADMIN CONSOLE"_s << u"Support"_s
        << u"Overview: home, notifications | ORLAVI admin: admin.users | Account: account"_s;
    // The learner role comes first in the list, yet the label is that of super_admin, so the label
    // follows a ranking of roles and not their order in the record.
    QTest::newRow("super admin")
        << QByteArray(R"({"id":1,"roles":["learner","super_admin"],
        "platform_permissions":["admin.dashboard","admin.institutions.review","admin.professionals.review",
                                "admin.users.view","admin.audit.view"]})")
        << u"admin"_s << u"SUPER ADMIN CONSOLE"_s << u"Super Admin"_s
        << u"Overview: home, notifications | ORLAVI admin: admin.institutions, admin.professionals, "
           "admin.users, admin.audit | Account: account"_s;
    // An independent educator teaches through her own practice once it is approved.
    QTest::newRow("approved independent educator")
        << QByteArray(R"({"id":1,"roles":["professional"],"institutions":[
        {"type":"educator","status":"approved","slug":"educator-7","name":"Grace Tutoring","permissions":["inst.teaching"]}]})")
        << u"teaching"_s << u"TEACHER"_s << u"Educator"_s
        << u"Overview: home, notifications | Account: account"_s;
    // The practice is pending and grants no permissions, so the home stays that of a learner. The
    // role label comes from the roles list and does not change with approval.
    QTest::newRow("pending independent educator")
        << QByteArray(R"({"id":1,"roles":["professional"],"institutions":[
        {"type":"educator","status":"pending","slug":"educator-7","name":"Grace Tutoring","permissions":[]}]})")
        << u"learner"_s << u"LEARNING"_s << u"Educator"_s
        << u"Overview: home, notifications | Account: account"_s;
    // Unlike the pending row above, inst.teaching is present here. This pins that the status is
    // checked as well as the permission.
    QTest::newRow("a practice's teaching right does not count before approval")
        << QByteArray(R"({"id":1,"roles":["professional"],"institutions":[
        {"type":"educator","status":"info_requested","slug":"educator-7","name":"Grace Tutoring","permissions":["inst.teaching"]}]})")
        << u"learner"_s << u"LEARNING"_s << u"Educator"_s
        << u"Overview: home, notifications | Account: account"_s;
    // The dashboard permission is enough to open the admin group even though none of its items is
    // granted. The double space after the colon is what describe() prints for an empty group.
    QTest::newRow("admin group without items")
        << QByteArray(R"({"id":1,"roles":["finance_admin"],
        "platform_permissions":["admin.dashboard"]})")
        << u"admin"_s << u"ADMIN CONSOLE"_s << u"Finance"_s
        << u"Overview: home, notifications | ORLAVI admin:  | Account: account"_s;
    // Home and sidebar are decided separately: without admin.dashboard the home is the learner
    // one, but the review permissions still open the admin group with its two items.
    QTest::newRow("reviewer without the dashboard")
        << QByteArray(R"({"id":1,"roles":["verification_officer"],
        "platform_permissions":["admin.institutions.review","admin.professionals.review"]})")
        << u"learner"_s << u"LEARNING"_s << u"Verification"_s
        << u"Overview: home, notifications | ORLAVI admin: admin.institutions, admin.professionals | Account: account"_s;
    // The record also holds admin.professionals.review, so neither of these two permissions opens
    // the group. In the row above the same professionals permission does yield an item, because
    // there the group is open through another right.
    QTest::newRow("audit alone opens no admin group")
        << QByteArray(R"({"id":1,"roles":["content_moderator"],
        "platform_permissions":["admin.audit.view","admin.professionals.review"]})")
        << u"learner"_s << u"LEARNING"_s << u"Moderator"_s
        << u"Overview: home, notifications | Account: account"_s;
    // The first console school becomes the home, so north is left out of the Schools group and
    // just west is listed. A console right counts for west although it is pending and an
    // organisation. The calendar comes from north, an approved school, and inst_owner outranks
    // inst_admin in the label.
    QTest::newRow("two console schools")
        << QByteArray(R"({"id":1,"roles":["inst_admin","inst_owner"],
        "institutions":[
          {"type":"school","status":"approved","slug":"north","name":"North High","permissions":["inst.dashboard"]},
          {"type":"organisation","status":"pending","slug":"west","name":"West Trust","permissions":["inst.dashboard"]}]})")
        << u"school:north"_s << u"SCHOOL CONSOLE"_s << u"School owner"_s
        << u"Overview: home, notifications | Schools: school:west | Learning: calendar* | Account: account"_s;
    // Teaching is already the home here, so there is no Teaching group. Membership of an approved
    // school brings the calendar, but without inst.learning there are no assignments, exams or
    // live classes.
    QTest::newRow("teacher and parent")
        << QByteArray(R"({"id":1,"roles":["guardian","teacher"],
        "personal_permissions":["guardian.children"],
        "institutions":[{"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.teaching"]}]})")
        << u"teaching"_s << u"TEACHER"_s << u"Teacher"_s
        << u"Overview: home, notifications | Learning: calendar* | Family: children | Account: account"_s;
    // A school console takes precedence over teaching as the home, and teaching then moves into
    // the sidebar as its own group. East is the home and so is not repeated under Schools.
    QTest::newRow("teacher who runs a school")
        << QByteArray(R"({"id":1,"roles":["teacher","inst_admin"],
        "institutions":[
          {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.teaching"]},
          {"type":"school","status":"approved","slug":"east","name":"East","permissions":["inst.dashboard"]}]})")
        << u"school:east"_s << u"SCHOOL CONSOLE"_s << u"School admin"_s
        << u"Overview: home, notifications | Teaching: teaching | Learning: calendar* | Account: account"_s;
    // Approval matters for teaching and for the calendar: a pending school gives neither. Compare
    // the pending console school west above, which is still listed.
    QTest::newRow("teaching at a pending school") << QByteArray(R"({"id":1,"roles":["professional"],
        "institutions":[{"type":"school","status":"pending","slug":"north","name":"North","permissions":["inst.teaching"]}]})")
                                                  << u"learner"_s << u"LEARNING"_s << u"Educator"_s
                                                  << u"Overview: home, notifications | Account: account"_s;
    // The learning items appear once, not once per school. The star tells that a school has to be
    // picked for them, which is what the picker tests below cover.
    QTest::newRow("learner in two schools with alerts")
        << QByteArray(R"({"id":1,"roles":["learner"],
        "unread_notifications":5,
        "institutions":[
          {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
          {"type":"school","status":"approved","slug":"south","name":"South","permissions":["inst.learning"]}]})")
        << u"learner"_s << u"LEARNING"_s << u"Learner"_s
        << u"Overview: home, notifications(5) | Learning: assignments*, exams*, live*, calendar* | Account: account"_s;
    // The organisation is approved and grants inst.learning, yet no Learning group appears, not
    // even the calendar. These pages depend on the institution being a school.
    QTest::newRow("student of an organisation only") << QByteArray(R"({"id":1,"roles":["inst_student"],
        "institutions":[{"type":"organisation","status":"approved","slug":"club","name":"Club","permissions":["inst.learning"]}]})")
                                                     << u"learner"_s << u"LEARNING"_s << u"Student"_s
                                                     << u"Overview: home, notifications | Account: account"_s;
    // The console label differs from the learner one although the home kind is the same. The plan
    // carries the full count of 1500; shortening it is left to badgeText().
    QTest::newRow("parent")
        << QByteArray(R"({"id":1,"roles":["guardian"],"personal_permissions":["guardian.children"],
        "unread_notifications":1500})")
        << u"learner"_s << u"PARENT"_s << u"Parent"_s
        << u"Overview: home, notifications(1500) | Family: children | Account: account"_s;
    // The record holds guardian.children, but acting_child_profile suppresses the Family group. In
    // labelsAndIcons the same permission shows Family without a guardian role, so it is not the
    // missing role that hides it here.
    QTest::newRow("child profile")
        << QByteArray(R"({"id":9,"roles":["learner"],"acting_child_profile":true,
        "personal_permissions":["guardian.children"],
        "institutions":[{"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]}]})")
        << u"learner"_s << u"LEARNING"_s << u"Learner"_s
        << u"Overview: home, notifications | Learning: assignments*, exams*, live*, calendar* | Account: account"_s;
    QTest::newRow("bursar") << QByteArray(R"({"id":1,"roles":["inst_bursar"]})") << u"learner"_s
                            << u"LEARNING"_s << u"Bursar"_s
                            << u"Overview: home, notifications | Account: account"_s;
    // A code without a label of its own is shown with its underscores turned into spaces. With two
    // such codes the first in the list is used.
    QTest::newRow("unknown role code")
        << QByteArray(R"({"id":1,"roles":["chief_exam_officer","visitor"]})") << u"learner"_s << u"LEARNING"_s
        << u"chief exam officer"_s << u"Overview: home, notifications | Account: account"_s;
    QTest::newRow("no roles, permissions or institutions")
        << QByteArray(R"({"id":1,"name":"Ada"})") << u"learner"_s << u"LEARNING"_s << QString()
        << u"Overview: home, notifications | Account: account"_s;
    // A null list must read like a missing one, giving the same result as the row above instead of
    // failing.
    QTest::newRow("nulls") << QByteArray(
                                  R"({"id":1,"roles":null,"platform_permissions":null,"institutions":null})")
                           << u"learner"_s << u"LEARNING"_s << QString()
                           << u"Overview: home, notifications | Account: account"_s;
    // Values that are not arrays count as empty lists: the string "teacher" gives no role, and the
    // key inside the permissions object grants no admin home.
    QTest::newRow("lists of the wrong type") << QByteArray(R"({"id":1,"roles":"teacher",
        "platform_permissions":{"admin.dashboard":true},"institutions":"north"})")
                                             << u"learner"_s << u"LEARNING"_s << QString()
                                             << u"Overview: home, notifications | Account: account"_s;
    // A number inside the list is not dropped. It is turned into text, and "7" then passes through
    // as an unknown role code.
    QTest::newRow("role codes in their text form")
        << QByteArray(R"({"id":1,"roles":[7]})") << u"learner"_s << u"LEARNING"_s << u"7"_s
        << u"Overview: home, notifications | Account: account"_s;
}

// Each row goes straight from JSON through Me::read to the free functions, with no session or
// ShellState, so a failure here points at the model rules and not at navigation state.
void TestShellModel::fromRecord() {
    QFETCH(QByteArray, record);
    QFETCH(QString, home);
    QFETCH(QString, console);
    QFETCH(QString, role);
    QFETCH(QString, groups);

    const Me me = Me::read(Record(Json::parse(record.toStdString())));
    QCOMPARE(homeKind(me), home);
    QCOMPARE(consoleLabel(me), console);
    QCOMPARE(roleName(me), role);
    // The plan is asked for the home page with no chosen school, so the expected groups depend on
    // the record alone.
    QCOMPARE(describe(navigationPlan(me, u"home"_s, std::nullopt).groups), groups);
}

void TestShellModel::labelsAndIcons() {
    // This one record is broad enough to open the admin, Schools, Teaching, Learning and Family
    // groups together. Teaching is listed because the home is the admin console and not the
    // teaching page.
    SignedIn user(
        parse(R"({"id":1,"roles":["super_admin","teacher"],"personal_permissions":["guardian.children"],
        "platform_permissions":["admin.dashboard","admin.institutions.review","admin.professionals.review",
                                "admin.users.view","admin.audit.view"],
        "institutions":[
          {"type":"school","status":"approved","slug":"a","name":"Alpha","permissions":["inst.dashboard","inst.learning","inst.teaching"]},
          {"type":"school","status":"approved","slug":"b","name":"Beta","permissions":["inst.dashboard"]}]})"));
    QStringList shown;
    for (const auto& group : navigationPlan(Me::read(*user.session_->me()), u"home"_s, std::nullopt).groups) {
        QStringList items;
        for (const auto& item : group.items)
            items << item.label + u'/' + item.icon;
        shown << group.title + u": "_s + items.join(u", "_s);
    }
    // The list is wrapped in parentheses because the preprocessor does not treat braces as
    // grouping; without them its commas would split it into extra macro arguments.
    QCOMPARE(
        shown,
        (QStringList{
            u"Overview: Dashboard/dashboard, Alerts/notifications"_s,
            u"ORLAVI admin: Schools and organisations/apartment, Educators/workspace_premium, "
            u"Accounts/groups, "
            "Activity log/history"_s,
            u"Schools: Alpha/apartment, Beta/apartment"_s, // the home is the console, so both schools are
                                                           // listed
            u"Teaching: My teaching/co_present"_s,
            u"Learning: Assignments/assignment, Tests and exams/quiz, Live classes/videocam, Calendar/calendar_month"_s,
            u"Family: Children/family_restroom"_s,
            u"Account: Account and devices/manage_accounts"_s,
        }));
}

// The picker is expected when more than one school can serve the page. The slug column holds the
// school the plan settles on, with an empty string for none.
void TestShellModel::schoolPicker_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("picker");
    QTest::addColumn<QString>("slug");

    const QByteArray two = R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
        {"type":"school","status":"approved","slug":"south","name":"South","permissions":["inst.learning"]}]})";
    // South is pending and does not count, which leaves one usable school: no picker, but north is
    // still chosen.
    const QByteArray one = R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
        {"type":"school","status":"pending","slug":"south","name":"South","permissions":["inst.learning"]}]})";
    // South grants teaching and not learning, so it counts for the calendar but not for
    // assignments. The same record therefore gives a picker on one page and none on the other.
    const QByteArray memberOfTwo = R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
        {"type":"school","status":"approved","slug":"south","name":"South","permissions":["inst.teaching"]}]})";

    QTest::newRow("two schools, assignments") << two << u"assignments"_s << true << u"north"_s;
    QTest::newRow("two schools, exams") << two << u"exams"_s << true << u"north"_s;
    QTest::newRow("two schools, live") << two << u"live"_s << true << u"north"_s;
    QTest::newRow("two schools, calendar") << two << u"calendar"_s << true << u"north"_s;
    // Home needs no school, so two available schools lead to neither a picker nor a slug.
    QTest::newRow("two schools, home") << two << u"home"_s << false << QString();
    QTest::newRow("two schools, alerts") << two << u"notifications"_s << false << QString();
    QTest::newRow("one approved school, assignments") << one << u"assignments"_s << false << u"north"_s;
    QTest::newRow("learns in one, member of two: assignments")
        << memberOfTwo << u"assignments"_s << false << u"north"_s;
    QTest::newRow("learns in one, member of two: calendar")
        << memberOfTwo << u"calendar"_s << true << u"north"_s;
}

void TestShellModel::schoolPicker() {
    QFETCH(QByteArray, record);
    QFETCH(QString, page);
    QFETCH(bool, picker);
    QFETCH(QString, slug);

    const NavigationPlan plan =
        navigationPlan(Me::read(Record(Json::parse(record.toStdString()))), page, std::nullopt);
    // A page that is not offered would turn into home, so this check makes sure the row really
    // tests the page it names.
    QCOMPARE(plan.current.key, page);
    QCOMPARE(plan.showPicker, picker);
    // A missing slug becomes an empty string so that it can be compared with the empty value in
    // the table.
    QCOMPARE(plan.slug.value_or(QString()), slug);
    QCOMPARE(plan.noSchool, false);
}

void TestShellModel::schoolCarriesToCalendar() {
    SignedIn user(parse(R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
        {"type":"school","status":"approved","slug":"south","name":"South","permissions":["inst.learning"]},
        {"type":"school","status":"approved","slug":"east","name":"East","permissions":["inst.teaching"]}]})"));
    // ShellState remembers the page and the chosen school between calls, while plan() works out
    // which school applies to the current page. The steps below build on each other, so their
    // order matters.
    ShellState state(user.session_);
    state.select(u"assignments"_s);
    state.chooseSchool(u"south"_s);
    QCOMPARE(state.plan().slug, u"south"_s);
    state.select(u"calendar"_s);
    QCOMPARE(state.plan().slug, u"south"_s);

    // A school the user only belongs to on the calendar falls back to the first
    // learning school elsewhere, and comes back on the calendar.
    state.chooseSchool(u"east"_s);
    // East grants just teaching, so it is a valid choice on the calendar, where membership is
    // enough.
    QCOMPARE(state.plan().slug, u"east"_s);
    state.select(u"live"_s);
    // The plan falls back to north without overwriting the stored choice of east. If the fallback
    // were stored, the return to the calendar below would show north.
    QCOMPARE(state.plan().slug, u"north"_s);
    state.select(u"calendar"_s);
    QCOMPARE(state.plan().slug, u"east"_s);

    // An empty choice changes nothing.
    QSignalSpy changed(&state, &ShellState::changed);
    // The spy is created just before this call, so its count covers this call and not the earlier
    // changes.
    state.chooseSchool(QString());
    QCOMPARE(changed.size(), 0);
    // schoolSlug() gives the stored choice, whereas plan().slug gives the school in effect for the
    // page.
    QCOMPARE(state.schoolSlug(), u"east"_s);
}

void TestShellModel::unknownSlugFallsBackToFirstSchool() {
    SignedIn user(parse(R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]},
        {"type":"school","status":"approved","slug":"south","name":"South","permissions":["inst.learning"]}]})"));
    ShellState state(user.session_);
    // A slug that matches none of the user's schools must not lose the page: assignments stays
    // current and the first learning school, north, is used.
    state.go(u"assignments"_s, u"nowhere"_s);
    const auto plan = state.plan();
    QCOMPARE(plan.current.key, u"assignments"_s);
    QCOMPARE(plan.slug, u"north"_s);
    state.go(u"exams"_s, u"south"_s);
    QCOMPARE(state.plan().slug, u"south"_s);
    // go without a slug keeps the one chosen before.
    state.go(u"live"_s);
    QCOMPARE(state.plan().slug, u"south"_s);
}

void TestShellModel::unknownKeyTurnsHome() {
    SignedIn user(parse(R"({"id":1,"roles":["learner"]})"));
    ShellState state(user.session_);
    // Not offered to this user: no admin rights, no school.
    for (const QString& key : {u"admin.users"_s, u"assignments"_s, u"school:north"_s, u"nonsense"_s}) {
        // Each refused key leaves the state on home, so every pass starts from the same place.
        state.go(key);
        QCOMPARE(state.plan().current.key, u"home"_s);
        // The refused key must not show through page() either; it has to agree with the plan.
        QCOMPARE(state.page(), u"home"_s);
    }
}

void TestShellModel::areaName() {
    SignedIn user(parse(R"({"id":1,"institutions":[
        {"type":"school","status":"approved","slug":"north","name":"North","permissions":["inst.learning"]}]})"));
    ShellState state(user.session_);
    // The name is made of the page key, the school slug and the refresh count, joined by colons.
    // Without a school the middle part is empty, hence the two colons.
    QCOMPARE(state.areaName(state.plan()), u"home::0"_s);
    state.go(u"assignments"_s);
    QCOMPARE(state.areaName(state.plan()), u"assignments:north:0"_s);
    state.refresh();
    state.refresh();
    // Two refreshes raise the last part from 0 to 2, so the name changes even though page and
    // school stay the same.
    QCOMPARE(state.areaName(state.plan()), u"assignments:north:2"_s);
    // A slug is passed on purpose, to show that it stays out of the name of a page that needs no
    // school. The count of 2 also survives the move to another page.
    state.go(u"account"_s, u"north"_s);
    QCOMPARE(state.areaName(state.plan()), u"account::2"_s); // no school for a page that needs none
}

void TestShellModel::goRefreshAndSelect() {
    // The clock is set up before ShellState because the state takes its first refresh time on
    // construction, and the check below compares that with the fixed time.
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7)));
    SignedIn user(parse(R"({"id":1})"));
    ShellState state(user.session_);
    QCOMPARE(state.refreshedAt(), clock.now());
    QCOMPARE(state.page(), u"home"_s);
    QCOMPARE(state.refreshCount(), 0);
    QVERIFY(!state.schoolSlug());

    // The spies are attached after construction, and their counts add up through the rest of the
    // test: each expected size is a running total.
    QSignalSpy changed(&state, &ShellState::changed);
    QSignalSpy toRoot(&state, &ShellState::backToRoot);
    clock.advance(75);
    state.refresh();
    QCOMPARE(state.refreshCount(), 1);
    // 75 seconds after 9:05:07 is 9:06:22.
    QCOMPARE(state.refreshedAt(), QDateTime(QDate(2025, 3, 4), QTime(9, 6, 22)));
    QCOMPARE(changed.size(), 1);

    state.select(u"home"_s); // the current item: back to its root page, no rebuild
    QCOMPARE(changed.size(), 1);
    QCOMPARE(toRoot.size(), 1);

    // A different key announces a change and leaves backToRoot at 1, the opposite of selecting the
    // current item.
    state.select(u"account"_s);
    QCOMPARE(state.page(), u"account"_s);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(toRoot.size(), 1);

    state.go(u"account"_s); // go always rebuilds, even on the same key
    QCOMPARE(changed.size(), 3);
}

void TestShellModel::badgeText_data() {
    // The column type is qint64, so the literals in the rows are cast to it; Qt Test requires
    // streamed values to match the column type exactly.
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << qint64(1) << u"1"_s;
    // The boundary: 999 is the last count shown in full, and from 1000 on the text stays at 999+.
    QTest::newRow("999") << qint64(999) << u"999"_s;
    QTest::newRow("1000") << qint64(1000) << u"999+"_s;
    QTest::newRow("1500") << qint64(1500) << u"999+"_s;
}

void TestShellModel::badgeText() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    // The leading colons are needed because this test slot has the same name and would hide the
    // free function.
    QCOMPARE(::badgeText(count), text);
}

ORLAVI_TEST_MAIN(TestShellModel)
#include "test_shell.moc"
