/*
 * Runs the app's root widget against a scripted server and checks which view it shows, what that
 * view says and whether its widgets are kept or rebuilt. A test first stores a token, if it needs
 * one, and scripts the answer to GET /api/v1/me; start() then builds the gate and restores the
 * session. Answers arrive through the event loop, so view changes are waited for. A later answer
 * for the same path is scripted just before the retry or refresh that fetches it. Comparing widget
 * pointers tells a kept view from a new one that looks the same.
 */
#include "app/orlavi_app.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/accessible_events.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/error_panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
// Differs from `other` in its id, 7 against 8, which is what makes the gate replace the shell.
const QByteArray learnerMe =
    R"({"data":{"id":7,"name":"Ada Lovelace","roles":["learner"],"institutions":[]}})";
const QByteArray parentAccount = R"({"data":{"id":5,"name":"Jane Smith","roles":["guardian"],
    "personal_permissions":["guardian.children"],"institutions":[]}})";
// Has no "data" wrapper, unlike the records above, because it is handed to Session::adopt as a
// Record and not sent by the server.
const char* childProfile = R"({"id":21,"name":"Tom Smith","guardian_name":"Jane Smith","roles":["learner"],
    "acting_child_profile":true,"institutions":[]})";
const QByteArray other = R"({"data":{"id":8,"name":"Grace Hopper","roles":["learner"],"institutions":[]}})";
} // namespace

// The root gate: one view per session state, swapped only when the state (or the
// signed-in user's id) changes.
class TestGate : public QObject, PageFixture {
    Q_OBJECT

    std::unique_ptr<OrlaviApp> gate;

    // The token and the first answer have to be in place before this is called. The starting view
    // is checked before restore(), so it is what the gate shows before the session has begun to
    // restore.
    void start() {
        gate = std::make_unique<OrlaviApp>(session_);
        gate->resize(1280, 820);
        gate->show();
        QCOMPARE(gate->view(), OrlaviApp::View::starting);
        session_->restore();
    }

private slots:
    void init() { setUp({.now = std::nullopt, .window = {}, .deadline = 2s}); }
    void cleanup() {
        // The gate works on the fixture's session_, so it has to go before tearDown().
        gate.reset();
        tearDown();
    }

