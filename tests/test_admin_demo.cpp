// End to end against orlavi-demo: the super admin (with the two-step code)
// approves a pending school and asks another for more information, suspends an
// account (whose next request is then refused) and reactivates it, and finds each
// action in the activity log; the support admin cannot decide or suspend.

#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "console/admin_overview.h"
#include "console/admin_review.h"

#include "api/api.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// In milliseconds, the limit for the polling waits below. Each wait ends as soon as its condition
// holds, so a high limit costs time only when something fails.
constexpr int longWait = 20000;

// Reads titles from the model, not from the screen, so rows scrolled out of sight count too. The
// result keeps row order, which the activity log check depends on.
QStringList _labels(RowList* list) {
    QStringList labels;
    for (int n = 0; n < list->model()->rowCount(); ++n)
        labels << list->model()->index(n, 0).data(RowRole::title).toString();
    return labels;
}
} // namespace

class TestAdminDemo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DemoService> demo_;
    QString site_;
    std::unique_ptr<FakePlatform> platform_;

    // Runs the demo program as "totp <email> --db <path>" on the database of the service under
    // test, so the code belongs to that service's copy of the account. The output is trimmed
    // because a line end would become part of the code.
    QString _code(const QString& email) {
        QProcess totp;
        totp.start(QStringLiteral(ORLAVI_DEMO_BINARY), {u"totp"_s, email, u"--db"_s, demo_->databasePath()});
        totp.waitForFinished(20000);
        return QString::fromUtf8(totp.readAllStandardOutput()).trimmed();
    }

    // The password goes first, and needsCode() is asked once that step has finished; accounts
    // without a second step skip verify(). An ApiException can leave this function, which is why
    // superAdminRunsTheConsole wraps the call.
    std::unique_ptr<Session> _signIn(const QString& email, const QString& password) {
        auto session = std::make_unique<Session>(new Api(new QNetworkAccessManager, site_, 20s));
        TestWait::done(session->signIn(email, password));
        if (session->needsCode())
            TestWait::done(session->verify(_code(email)));
        return session;
    }

    // Types into the page's search field and waits for the list to show `title` first.
    static bool _search(AdminListPage* page, const QString& text, const QString& title) {
        page->search()->setText(text);
        // value(0) gives an empty string while the list has no rows, so polling during a load is
        // harmless. The function returns false at the time limit, and callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return _labels(page->list()).value(0) == title; }, longWait);
    }

    // The lambda both tests and stores the pointer. The wait's own result is dropped because a
    // null return already tells the caller that no dialog came.
    static Dialog* _dialog(QWidget* window) {
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window)) != nullptr; }, longWait);
        return dialog;
    }

    // QVERIFY and the QTRY macros return from this helper alone, not from the test that called it.
    // Callers must therefore check currentTestFailed() before going on.
    void _decide(Shell& shell, const QString& name, const QString& word, const QString& reason) {
        shell.state()->go(u"admin.institutions"_s);
        ReviewListPage* list = nullptr;
        // The page object can exist before its first answer does, so the wait asks for both.
        // Searching earlier would race with the opening load.
        QTRY_VERIFY_WITH_TIMEOUT((list = shell.findChild<ReviewListPage*>()) && list->result(), longWait);
        QVERIFY(_search(list, name, name));
        emit list->list()->rowActivated(0);
        ReviewPage* review = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((review = shell.findChild<ReviewPage*>()) &&
                                     review->loader()->state() == Loader::State::ready,
                                 longWait);
        // The word is the service's own decision word and also ends the button's object name:
        // "request_info" finds "decide-request_info".
        auto* button = review->findChild<QPushButton*>(u"decide-"_s + word);
        QVERIFY(button);
        button->click();
        Dialog* dialog = _dialog(&shell);
        QVERIFY(dialog);
        dialog->findChild<QPlainTextEdit*>(u"reason"_s)->setPlainText(reason);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            noticeTexts(&shell).contains(u"Decision saved. "_s + name + u" has been told."_s), longWait);
        // Leaves the finished review page, so that the next call's findChild looks for a fresh
        // ReviewPage and not this one.
        shell.state()->pageArea()->popToRoot();
    }

