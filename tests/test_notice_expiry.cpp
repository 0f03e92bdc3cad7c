// A notice of a page that failed with a 401 goes with the page: the sign-in page
// replaces it, or the parent's home when a child's profile was open, without it.

#include "app/orlavi_app.h"
#include "learning/notifications.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace expiry {

QByteArray alerts() {
    return R"({"data": [{"id": 1, "title": "New work", "body": "", "created_at": "2025-03-04T10:00:00",
        "read": false, "link": ""}], "meta": {}})";
}

} // namespace expiry

// Runs the whole app in the fixture's window, opens the notifications page and lets its "mark all
// read" request fail with a 401. The notice must appear first and then go, once with the sign-in
// page taking over and once with the parent's home.
class TestNoticeAfterExpiry : public QObject, PageFixture {
    Q_OBJECT

    OrlaviApp* gate_ = nullptr;

    // Call this after the stored tokens and the server's answers are in place, since restore()
    // starts from them. It is not awaited; the signed-in view shows that it is through.
    void _start() {
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        gate_ = new OrlaviApp(session_, window_);
        layout->addWidget(gate_);
        window_->show();
        session_->restore();
        QTRY_COMPARE(gate_->view(), OrlaviApp::View::signedIn);
    }

private slots:
    void init() { setUp({.stack = false}); }
    void cleanup() { tearDown(); }

    void noNoticeOfAFailedPageAfterA401_data() {
        QTest::addColumn<bool>("childProfile");
        QTest::newRow("signed out: the sign-in page") << false;
        QTest::newRow("a child's profile: the parent's home") << true;
    }

    void noNoticeOfAFailedPageAfterA401() {
        QFETCH(bool, childProfile);
        platform_->store().values[u"token"_s] = u"t1"_s;
        if (childProfile) {
            platform_->store().values[u"parent_token"_s] = u"parent"_s;
            // The first read of /me gets the child, id 21, and later ones get the parent, id 5.
            // That change of id is how the test sees the profile switch.
            server_->once("GET", "/api/v1/me", 200,
                          R"({"data": {"id": 21, "name": "Tom Smith", "guardian_name": "Jane Smith",
                              "roles": ["learner"], "acting_child_profile": true}})");
            server_->on("GET", "/api/v1/me", 200,
                        R"({"data": {"id": 5, "name": "Jane Smith", "roles": ["guardian"],
                            "personal_permissions": ["guardian.children"]}})");
        } else {
            server_->on("GET", "/api/v1/me", 200,
                        R"({"data": {"id": 7, "name": "Ada Obi", "roles": ["learner"]}})");
        }
        server_->on("GET", "/api/v1/home", 200, R"({"data": {}})");
        server_->on("GET", "/api/v1/children", 200, R"({"data": []})");
        server_->on("GET", "/api/v1/notifications", 200, expiry::alerts());
        server_->on("POST", "/api/v1/notifications/read", 401,
                    errorAnswer("unauthenticated", "Your sign-in has ended."));
        _start();
        auto* shell = gate_->findChild<Shell*>();
        QVERIFY(shell);
        const QString firstUser = shell->state()->me().id;
        shell->state()->go(u"notifications"_s);
        QTRY_VERIFY(shell->findChild<NotificationsPage*>() &&
                    !shell->findChild<NotificationsPage*>()->isLoading());
        // Guarded, because the click can end with the page and its button deleted.
        QPointer<QPushButton> markAll = shell->findChild<QPushButton*>(u"mark-all-read"_s);
        QVERIFY(markAll);
        markAll->click();
        // The notice has to be seen before its absence means anything; otherwise the empty lists
        // below could pass without one ever showing.
        QTRY_VERIFY(noticeTexts(window_).contains(u"Your sign-in has ended."_s));

        if (childProfile) {
            // The shell is looked up afresh on each try, as the one found earlier may be gone by
            // then.
            QTRY_VERIFY(gate_->findChild<Shell*>() &&
                        gate_->findChild<Shell*>()->state()->me().id != firstUser);
        } else {
            QTRY_COMPARE(gate_->view(), OrlaviApp::View::signedOut);
            QVERIFY(gate_->current()->findChild<QLineEdit*>(u"email"_s));
        }
        QTRY_COMPARE(noticeTexts(window_), QStringList());
        // Looks again a little later, to catch a notice that comes back after the page was
        // replaced.
        QTest::qWait(100);
        QCOMPARE(noticeTexts(window_), QStringList());
    }
};

ORLAVI_TEST_MAIN(TestNoticeAfterExpiry)
#include "test_notice_expiry.moc"