    void nothingStoredShowsSignInWithoutCallingTheService() {
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedOut);
        QVERIFY(gate->current()->findChild<QLineEdit*>(u"email"_s));
        // No request at all means that the missing token alone led to the sign-in view.
        QCOMPARE(server_->requests().size(), 0);
    }

    void offlineThenRetryWhenTheServiceIsBack() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", ScriptedServer::Answer::dropped()); // Qt retries a dropped GET once
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::offline);
        // Scripted only once the offline view is up; any earlier, the first attempt could have
        // succeeded.
        server_->on("GET", "/api/v1/me", 200, learnerMe);
        QVERIFY(visibleTexts(gate.get())
                    .contains(u"Could not reach ORLAVI. Check your internet connection and try again."_s));
        auto* retry = gate->current()->findChild<QPushButton*>(u"retry"_s);
        QVERIFY(retry);
        retry->click();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedIn);
    }

    void aRetryThatStaysOfflineShowsTheNoticeInForce() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", ScriptedServer::Answer::dropped());
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::offline);
        auto* panel = qobject_cast<ErrorPanel*>(gate->current());
        QVERIFY(panel);
        QCOMPARE(panel->message(),
                 u"Could not reach ORLAVI. Check your internet connection and try again."_s);

        // This answer has a readable error body, so the gate stays offline but the panel takes its
        // sentence from the body.
        server_->on("GET", "/api/v1/me", 503,
                    R"({"error":{"code":"upkeep","message":"Down for upkeep until 14:00."}})");
        panel->retryButton()->click();
        // The view is offline before and after the retry, so it cannot show when the retry ends.
        // The button can: it is disabled by the click and enabled again when the answer is in. The
        // wait below gets 20 s in place of Qt's default of 5.
        QVERIFY(!panel->retryButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(panel->retryButton()->isEnabled(), 20000);
        QCOMPARE(gate->current(), panel); // still the same panel, with the new sentence
        QCOMPARE(gate->view(), OrlaviApp::View::offline);
        QCOMPARE(panel->message(), u"Down for upkeep until 14:00."_s);
    }

    // The start-up spinner's end is said: the view that replaces it as
    // "Loaded", the offline panel with its words as it appears, and again with
    // its new words after a retry that stays offline.
    void theEndOfStartingIsSaid() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", ScriptedServer::Answer::dropped());
        // Created before start(), so that nothing said during start-up is missed.
        AccessibleEventLog heard;
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::offline);
        // The whole filtered list is compared, so a second announcement, or "Loaded" beside the
        // sentence, would fail.
        QTRY_COMPARE(
            heard.told().filter(u"shown"_s),
            QStringList{
                u"shown notification: Could not reach ORLAVI. Check your internet connection and try again."_s});

        server_->on("GET", "/api/v1/me", 503,
                    R"({"error":{"code":"upkeep","message":"Down for upkeep until 14:00."}})");
        // Forgets the first announcement, so the list below holds only what the retry caused.
        heard.clear();
        auto* panel = qobject_cast<ErrorPanel*>(gate->current());
        panel->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel->retryButton()->isEnabled(), 20000);
        QTRY_COMPARE(heard.told().filter(u"shown"_s),
                     QStringList{u"shown notification: Down for upkeep until 14:00."_s});
    }
    void startingThatEndsSignedOutIsSaid() {
        AccessibleEventLog heard;
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedOut);
        QTRY_COMPARE(heard.told().filter(u"shown"_s), QStringList{u"shown notification: Loaded"_s});
    }

    // An empty message in the error body counts as none. The fallback is the short sentence,
    // without the advice about the internet connection that a dropped request gets.
    void anEmptyNoticeReadsTheDefaultSentence() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", 503, R"({"error":{"code":"upkeep","message":""}})");
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::offline);
        auto* panel = qobject_cast<ErrorPanel*>(gate->current());
        QVERIFY(panel);
        QCOMPARE(panel->message(), u"Could not reach ORLAVI."_s);
    }

    // The 403 with the code "mfa_required" leads to the code view, not to sign-in or the offline
    // panel, so the stored token is not treated as a plain failure.
    void codeAwaited() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on(
            "GET", "/api/v1/me", 403,
            R"({"error":{"code":"mfa_required","message":"Enter the code from your authenticator app."}})");
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::code);
        QVERIFY(gate->current()->findChild<QLineEdit*>(u"code"_s));
    }

    void shellKeptForTheSameUserAndStartedAfreshForAnother() {
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", 200, learnerMe);
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedIn);
        // A QPointer turns null when its widget is deleted, so a new shell that happens to get the
        // old address cannot pass for the old one.
        QPointer<QWidget> shell = gate->current();

        session_->setUnread(4); // a changed record, same id
        QCOMPARE(gate->current(), shell.data());
        session_->refresh();
        // The first request came from restore(), the second from refresh().
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/me").size(), 2);
        QCOMPARE(gate->current(), shell.data());

        server_->on("GET", "/api/v1/me", 200, other);
        session_->refresh();
        QTRY_VERIFY(gate->current() != shell.data());
        QCOMPARE(gate->view(), OrlaviApp::View::signedIn);
    }

    void aReplacedShellStopsReacting() {
        // The parent opens a child's profile from the children page: the child
        // gets a fresh shell, and the parent's shell builds nothing for the child.
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", 200, parentAccount);
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedIn);
        QPointer<Shell> old = qobject_cast<Shell*>(gate->current());
        QVERIFY(old);
        old->state()->go(u"children"_s);
        QCOMPARE(old->state()->page(), u"children"_s);
        QPointer<QWidget> oldRoot = old->state()->pageArea()->root();

        // The old shell is deleted soon after the switch, so its page and root widget are noted
        // while the change is being signalled and compared afterwards.
        QString oldPageAfter;
        QPointer<QWidget> oldRootAfter;
        // Slots run in the order they were connected, so this one runs after those connected to
        // the signal during start().
        const auto watching = connect(session_, &Session::changed, this, [&] {
            if (old) {
                oldPageAfter = old->state()->page();
                oldRootAfter = old->state()->pageArea() ? old->state()->pageArea()->root() : nullptr;
            }
        });
        TestWait::done(session_->adopt(u"child-token"_s, Record(Json::parse(childProfile))));
        // The lambda holds references to locals of this test, so it must not stay connected after
        // the test returns.
        disconnect(watching);
        QVERIFY(gate->current() != old.data());
        QCOMPARE(oldPageAfter, u"children"_s);
        QCOMPARE(oldRootAfter.data(), oldRoot.data());
        // One GET /home for the child, from the child's own shell.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 2);
        QTRY_VERIFY(!old);
        // Lets events still pending after the old shell's deletion run before counting again. The
        // two requests are the parent's and the child's; a third would mean that the old shell had
        // reacted.
        QCoreApplication::processEvents();
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 2);
    }

    void aNotificationThatChangesNothingKeepsWhatIsTyped() {
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedOut);
        auto* email = gate->current()->findChild<QLineEdit*>(u"email"_s);
        QVERIFY(email);
        email->setText(u"ada@example.org"_s);
        // Sends the signal with no change in the session behind it. The same field pointer and
        // text afterwards show that the sign-in view was not rebuilt.
        emit session_->changed();
        QCOMPARE(gate->current()->findChild<QLineEdit*>(u"email"_s), email);
        QCOMPARE(email->text(), u"ada@example.org"_s);
    }

    void offlineWhenTheServiceHasAProblem() {
        // A 503 with an unreadable body: offline, with the service-problem sentence.
        platform_->store().values[u"token"_s] = u"t1"_s;
        server_->on("GET", "/api/v1/me", ScriptedServer::Answer::page(503));
        start();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::offline);
        // A dropped connection, a readable error and an unreadable one all end offline; only the
        // sentence tells them apart.
        QVERIFY(visibleTexts(gate.get())
                    .contains(u"ORLAVI is having a problem right now. Try again in a few minutes."_s));
    }
};

ORLAVI_TEST_MAIN(TestGate)
#include "test_gate.moc"