private slots:
    void initTestCase() {
        // Notices must outlast the polling that reads them. With a short life, "Decision saved"
        // could be gone before noticeTexts() looks.
        setNoticeDuration(60'000);
        platform_ = std::make_unique<FakePlatform>();
        demo_ = std::make_unique<DemoService>();
        site_ = demo_->site();
        QVERIFY2(!site_.isEmpty(), "the demo service did not start");
    }

    void cleanupTestCase() {
        platform_.reset();
        setNoticeDuration(0);
        demo_.reset();
    }

    void superAdminRunsTheConsole() {
        std::unique_ptr<Session> tunde;
        try {
            tunde = _signIn(u"tunde@orlavi.test"_s, u"super-admin-2025"_s);
        } catch (const ApiException& e) {
            QFAIL(qPrintable(u"sign-in failed: "_s + e.message()));
        }
        // Kemi signs in before she is suspended, so the later refusal is of a session that was
        // already open and not of a new sign-in.
        std::unique_ptr<Session> kemi = _signIn(u"kemi@orlavi.test"_s, u"kemi-learns-2025"_s);
        Shell shell(tunde.get());
        shell.resize(1280, 820);
        shell.show();

        _decide(shell, u"Sunrise Montessori"_s, u"approve"_s, QString());
        if (QTest::currentTestFailed())
            return;
        _decide(shell, u"Unity Model School"_s, u"request_info"_s, u"Please send the CAC certificate."_s);
        if (QTest::currentTestFailed())
            return;

        // Suspend Kemi: her next request is refused.
        shell.state()->go(u"admin.users"_s);
        AccountsPage* accounts = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((accounts = shell.findChild<AccountsPage*>()) && accounts->result(),
                                 longWait);
        QVERIFY(_search(accounts, u"kemi@orlavi"_s, u"Kemi Bello"_s));
        emit accounts->list()->rowActivated(0);
        AccountDetailPage* account = nullptr;
        // Waiting for the suspend button, not just the page, shows that the account has loaded and
        // that this admin may act on it.
        QTRY_VERIFY_WITH_TIMEOUT((account = shell.findChild<AccountDetailPage*>()) &&
                                     account->findChild<QPushButton*>(u"suspend"_s),
                                 longWait);
        account->findChild<QPushButton*>(u"suspend"_s)->click();
        Dialog* dialog = _dialog(&shell);
        QVERIFY(dialog);
        dialog->findChild<QPlainTextEdit*>(u"reason"_s)->setPlainText(u"Shared answers in a test."_s);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        // The reactivate button takes the place of suspend once the new status is on the page, so
        // its arrival marks the end of the action.
        QTRY_VERIFY_WITH_TIMEOUT(account->findChild<QPushButton*>(u"reactivate"_s), longWait);
        QVERIFY(showsText(account, u"Suspended: Shared answers in a test."_s));
        const std::optional<ApiException> refused = TestWait::failure(kemi->api().get(u"/me"_s));
        QVERIFY(refused);
        QCOMPARE(refused->status(), 401);

        account->findChild<QPushButton*>(u"reactivate"_s)->click();
        dialog = _dialog(&shell);
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(account->findChild<QPushButton*>(u"suspend"_s), longWait);
        QVERIFY(noticeTexts(&shell).contains(u"Account reactivated."_s));
        shell.state()->pageArea()->popToRoot();

        // Every action is in the activity log.
        shell.state()->go(u"admin.audit"_s);
        ActivityPage* log = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((log = shell.findChild<ActivityPage*>()) && log->result(), longWait);
        // The log is searched for the actor. Waiting for the latest action on top makes sure the
        // filtered answer has arrived before the rows are read.
        QVERIFY(_search(log, u"Tunde"_s, u"Reactivated Kemi Bello"_s));
        const QStringList labels = _labels(log->list());
        // Newest first, so the order is the reverse of the steps above. Only the top four rows are
        // compared, which leaves room for older entries by the same person.
        QCOMPARE(labels.mid(0, 4), (QStringList{u"Reactivated Kemi Bello"_s, u"Suspended Kemi Bello"_s,
                                                u"Asked for more information from Unity Model School"_s,
                                                u"Approved Sunrise Montessori"_s}));
    }

    void supportAdminCannotDecide() {
        std::unique_ptr<Session> zainab = _signIn(u"zainab@orlavi.test"_s, u"support-2025"_s);
        Shell shell(zainab.get());
        shell.resize(1280, 820);
        shell.show();
        shell.state()->go(u"admin.institutions"_s);
        // Not offered to her: the overview shows instead.
        QTRY_COMPARE_WITH_TIMEOUT(shell.state()->page(), u"home"_s, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(shell.findChild<AdminOverviewPage*>(), longWait);
        QVERIFY(!shell.findChild<ReviewListPage*>());

        shell.state()->go(u"admin.users"_s);
        AccountsPage* accounts = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((accounts = shell.findChild<AccountsPage*>()) && accounts->result(),
                                 longWait);
        QVERIFY(_search(accounts, u"segun@orlavi"_s, u"Segun Lawal"_s));
        emit accounts->list()->rowActivated(0);
        AccountDetailPage* account = nullptr;
        // This waits for the loader and not for a button, since the point of the test is that no
        // action button appears.
        QTRY_VERIFY_WITH_TIMEOUT((account = shell.findChild<AccountDetailPage*>()) &&
                                     account->loader()->state() == Loader::State::ready,
                                 longWait);
        // The account must be suspended already: that is the state in which the super admin is
        // offered reactivate, so the missing button below is down to the role.
        QVERIFY(showsText(account, u"Suspended"_s));
        QVERIFY(!account->findChild<QPushButton*>(u"suspend"_s));
        QVERIFY(!account->findChild<QPushButton*>(u"reactivate"_s));
    }
};

ORLAVI_TEST_MAIN(TestAdminDemo)
#include "test_admin_demo.moc"
