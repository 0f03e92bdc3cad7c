// End to end: every demo account signs in to a fresh orlavi-demo and gets the
// home, console label and sidebar its roles and permissions call for.

#include "api/api.h"
#include "session/session.h"
#include "shell/shell.h"
#include "shell/shell_chrome.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/loader.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Drives a full shell against a running demo service and compares what it shows with a table of
// expectations for each account. initTestCase starts the one service, which both tests then reach
// through demo_ and site_. The account test signs in by itself, answers a two-step code where one
// is asked for, and checks the frame at two window widths. The dashboards test signs in through
// _signIn, opens a page and waits until its content has loaded. Rows come from the matching _data
// functions, and every row builds its own platform, session and shell, so only the service is
// shared between rows.
class TestShellDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void account_data();
    void account();
    void dashboards_data();
    void dashboards();

private:
    QString _code(const QString& email);
    // A signed-in session of a demo account without a two-step code.
    std::unique_ptr<Session> _signIn(const QString& email, const QString& password);

    // Lives from initTestCase to cleanupTestCase; _code also needs it, for the path of the
    // database behind the running service.
    std::unique_ptr<DemoService> demo_;
    QString site_;
};

void TestShellDemo::initTestCase() {
    demo_ = std::make_unique<DemoService>();
    site_ = demo_->site();
    // An empty address is the sign that the service is not running. Failing here makes Qt Test
    // skip the test functions, so no row has to wait for a dead service.
    QVERIFY2(!site_.isEmpty(), "the demo service did not start");
}

void TestShellDemo::cleanupTestCase() {
    demo_.reset();
}

// Gets the two-step code by running the demo binary's totp command on the same database as the
// service. The output is trimmed because a trailing line break would become part of the code. If
// the process cannot start or prints nothing, the result is an empty string and the sign-in that
// uses it has to report the failure.
QString TestShellDemo::_code(const QString& email) {
    QProcess totp;
    totp.start(QStringLiteral(ORLAVI_DEMO_BINARY), {u"totp"_s, email, u"--db"_s, demo_->databasePath()});
    totp.waitForFinished(20000);
    return QString::fromUtf8(totp.readAllStandardOutput()).trimmed();
}

void TestShellDemo::account_data() {
    // The values of each row below are streamed in the order of these columns, and account()
    // fetches them by these names, so a change here has to be made in all three places.
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("console");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("tiles");

    const QString overview = u"Overview"_s, account = u"Account"_s;
    // These two keys lead the sidebar of every account; each row adds only what follows them.
    const QStringList first{u"home"_s, u"notifications"_s};
    QTest::newRow("learner in two schools")
        << u"ada@orlavi.test"_s << u"learner-2025"_s << u"learner"_s << u"LEARNING"_s
        << u"Ada Okafor · Student"_s << QStringList{overview, u"Learning"_s, account}
        << first + QStringList{u"assignments"_s, u"exams"_s, u"live"_s, u"calendar"_s, u"account"_s};
    // Compared with the learner, the parent gains the Family group with its children tile and has
    // no assignments, exams or live tiles, while the kind of home stays the same.
    QTest::newRow("parent") << u"ngozi@orlavi.test"_s << u"parent-2025"_s << u"learner"_s << u"PARENT"_s
                            << u"Ngozi Bello · Parent"_s
                            << QStringList{overview, u"Learning"_s, u"Family"_s, account}
                            << first + QStringList{u"calendar"_s, u"children"_s, u"account"_s};
    // The empty chip value means that the chip's text is not checked for this row; the other
    // columns still are.
    QTest::newRow("older child with her own login")
        << u"kemi@orlavi.test"_s << u"kemi-learns-2025"_s << u"learner"_s << u"LEARNING"_s << QString()
        << QStringList{overview, u"Learning"_s, account}
        << first + QStringList{u"assignments"_s, u"exams"_s, u"live"_s, u"calendar"_s, u"account"_s};
    QTest::newRow("teacher") << u"daniel@orlavi.test"_s << u"teacher-2025"_s << u"teaching"_s << u"TEACHER"_s
                             << QString() << QStringList{overview, u"Learning"_s, account}
                             << first + QStringList{u"calendar"_s, u"account"_s};
    QTest::newRow("second teacher") << u"halima@orlavi.test"_s << u"teacher-2025"_s << u"teaching"_s
                                    << u"TEACHER"_s << QString()
                                    << QStringList{overview, u"Learning"_s, account}
                                    << first + QStringList{u"calendar"_s, u"account"_s};
    QTest::newRow("school admin") << u"funmi@orlavi.test"_s << u"school-admin-2025"_s
                                  << u"school:greenfield-academy"_s << u"SCHOOL CONSOLE"_s << QString()
                                  << QStringList{overview, u"Learning"_s, account}
                                  << first + QStringList{u"calendar"_s, u"account"_s};
    // The first school is the home page, so it has no tile of its own; only the second one appears
    // under Schools, with the key "school:" plus its slug.
    QTest::newRow("proprietor of two schools")
        << u"chidi@orlavi.test"_s << u"two-schools-2025"_s << u"school:riverside-college"_s
        << u"SCHOOL CONSOLE"_s << QString() << QStringList{overview, u"Schools"_s, u"Learning"_s, account}
        << first + QStringList{u"school:harmattan-hills"_s, u"calendar"_s, u"account"_s};
    // The home is still the school's own page, but unlike the school admin's row there is no
    // Learning group and no calendar tile: the whole sidebar is home, notifications and account.
    QTest::newRow("owner of a pending school")
        << u"musa@orlavi.test"_s << u"pending-2025"_s << u"school:sunrise-montessori"_s << u"SCHOOL CONSOLE"_s
        << QString() << QStringList{overview, account} << first + QStringList{u"account"_s};
    QTest::newRow("owner asked for more information")
        << u"bola@orlavi.test"_s << u"info-needed-2025"_s << u"school:palmgrove-academy"_s
        << u"SCHOOL CONSOLE"_s << QString() << QStringList{overview, account}
        << first + QStringList{u"account"_s};
    // Her own approved practice makes the teaching page her home.
    QTest::newRow("independent educator")
        << u"grace@orlavi.test"_s << u"educator-2025"_s << u"teaching"_s << u"TEACHER"_s << QString()
        << QStringList{overview, account} << first + QStringList{u"account"_s};
    // The row that exercises the code step. It also has all four admin tiles, where the support
    // admin below shares the home kind "admin" but gets two of them and another console label.
    QTest::newRow("super admin with a two-step code")
        << u"tunde@orlavi.test"_s << u"super-admin-2025"_s << u"admin"_s << u"SUPER ADMIN CONSOLE"_s
        << QString() << QStringList{overview, u"ORLAVI admin"_s, account}
        << first + QStringList{u"admin.institutions"_s, u"admin.professionals"_s, u"admin.users"_s,
                               u"admin.audit"_s, u"account"_s};
    QTest::newRow("support admin") << u"zainab@orlavi.test"_s << u"support-2025"_s << u"admin"_s
                                   << u"ADMIN CONSOLE"_s << QString()
                                   << QStringList{overview, u"ORLAVI admin"_s, account}
                                   << first + QStringList{u"admin.users"_s, u"admin.audit"_s, u"account"_s};
}

