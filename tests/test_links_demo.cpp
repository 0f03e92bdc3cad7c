// End to end against orlavi-demo: every kind of orlavi:// link opens its page,
// given before anyone is signed in (it waits for the sign-in) and given to a
// window already signed in; a page the account does not have is not opened; a
// link that arrives during a test asks first, as leaving the test does; "Copy
// link" gives back the address of the page on show.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "learning/take_exam.h"
#include "platform/app_link.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Opens links in an app window and checks what the shell, its page stack and the notices then
// show. One demo service and one platform fake serve the whole class, and initTestCase() reads
// from the service the records that the links point at. The data functions build their addresses
// from the ids of those records, so they rely on it having run. Most tests go through _openLink(),
// which signs in before or after the link is given, each with a session and app of its own. What a
// test changes on the service stays for the tests after it.
constexpr int longWait = 20000;

struct Account {
    QString email;
    QString password;
};

const Account ada{u"ada@orlavi.test"_s, u"learner-2025"_s};
const Account ngozi{u"ngozi@orlavi.test"_s, u"parent-2025"_s};
// The one account here for which _signIn() fetches a code.
const Account tunde{u"tunde@orlavi.test"_s, u"super-admin-2025"_s};
const Account chidi{u"chidi@orlavi.test"_s, u"two-schools-2025"_s};

// The list answered for `path`; a failure is logged and gives an empty list,
// which the caller's check then reports.
QCoro::Task<QList<Record>> _list(Api& api, QString path) {
    // The path is taken by value because the coroutine is suspended during the request and must
    // not refer to a caller's temporary. The Api is a reference and has to live until the task is
    // done; callers wait for the result in the same statement.
    try {
        const JsonRef data = co_await api.get(path);
        co_return asList(data);
    } catch (const ApiException& e) {
        qWarning("GET %s failed: %s", qPrintable(path), qPrintable(e.message()));
    }
    co_return QList<Record>();
}

// Same handling as _list(), for an answer that is a single object; a failure gives an empty
// record.
QCoro::Task<Record> _record(Api& api, QString path) {
    try {
        const JsonRef data = co_await api.get(path);
        co_return asMap(data);
    } catch (const ApiException& e) {
        qWarning("GET %s failed: %s", qPrintable(path), qPrintable(e.message()));
    }
    co_return Record();
}

QCoro::Task<bool> _signInTask(Session* session, QString email, QString password, QString code) {
    try {
        co_await session->signIn(email, password);
        // The session decides whether the code is used, so an account without the second step can
        // pass an empty one.
        if (session->needsCode())
            co_await session->verify(code);
    } catch (const ApiException& e) {
        qWarning("sign-in failed: %s", qPrintable(e.message()));
        co_return false;
    }
    // Success is judged by whether an account is loaded, not only by the calls having returned
    // without an exception.
    co_return session->me() != nullptr;
}

// The page of class `className` on show in the page area, or null.
QWidget* _shown(PageStack* area, const QByteArray& className) {
    // Allows null, so a caller can pass a page area it has not checked.
    if (!area)
        return nullptr;
    for (QWidget* page : area->findChildren<QWidget*>())
        if (page->metaObject()->className() == className && page->isVisible())
            return page;
    return nullptr;
}

} // namespace

class TestLinksDemo : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoService> demo_;
    std::unique_ptr<FakePlatform> platform_;
    QString site_;

    // What the links point at, read from the demo service at the start.
    Record assignment_, exam_, runningExam_, child_, invoice_, application_, account_;

    // Reads the code from the database of the running service, so it belongs to the account being
    // signed in. An empty answer makes the sign-in fail.
    QString _code(const QString& email) {
        QProcess totp;
        totp.start(QStringLiteral(ORLAVI_DEMO_BINARY), {u"totp"_s, email, u"--db"_s, demo_->databasePath()});
        totp.waitForFinished(20000);
        return QString::fromUtf8(totp.readAllStandardOutput()).trimmed();
    }

    std::unique_ptr<Session> _session() {
        // A new session for each call, so tests do not share a signed-in state through it. What an
        // earlier one stored on the platform is cleared in _openLink().
        return std::make_unique<Session>(new Api(new QNetworkAccessManager, site_, 20s));
    }

    bool _signIn(Session& session, const Account& who) {
        // Fetched before the sign-in starts, because the task takes the code as a ready value.
        const QString code = who.email == tunde.email ? _code(who.email) : QString();
        return TestWait::result(_signInTask(&session, who.email, who.password, code));
    }

    // Signs the session in first, or (cold) shows the window signed out, gives
    // it the link and signs in then. The app is shown and has its shell.
    std::unique_ptr<OrlaviApp> _openLink(Session& session, const Account& who, const QString& address,
                                         bool cold) {
        // The result is null if any step goes wrong, and the callers check only for that; the
        // message tells a bad address from the other failures.
        const std::optional<AppLink> link = AppLink::parse(address);
        if (!link) {
            qWarning("not a link: %s", qPrintable(address));
            return nullptr;
        }
        // Nothing stored from an earlier sign-in: the start settles on the sign-in page.
        platform_->store().values.clear();
        // Waited for to the end, so the session has settled before the sign-in or the app makes
        // use of it.
        TestWait::done(session.restore());
        if (!cold && !_signIn(session, who))
            return nullptr;
        auto app = std::make_unique<OrlaviApp>(&session);
        app->resize(1280, 820);
        app->show();
        // In the signed-in case the app was built on a session that already has its account, so
        // the link can be followed at once.
        app->open(*link);
        if (cold) {
            // Nobody is signed in: it waits, and nothing opens.
            if (app->view() == OrlaviApp::View::signedIn || !app->waitingLink())
                return nullptr;
            // The app is already on show, so it has to notice the sign-in by itself and then
            // follow the link it held.
            if (!_signIn(session, who))
                return nullptr;
        }
        return app;
    }

    // Null also when the app is showing something other than the shell, such as the sign-in page.
    static Shell* _shell(OrlaviApp* app) { return app ? qobject_cast<Shell*>(app->current()) : nullptr; }