void TestShellDemo::account() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, home);
    QFETCH(QString, console);
    QFETCH(QString, chip);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, tiles);

    // Declared before the session and the shell, so it is destroyed after both of them.
    FakePlatform platform;
    Session session(new Api(new QNetworkAccessManager, site_, 20s));
    try {
        TestWait::done(session.signIn(email, password));
        // The session itself says whether a code is needed, so the table has no column for it. The
        // code is fetched only at this point, as it is valid for a short time.
        if (session.needsCode())
            TestWait::done(session.verify(_code(email)));
    } catch (const ApiException& e) {
        // The exception is turned into a failure with the service's message; left uncaught it
        // would not name the reason in the row's result.
        QFAIL(qPrintable(u"sign-in failed: "_s + e.message()));
    }
    // The shell is built from the signed-in user's record, so the row stops here if there is none.
    QVERIFY(session.me());

    Shell shell(&session);
    shell.resize(1280, 820);
    shell.show();
    ShellState* state = shell.state();
    QCOMPARE(state->homeKind(), home);
    // The page key is "home" for everyone; which dashboard that means is told by the home kind
    // checked above.
    QCOMPARE(state->page(), u"home"_s);

    auto* label = shell.findChild<QLabel*>(u"console-label"_s);
    QCOMPARE(label->text(), console);
    if (!chip.isEmpty())
        QCOMPARE(shell.findChild<QPushButton*>(u"account-chip"_s)->text(), chip);

    auto* sidebar = shell.findChild<QWidget*>(u"sidebar"_s);
    QStringList titles;
    for (auto* title : sidebar->findChildren<QLabel*>(u"group-title"_s))
        titles << title->text();
    // Compares the order as well as the content, since both lists keep the order in which the
    // sidebar holds its titles.
    QCOMPARE(titles, groups);
    QStringList keys;
    for (auto* tile : sidebar->findChildren<ShellChrome::NavTile*>())
        keys << tile->item().key;
    QCOMPARE(keys, tiles);
    QVERIFY(shell.findChild<ShellChrome::NavTile*>(u"nav:home"_s)->isSelected());
    QCOMPARE(shell.findChild<ShellChrome::NavTile*>(u"nav:notifications"_s)->item().badge, session.unread());
    // Makes the badge check above mean something: with no unread notifications it would pass as 0
    // equal to 0.
    QVERIFY(session.unread() > 0);

    // Narrow: the same items, icons only.
    shell.resize(900, 660);
    // Lets the pending layout work run before the widths are read. A width of 900 is below the 980
    // at which the sidebar shows its labels.
    QCoreApplication::processEvents();
    QCOMPARE(sidebar->width(), 76);
    QCOMPARE(sidebar->findChildren<ShellChrome::NavTile*>().size(), tiles.size());
}

// Returns null when the service refuses the sign-in. A QFAIL cannot be used here, because its
// plain return does not fit a function with a result, so the message goes out as a warning and the
// caller checks the pointer. No code is ever sent from here, so an account that needs one does not
// belong in dashboards_data.
std::unique_ptr<Session> TestShellDemo::_signIn(const QString& email, const QString& password) {
    auto session = std::make_unique<Session>(new Api(new QNetworkAccessManager, site_, 20s));
    try {
        TestWait::done(session->signIn(email, password));
    } catch (const ApiException& e) {
        qWarning("sign-in failed: %s", qPrintable(e.message()));
        return nullptr;
    }
    return session;
}

// Staff, owners and teachers land on their own dashboard, loaded from the demo.
void TestShellDemo::dashboards_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("key"); // "" for the home page, else the page chosen after it
    QTest::addColumn<QString>("page");
    // Texts that must all be on the page. The list may not be empty, and its last entry is the one
    // the test waits for, so that entry must be a fixed text and not the greeting, which changes
    // with the time of day.
    QTest::addColumn<QStringList>("shows");
    QTest::newRow("school admin") << u"funmi@orlavi.test"_s << u"school-admin-2025"_s << QString()
                                  << u"school-dashboard-page"_s
                                  << QStringList{u"Good morning, Funmi"_s, u"Manage on the website"_s,
                                                 u"Students"_s, u"CLASSES"_s};
    QTest::newRow("proprietor, first school")
        << u"chidi@orlavi.test"_s << u"two-schools-2025"_s << QString() << u"school-dashboard-page"_s
        << QStringList{u"Riverside College"_s, u"SCHOOL FEES"_s};
    // Same account as the row above, but the key opens the second school, so this row covers one
    // school page taking the place of another.
    QTest::newRow("proprietor, second school")
        << u"chidi@orlavi.test"_s << u"two-schools-2025"_s << u"school:harmattan-hills"_s
        << u"school-dashboard-page"_s << QStringList{u"Harmattan Hills School"_s, u"Primary 3 Green"_s};
    QTest::newRow("owner of a pending school")
        << u"musa@orlavi.test"_s << u"pending-2025"_s << QString() << u"school-dashboard-page"_s
        << QStringList{u"Sunrise Montessori"_s, u"Your application is waiting for review."_s};
    QTest::newRow("owner asked for more information")
        << u"bola@orlavi.test"_s << u"info-needed-2025"_s << QString() << u"school-dashboard-page"_s
        << QStringList{u"Palmgrove Academy"_s, u"Your application needs more information."_s};
    QTest::newRow("teacher") << u"daniel@orlavi.test"_s << u"teacher-2025"_s << QString()
                             << u"teaching-page"_s
                             << QStringList{u"Your teaching at Greenfield Academy."_s,
                                            u"JSS 2 Gold · Greenfield Academy"_s};
    QTest::newRow("teacher's calendar")
        << u"daniel@orlavi.test"_s << u"teacher-2025"_s << u"calendar"_s << u"calendar-page"_s
        << QStringList{u"School events, terms, live classes, tests and work due."_s};
    QTest::newRow("parent's calendar")
        << u"ngozi@orlavi.test"_s << u"parent-2025"_s << u"calendar"_s << u"calendar-page"_s
        << QStringList{u"School events, terms, live classes, tests and work due."_s};
}

void TestShellDemo::dashboards() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QStringList, shows);

    FakePlatform platform;
    std::unique_ptr<Session> session = _signIn(email, password);
    // Tests the pointer first, as _signIn gives null after a refused sign-in.
    QVERIFY(session && session->me());
    // The shell only borrows the session. Being declared later, it is destroyed first and never
    // outlives it.
    Shell shell(session.get());
    shell.resize(1280, 820);
    shell.show();
    // Without a key the shell stays on the home page it opened with.
    if (!key.isEmpty())
        shell.state()->go(key);
    // The page is found afresh on every try: choosing another school replaces it.
    auto readyPage = [&shell, &page]() -> QWidget* {
        // Gives null until the named page exists, holds a Loader and that loader is ready. The
        // pointer is good only until events run again, so callers ask anew instead of keeping it.
        auto* shown = shell.findChild<QWidget*>(page);
        auto* loader = shown ? shown->findChild<Loader*>() : nullptr;
        return loader && loader->state() == Loader::State::ready ? shown : nullptr;
    };
    const QString last = shows.last();
    // The null check has to come first, since visibleText would otherwise be handed a missing
    // page. Waiting for a text as well as for the ready state covers content that appears a little
    // after the loader is done.
    QTRY_VERIFY_WITH_TIMEOUT(readyPage() && visibleText(readyPage()).contains(last), 20000);
    QVERIFY(!shell.findChild<QWidget*>(u"page-unavailable"_s));
    const QString text = visibleText(readyPage());
    for (const QString& expected : shows) {
        // Only the part after the time of day is compared: "Good morning, Funmi" is looked up as
        // ", Funmi". The name is fixed here, so a greeting in another account's row would need its
        // own name.
        if (expected.startsWith(u"Good "_s)) // the greeting follows the clock
            QVERIFY2(text.contains(u", Funmi"_s), qPrintable(text));
        else
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    }
}

ORLAVI_TEST_MAIN(TestShellDemo)
#include "test_shell_demo.moc"