private slots:
    void initTestCase() {
        // Keeps notices up for a minute, so a check that comes after a slow load still finds them,
        // and a check that one is absent means something.
        setNoticeDuration(60'000);
        platform_ = std::make_unique<FakePlatform>();
        demo_ = std::make_unique<DemoService>();
        site_ = demo_->site();
        QVERIFY2(!site_.isEmpty(), "the demo service did not start");

        auto learner = _session();
        QVERIFY(_signIn(*learner, ada));
        const QList<Record> work =
            TestWait::result(_list(learner->api(), u"/schools/greenfield-academy/assignments"_s));
        QVERIFY(!work.isEmpty());
        assignment_ = work.front();
        // Picks two exams by title: one whose page is opened by a link, and one with an attempt
        // already running for the test that interrupts it.
        for (const Record& exam :
             TestWait::result(_list(learner->api(), u"/schools/greenfield-academy/exams"_s))) {
            if (exam.s("title") == u"English comprehension"_s)
                exam_ = exam;
            if (exam.s("title") == u"Algebra practice"_s)
                runningExam_ = exam;
        }
        // A title that was not found leaves its record empty, without a usable id, and is reported
        // here rather than as a broken link later.
        QVERIFY(exam_.i("id") > 0 && runningExam_.i("id") > 0);

        auto parent = _session();
        QVERIFY(_signIn(*parent, ngozi));
        const QList<Record> children = TestWait::result(_list(parent->api(), u"/children"_s));
        QVERIFY(!children.isEmpty());
        child_ = children.front();
        // The list of children is not enough: the invoice comes from the fees in the child's own
        // record.
        const Record page =
            TestWait::result(_record(parent->api(), u"/children/"_s + QString::number(child_.i("id"))));
        const QList<Record> fees = page.list("fees");
        QVERIFY(!fees.isEmpty());
        invoice_ = fees.front();

        auto admin = _session();
        QVERIFY(_signIn(*admin, tunde));
        const QList<Record> queue = TestWait::result(_list(admin->api(), u"/admin/institutions"_s));
        QVERIFY(!queue.isEmpty());
        application_ = queue.front();
        const QList<Record> accounts = TestWait::result(_list(admin->api(), u"/admin/users"_s));
        QVERIFY(!accounts.isEmpty());
        account_ = accounts.front();
    }

    void cleanupTestCase() {
        platform_.reset();
        setNoticeDuration(0);
        demo_.reset();
    }

    void eachKindOfLinkOpensItsPage_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("list"); // the root page under it
        QTest::addColumn<QString>("school");
        // How many pages lie on top of the root page: 0 for a page link, 1 for a child, and 2 for
        // an invoice, which lies on the child's page.
        QTest::addColumn<int>("depth");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("cold");

        const QString id = QString::number(assignment_.i("id"));
        const QString examId = QString::number(exam_.i("id"));
        const QString childId = QString::number(child_.i("id"));
        // An empty school or an empty shows means that the test skips that check for the row.
        struct Row {
            const char* name;
            Account who;
            QString address, list, school;
            int depth;
            QByteArray page;
            QString shows;
        };
        // The addresses must be spelled just as the app writes them, because the test also
        // compares them with what "Copy link" gives.
        const QList<Row> rows{
            {"page with school", ada, u"orlavi://open/page/exams?school=riverside-college"_s, u"exams"_s,
             u"riverside-college"_s, 0, "ExamsPage", QString()},
            {"page", ngozi, u"orlavi://open/page/children"_s, u"children"_s, QString(), 0, "ChildrenPage",
             child_.s("name")},
            {"school dashboard", chidi, u"orlavi://open/page/school:harmattan-hills"_s,
             u"school:harmattan-hills"_s, QString(), 0, "SchoolDashboardPage", QString()},
            {"console page", tunde, u"orlavi://open/page/admin.audit"_s, u"admin.audit"_s, QString(), 0,
             "ActivityPage", QString()},
            {"assignment", ada, u"orlavi://open/assignment/greenfield-academy/"_s + id, u"assignments"_s,
             u"greenfield-academy"_s, 1, "AssignmentPage", assignment_.s("title")},
            {"exam", ada, u"orlavi://open/exam/greenfield-academy/"_s + examId, u"exams"_s,
             u"greenfield-academy"_s, 1, "ExamPage", exam_.s("title")},
            {"child", ngozi, u"orlavi://open/child/"_s + childId, u"children"_s, QString(), 1, "ChildPage",
             child_.s("name")},
            {"invoice", ngozi,
             u"orlavi://open/invoice/"_s + childId + u"/"_s + QString::number(invoice_.i("id")),
             u"children"_s, QString(), 2, "InvoicePage", u"Invoice "_s + invoice_.s("number")},
            {"application", tunde,
             u"orlavi://open/application/institutions/"_s + QString::number(application_.i("id")),
             u"admin.institutions"_s, QString(), 1, "ReviewPage", application_.s("name")},
            {"account", tunde, u"orlavi://open/account/"_s + QString::number(account_.i("id")),
             u"admin.users"_s, QString(), 1, "AccountDetailPage", account_.s("name")},
        };
        // Each of the ten rows becomes two cases, such as "exam, before sign-in" and "exam, signed
        // in", which makes twenty.
        for (const Row& row : rows)
            for (const bool cold : {true, false})
                QTest::addRow("%s, %s", row.name, cold ? "before sign-in" : "signed in")
                    << row.who.email << row.address << row.list << row.school << row.depth << row.page
                    << row.shows << cold;
    }

    void eachKindOfLinkOpensItsPage() {
        QFETCH(QString, email);
        QFETCH(QString, address);
        QFETCH(QString, list);
        QFETCH(QString, school);
        QFETCH(int, depth);
        QFETCH(QByteArray, page);
        QFETCH(QString, shows);
        QFETCH(bool, cold);
        // The data carries only the email; the password is looked up here. An address that is none
        // of the first three is taken as tunde's, so a further account needs its own branch.
        const Account who = email == ada.email     ? ada
                            : email == ngozi.email ? ngozi
                            : email == chidi.email ? chidi
                                                   : tunde;

        auto session = _session();
        std::unique_ptr<OrlaviApp> app = _openLink(*session, who, address, cold);
        QVERIFY(app);
        Shell* shell = _shell(app.get());
        QVERIFY(shell);
        QTRY_COMPARE_WITH_TIMEOUT(shell->state()->page(), list, longWait);
        // Once followed, the link must no longer be held, or it could open again later.
        QVERIFY(!app->waitingLink());
        if (!school.isEmpty())
            QCOMPARE(shell->state()->plan().slug.value_or(QString()), school);
        PageStack* area = shell->state()->pageArea();
        QVERIFY(area);
        QCOMPARE(area->depth(), depth);
        QWidget* shown = nullptr;
        // The assignment is part of the condition, so each try looks again and shown ends up as
        // the page that was found.
        QTRY_VERIFY_WITH_TIMEOUT((shown = _shown(area, page)), longWait);
        // The text arrives after the page itself, so it is polled; on failure the message lists
        // what the page did show.
        if (!shows.isEmpty())
            QTRY_VERIFY2_WITH_TIMEOUT(showsText(shown, shows), qPrintable(visibleText(shown)), longWait);
        // Notices last long enough here that one raised earlier, while the link was being
        // followed, would still be found.
        QVERIFY(!noticeTexts(app.get()).contains(u"This page is not available."_s));

        // "Copy link" on it gives the same address back.
        QGuiApplication::clipboard()->clear();
        auto* copy = shell->findChild<QToolButton*>(u"copy-link"_s);
        QVERIFY(copy && copy->isVisible());
        copy->click();
        // The whole address is compared, school and ids included, so a link copied from a page
        // leads back to that page.
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
        QVERIFY(noticeTexts(app.get()).contains(u"Link copied."_s));
    }

    void aPageTheAccountDoesNotHaveIsNotOpened_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("address");
        QTest::newRow("learner, console page") << ada.email << u"orlavi://open/page/admin.users"_s;
        QTest::newRow("learner, application")
            << ada.email
            << u"orlavi://open/application/institutions/"_s + QString::number(application_.i("id"));
        QTest::newRow("learner, account") << ada.email << u"orlavi://open/account/1"_s;
        QTest::newRow("learner, child")
            << ada.email << u"orlavi://open/child/"_s + QString::number(child_.i("id"));
        // The id is a real one, but from greenfield-academy; only the school in the address is
        // wrong for her.
        QTest::newRow("learner, work of a school she is not in")
            << ada.email
            << u"orlavi://open/assignment/harmattan-hills/"_s + QString::number(assignment_.i("id"));
        QTest::newRow("parent, exams") << ngozi.email << u"orlavi://open/page/exams"_s;
        QTest::newRow("parent, a school's dashboard")
            << ngozi.email << u"orlavi://open/page/school:greenfield-academy"_s;
    }

    void aPageTheAccountDoesNotHaveIsNotOpened() {
        QFETCH(QString, email);
        QFETCH(QString, address);
        // The rows use just these two accounts, so whatever is not ada is ngozi.
        const Account who = email == ada.email ? ada : ngozi;
        auto session = _session();
        // Given to a signed-in window only, as the refusal depends on what the account has and
        // that is known by then.
        std::unique_ptr<OrlaviApp> app = _openLink(*session, who, address, false);
        QVERIFY(app);
        Shell* shell = _shell(app.get());
        QVERIFY(shell);
        QTRY_VERIFY_WITH_TIMEOUT(noticeTexts(app.get()).contains(u"This page is not available."_s), longWait);
        // Where the sidebar would have gone: the page it offers, or home; nothing on top.
        PageStack* area = shell->state()->pageArea();
        QVERIFY(area);
        // No page may have been put on top, not even an empty one for the refused record.
        QCOMPARE(area->depth(), 0);
        const QString page = shell->state()->page();
        QVERIFY2(page == u"home"_s || page == u"assignments"_s, qPrintable(page));
    }

    void aRecordTheServiceRefusesShowsThePagesOwnError() {
        auto session = _session();
        // Here the account does have the kind of page, so the page opens and only the request for
        // its record fails. That is why a retry button on the page is expected and not a notice.
        std::unique_ptr<OrlaviApp> app =
            _openLink(*session, ada, u"orlavi://open/assignment/greenfield-academy/987654"_s, false);
        QVERIFY(app);
        PageStack* area = _shell(app.get())->state()->pageArea();
        QWidget* shown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shown = _shown(area, "AssignmentPage")), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(shown->findChild<QPushButton*>(u"retry"_s) &&
                                     shown->findChild<QPushButton*>(u"retry"_s)->isVisible(),
                                 longWait);
    }

    void aLinkDuringATestAsksFirst() {
        auto session = _session();
        const QString examLink =
            u"orlavi://open/exam/greenfield-academy/"_s + QString::number(runningExam_.i("id"));
        std::unique_ptr<OrlaviApp> app = _openLink(*session, ada, examLink, false);
        QVERIFY(app);
        Shell* shell = _shell(app.get());
        PageStack* area = shell->state()->pageArea();
        QWidget* examPage = nullptr;
        // Waits for the button as well as the page, since the page can be on show before its
        // content has arrived.
        QTRY_VERIFY_WITH_TIMEOUT((examPage = _shown(area, "ExamPage")) &&
                                     examPage->findChild<QPushButton*>(u"start-exam"_s),
                                 longWait);
        // "Carry on" with the attempt already running: no question before it opens.
        examPage->findChild<QPushButton*>(u"start-exam"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<QWidget*>(u"exam-questions"_s), longWait);
        // The exam's page is the first above the list and the running test the second.
        QCOMPARE(area->depth(), 2);

        const std::optional<AppLink> work = AppLink::parse(u"orlavi://open/page/assignments"_s);
        app->open(*work);
        Dialog* ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ask = Dialog::current(app.get())), longWait);
        QVERIFY(showsText(ask, u"Leave the test?"_s));
        // Declining must drop the link as well as close the question.
        ask->findChild<QPushButton*>(u"cancel"_s)->click();
        QTRY_VERIFY(!Dialog::current(app.get()));
        // Gives a page change that should not happen the time to happen, so that the checks after
        // it mean something.
        QTest::qWait(100);
        // Still in the test.
        QCOMPARE(shell->state()->page(), u"exams"_s);
        QVERIFY(_shown(area, "TakeExamPage"));

        // The same link once more: having declined it before must not keep the question from being
        // asked again.
        app->open(*work);
        QTRY_VERIFY_WITH_TIMEOUT((ask = Dialog::current(app.get())), longWait);
        // A second link while it asks: one question, and the latest link opens.
        const std::optional<AppLink> calendar = AppLink::parse(u"orlavi://open/page/calendar"_s);
        app->open(*calendar);
        // Time for a second dialog to appear, if the new link were to open one of its own.
        QTest::qWait(100);
        QCOMPARE(app->findChildren<Dialog*>().size(), 1);
        // Fetched again because the second link may have replaced the dialog found before.
        ask = Dialog::current(app.get());
        // Agreeing must lead to the calendar and not to the assignments, though the question was
        // first raised for those.
        ask->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(shell->state()->page(), u"calendar"_s, longWait);
        // The test's page may be destroyed or only hidden; either counts as having left it.
        QVERIFY(!app->findChild<TakeExamPage*>() || !app->findChild<TakeExamPage*>()->isVisible());
    }

    void aLinkThatDoesNotReadSaysSoAndNamesNothing() {
        auto session = _session();
        // Declared after the session it points to, so it is destroyed first.
        OrlaviApp app(session.get());
        app.resize(1280, 820);
        app.show();
        // Called directly, with no address at all, so the notice cannot quote one. Nobody is
        // signed in here, and nothing may be left waiting for a sign-in.
        app.refuseLink();
        QTRY_VERIFY(noticeTexts(&app).contains(u"That link could not be opened."_s));
        QVERIFY(!app.waitingLink());
    }
};

ORLAVI_TEST_MAIN(TestLinksDemo)
#include "test_links_demo.moc"
