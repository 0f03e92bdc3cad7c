/*
 * Takes a Session through start-up, sign-in, child profiles, expired tokens and sign-out, with a
 * scripted HTTP server in place of the service and a fake credential store in place of the
 * system's. init() builds a new set of objects for each test function and data row, so nothing
 * carries over. Tests that need a signed-in user call signInAsParent() first, and
 * openChildProfile() after it if a child is wanted; both clear the signal spy and the request log,
 * so later counts cover the step under test alone. A failed request reports to its caller before
 * the session has dealt with the expiry, so the expiry tests poll for the outcome.
 */
#include "api/api.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedServer::Answer;

// Compared word for word with notice(), so a new wording in the app has to be repeated here.
// Expected when a token expires in use, and not when the user asked to sign out.
const QString signedOutText = u"You have been signed out. Please sign in again."_s;
// Expected when the service gives no answer at all. A 500 that carries its own message shows that
// message instead, as a row of restoreOutcomes checks.
const QString sessionOfflineText = u"Could not reach ORLAVI. Check your internet connection and try again."_s;

// Builds the body of a /me answer: userAnswer(3, "Ada") gives {"data":{"id":3,"name":"Ada"}}.
// `extra` is pasted in as it stands after the name, so it must start with a comma, and neither
// text is escaped.
QByteArray userAnswer(int id, const char* name, const char* extra = "") {
    return QByteArray(R"({"data":{"id":)") + QByteArray::number(id) + R"(,"name":")" + name + '"' + extra +
           "}}";
}

const QByteArray unauthenticated = R"({"error":{"code":"unauthenticated","message":"Sign in again."}})";

} // namespace

// The session's states and flows against a scripted service and a fake credential store.
class TestSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<Session> session;
    // Counts the session's changed signals. Many tests require an exact count, so an extra signal
    // in the session fails them just as a lost one does.
    std::unique_ptr<QSignalSpy> changes;

    // Tests read and fill the fake's `values` directly, behind the session's back. The reference
    // dies with the platform in cleanup().
    FakeCredentialStore& store() { return platform->store(); }
    // Where a token kept in a file would lie: the key "token" gives token.dat in the app support
    // folder.
    QString fallbackFile(const QString& key) {
        return platform->folders().appSupport() + u'/' + key + u".dat"_s;
    }

    // A session signed in as the parent (id 1) with token "parent".
    void signInAsParent() {
        // adopt() takes the token and the user record from the caller, so no answer needs to be
        // scripted before this.
        TestWait::result(session->adopt(
            u"parent"_s,
            asMap(JsonRef(Json::parse(
                R"({"id":1,"name":"Pat Parent","personal_permissions":["guardian.children"]})")))));
        // adopt() itself fires changed; without this the counts in the tests would start at 1.
        changes->clear();
        server->clearRequests();
    }

    // The parent opens child profile 5, whose token is "child".
    void openChildProfile() {
        // Both answers are given with once(), so a test can afterwards script /me for the parent
        // without this child's record getting in the way.
        server->once("POST", "/api/v1/profiles/5/open", 200, R"({"data":{"token":"child"}})");
        // The open answer carries only a token; the child's record comes from /me. It holds
        // guardian.children on purpose, so that childProfileAndSignOut can show that the
        // permission does not make a child profile a parent.
        server->once(
            "GET", "/api/v1/me", 200,
            userAnswer(5, "Kim Kid",
                       R"(,"acting_child_profile":true,"personal_permissions":["guardian.children"])"));
        TestWait::result(session->openChild(5, u"1234"_s));
        changes->clear();
        server->clearRequests();
    }

private slots:
    // Points the standard folders at Qt's test locations, away from the real settings and data of
    // whoever runs the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        platform = std::make_unique<FakePlatform>();
        server = std::make_unique<ScriptedServer>();
        session = std::make_unique<Session>(new Api(new QNetworkAccessManager, server->url(), 5s));
        // Attached once the session exists and before a test acts on it, so the count starts at 0.
        changes = std::make_unique<QSignalSpy>(session.get(), &Session::changed);
    }
    // The reverse of init(): the session goes while the server and the fake platform it works with
    // still exist.
    void cleanup() {
        changes.reset();
        session.reset();
        server.reset();
        platform.reset();
    }

    void firstStartWithoutTokenCallsNobody() {
        QVERIFY(!session->ready());
        TestWait::result(session->restore());
        QVERIFY(session->ready());
        QVERIFY(!session->me());
        QVERIFY(!session->offline());
        // The whole restore is announced once, though ready() changes even when there is no user
        // to show.
        QCOMPARE(changes->count(), 1);
        QVERIFY(server->requests().isEmpty());
    }

    void storedTokenWithServiceDownThenBack() {
        store().values[u"token"_s] = u"t1"_s;
        // No HTTP answer arrives, which tells nothing about the token. That is why the store must
        // still hold "t1" below; deleting it would sign people out whenever their connection
        // fails.
        server->on("GET", "/api/v1/me", Answer::dropped());
        TestWait::result(session->restore());
        QVERIFY(session->ready());
        QVERIFY(session->offline());
        QCOMPARE(session->notice(), sessionOfflineText);
        QCOMPARE(store().values.value(u"token"_s), u"t1"_s);

        // Takes the dropped answer out of the script, so the second restore() meets a service that
        // works. Calling restore() again on the same session is the way back from offline.
        server->clearScript();
        server->on("GET", "/api/v1/me", 200, userAnswer(3, "Ada Learner"));
        TestWait::result(session->restore());
        QVERIFY(!session->offline());
        QVERIFY(!session->notice()); // the earlier sentence does not linger
        QCOMPARE(session->me()->i("id"), 3);
        QCOMPARE(server->last().header("Authorization"), "Bearer t1");
    }

    // One row for each kind of answer to /me at start-up with a stored token. tokenKept is checked
    // twice, against the store and against the token the Api holds, since the two must agree.
    void restoreOutcomes_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("needsCode");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<QString>("notice");
        QTest::newRow("success") << Answer::of(200, userAnswer(3, "Ada")) << true << false << false << true
                                 << QString();
        // The notice stays empty here: a token refused at start-up is dropped silently, unlike one
        // that expires while the user is signed in.
        QTest::newRow("401 forgets the token")
            << Answer::of(401, unauthenticated) << false << false << false << false << QString();
        // This row and the next have the same status, 403. Only the error code mfa_required turns
        // it into a wait for the code, and in both the token survives.
        QTest::newRow("code awaited")
            << Answer::of(403, R"({"error":{"code":"mfa_required","message":"Enter your code."}})") << false
            << true << false << true << QString();
        QTest::newRow("403 keeps the token")
            << Answer::of(403, R"({"error":{"code":"forbidden","message":"No."}})") << false << false << false
            << true << QString();
        // A server error counts as offline, but with the service's own sentence as the notice.
        QTest::newRow("500 shows the service's message")
            << Answer::of(500, R"({"error":{"code":"down","message":"Down for upkeep."}})") << false << false
            << true << true << u"Down for upkeep."_s;
        // Valid JSON with no user in it. The session is then neither signed in nor offline, and
        // keeps the token for another try.
        QTest::newRow("unreadable success")
            << Answer::of(200, "[]") << false << false << false << true << QString();
    }
    void restoreOutcomes() {
        QFETCH(Answer, answer);
        store().values[u"token"_s] = u"t1"_s;
        server->on("GET", "/api/v1/me", answer);
        TestWait::result(session->restore());
        QVERIFY(session->ready());
        QTEST(bool(session->me()), "signedIn");
        QTEST(session->needsCode(), "needsCode");
        QTEST(session->offline(), "offline");
        QTEST(store().values.contains(u"token"_s), "tokenKept");
        // No notice and an empty notice look the same here, which lets the rows use a plain
        // QString().
        QTEST(session->notice().value_or(QString()), "notice");
        QTEST(session->api().token().has_value(), "tokenKept");
    }

    void signInWithCode() {
        // The token comes before the code has been checked. It is stored at once, because verify()
        // has to send it, but me() stays empty until the code is accepted.
        server->on("POST", "/api/v1/auth/login", 200, R"({"data":{"token":"t2","mfa_required":true}})");
        TestWait::result(session->signIn(u"  ada@example.org \n"_s, u" secret "_s));
        QVERIFY(session->needsCode());
        QVERIFY(!session->me());
        QCOMPARE(store().values.value(u"token"_s), u"t2"_s);
        QCOMPARE(changes->count(), 1);
        const Json login = server->last().json();
        QCOMPARE(textOf(login["email"]), u"ada@example.org"_s);
        QCOMPARE(textOf(login["password"]), u" secret "_s);
        QCOMPARE(textOf(login["device_name"]), Api::deviceName());
        // Platform and version are fixed text here, so a new app version means a change to this
        // test.
        QCOMPARE(textOf(login["platform"]), u"macos"_s);
        QCOMPARE(textOf(login["app_version"]), u"2.1.0"_s);
        QVERIFY(!server->last().hasHeader("Authorization"));

        server->on("POST", "/api/v1/auth/verify", 200, R"({"data":{"user":{"id":3,"name":"Ada"}}})");
        // Spaces inside the code are taken out before it is sent: "123 456" becomes "123456".
        TestWait::result(session->verify(u"123 456"_s));
        QCOMPARE(textOf(server->last().json()["code"]), u"123456"_s);
        QCOMPARE(server->last().header("Authorization"), "Bearer t2");
        QVERIFY(!session->needsCode());
        QCOMPARE(session->me()->s("name"), u"Ada"_s);
        // The verify answer holds no token, so the one from the login step must stay in use.
        QCOMPARE(session->api().token(), u"t2"_s);
    }

    void signInWithoutCode() {
        // With a user and no mfa_required in the answer, one step is enough. /me is not scripted,
        // so the record has to come from the login answer itself.
        server->on("POST", "/api/v1/auth/login", 200,
                   R"({"data":{"token":"t3","user":{"id":4,"name":"Bo"}}})");
        TestWait::result(session->signIn(u"bo@example.org"_s, u"pw"_s));
        QVERIFY(!session->needsCode());
        QCOMPARE(session->me()->i("id"), 4);
        QCOMPARE(session->api().token(), u"t3"_s);
    }

    // A wrong password is a 401 without a token: no expiry, no change, the caller gets the error.
    void failedSignInChangesNothing() {
        server->on("POST", "/api/v1/auth/login", 401,
                   R"({"error":{"code":"invalid_credentials","message":"Wrong email or password."}})");
        const auto error = TestWait::failure(session->signIn(u"a@b.c"_s, u"x"_s));
        QVERIFY(error);
        QCOMPARE(error->message(), u"Wrong email or password."_s);
        // Expiry is handled after the caller has its error, so a sign-out wrongly started by this
        // 401 would show up late. Without the pause the checks below could pass too early.
        QTest::qWait(20);
        QCOMPARE(changes->count(), 0);
        QVERIFY(!session->notice());
        QVERIFY(store().values.isEmpty());
    }

    void signOutWhileOffline() {
        signInAsParent();
        // Planted so that the check for an empty store covers both keys, not just the current
        // token.
        store().values[u"parent_token"_s] = u"older"_s;
        // The service never confirms the logout, yet signOut() must succeed and forget the tokens
        // locally.
        server->on("POST", "/api/v1/auth/logout", Answer::dropped());
        TestWait::result(session->signOut());
        QVERIFY(!session->me());
        QVERIFY(!session->api().token());
        QVERIFY(store().values.isEmpty());
        QVERIFY(!session->notice());
        QCOMPARE(changes->count(), 1);
    }

    // The token had already expired: the user asked to leave, so no notice and no parent comes back.
    void signOutWithExpiredTokenInChildProfile() {
        signInAsParent();
        openChildProfile();
        server->on("POST", "/api/v1/auth/logout", 401, unauthenticated);
        // Scripted so that a return to the parent would work if the session tried it. That gives
        // weight to the check below that /me was never asked.
        server->on("GET", "/api/v1/me", 200, userAnswer(1, "Pat Parent"));
        TestWait::result(session->signOut());
        QTest::qWait(50);
        QVERIFY(!session->me());
        QVERIFY(!session->notice());
        QVERIFY(store().values.isEmpty());
        QVERIFY(server->requestsTo("/api/v1/me").isEmpty());
    }

    void childProfileAndSignOut() {
        signInAsParent();
        openChildProfile();
        QVERIFY(session->childProfile());
        QVERIFY(!session->isParent()); // even with guardian.children
        QCOMPARE(session->me()->i("id"), 5);
        // While a child profile is open the store holds two tokens: the parent's, set aside under
        // parent_token, and the child's under token, which is the one requests carry.
        QCOMPARE(store().values.value(u"parent_token"_s), u"parent"_s);
        QCOMPARE(store().values.value(u"token"_s), u"child"_s);
        QCOMPARE(session->api().token(), u"child"_s);

        server->on("POST", "/api/v1/auth/logout", 200, R"({"data":null})");
        TestWait::result(session->signOut());
        // Only the child's token is sent to the logout, but both are then removed: signing out in
        // a child profile leaves altogether and does not go back to the parent.
        QCOMPARE(server->last().header("Authorization"), "Bearer child");
        QVERIFY(!session->me());
        QVERIFY(store().values.isEmpty());
    }

    void wrongPinChangesNothing() {
        signInAsParent();
        server->on("POST", "/api/v1/profiles/5/open", 422,
                   R"({"error":{"code":"invalid","message":"Wrong PIN."}})");
        const auto error = TestWait::failure(session->openChild(5, u"0000"_s));
        QVERIFY(error);
        QCOMPARE(session->me()->i("id"), 1);
        QCOMPARE(session->api().token(), u"parent"_s);
        // The parent's token may be set aside only once the PIN is accepted. A leftover copy would
        // make a later expiry look like one inside a child profile.
        QVERIFY(!store().values.contains(u"parent_token"_s));
        QCOMPARE(changes->count(), 0);
    }

    void expiryInsideChildBringsParentBackThenSignsOut() {
        signInAsParent();
        openChildProfile();
        // Stays in the script for the whole test, so the same request first ends the child's token
        // and later the parent's.
        server->on("GET", "/api/v1/home", 401, unauthenticated);
        server->on("GET", "/api/v1/me", 200, userAnswer(1, "Pat Parent"));

        QVERIFY(TestWait::failure(session->api().get(u"/home"_s)));
        // Polled, because the parent's record is fetched from /me after the failed request has
        // already returned.
        QTRY_COMPARE(session->me()->i("id"), 1);
        QVERIFY(!session->notice()); // the parent sees no message
        QCOMPARE(session->api().token(), u"parent"_s);
        // The parent's token moves back to its usual key and parent_token goes away. With nobody
        // left to return to, the next 401 signs out.
        QCOMPARE(store().values.value(u"token"_s), u"parent"_s);
        QVERIFY(!store().values.contains(u"parent_token"_s));
        QCOMPARE(server->last().header("Authorization"), "Bearer parent");

        QVERIFY(TestWait::failure(session->api().get(u"/home"_s)));
        QTRY_VERIFY(!session->me());
        QCOMPARE(session->notice(), signedOutText);
        QTRY_VERIFY(store().values.isEmpty());
    }

    // Several pages ask at once when the child's token has expired: the parent
    // comes back once and is not signed out by the other answers.
    void overlappingExpiriesBringParentBackOnce() {
        signInAsParent();
        openChildProfile();
        server->on("GET", "/api/v1/home", 401, unauthenticated);
        // The delay puts this 401 after the one for /home, when the parent may already be back. It
        // speaks of the child's old token and must not be taken for an expiry of the parent's.
        server->on("GET", "/api/v1/notifications", Answer::of(401, unauthenticated).after(100ms));
        server->on("GET", "/api/v1/me", 200, userAnswer(1, "Pat Parent"));

        auto slow = session->api().get(u"/notifications"_s);
        QVERIFY(TestWait::failure(session->api().get(u"/home"_s)));
        QVERIFY(TestWait::failure(std::move(slow)));
        QTRY_COMPARE(session->me()->i("id"), 1);
        // Leaves time for a wrong second expiry to take effect before the checks that the parent
        // is still there.
        QTest::qWait(50);
        QVERIFY(session->me());
        QCOMPARE(session->api().token(), u"parent"_s);
        // A single /me request shows that the two failures led to one return, not two.
        QCOMPARE(server->requestsTo("/api/v1/me").size(), 1);
    }

    void expiryWithoutParentSignsOut() {
        signInAsParent();
        server->on("GET", "/api/v1/home", 401, unauthenticated);
        const auto error = TestWait::failure(session->api().get(u"/home"_s));
        QVERIFY(error);
        // The session's own handling does not hide the failure: the page that asked still gets the
        // 401.
        QCOMPARE(error->status(), 401);
        QTRY_VERIFY(!session->me());
        QCOMPARE(session->notice(), signedOutText);
        // The user is forgotten at once; the store is written right after.
        QTRY_VERIFY(!store().values.contains(u"token"_s));
    }

    void expiryWhenParentTokenAlsoFails() {
        signInAsParent();
        openChildProfile();
        server->on("GET", "/api/v1/home", 401, unauthenticated);
        // The parent's token is not refused here, only out of reach, and still the session signs
        // out and drops both tokens. That differs from restore(), which keeps the token when the
        // connection fails.
        server->on("GET", "/api/v1/me", Answer::dropped());
        QVERIFY(TestWait::failure(session->api().get(u"/home"_s)));
        QTRY_VERIFY(!session->me());
        QCOMPARE(session->notice(), signedOutText);
        QTRY_VERIFY(store().values.isEmpty());
    }

    void returnToParent() {
        signInAsParent();
        openChildProfile();
        server->on("POST", "/api/v1/profiles/return", 200, R"({"data":null})");
        server->on("GET", "/api/v1/me", 200, userAnswer(1, "Pat Parent"));
        TestWait::result(session->returnToParent(u"pw"_s));
        // The request to return is made as the child; the parent's token comes into use only after
        // the password is accepted. first() picks it out by path, since /me is asked later.
        QCOMPARE(server->requestsTo("/api/v1/profiles/return").first().header("Authorization"),
                 "Bearer child");
        QCOMPARE(textOf(server->requestsTo("/api/v1/profiles/return").first().json()["password"]), u"pw"_s);
        QCOMPARE(session->me()->i("id"), 1);
        QCOMPARE(session->api().token(), u"parent"_s);
        QVERIFY(!store().values.contains(u"parent_token"_s));
        // Token and user change together as far as listeners can tell: one signal, with no state
        // in between announced.
        QCOMPARE(changes->count(), 1);
    }

    void returnToParentWithWrongPassword() {
        signInAsParent();
        openChildProfile();
        server->on(
            "POST", "/api/v1/profiles/return", 422,
            R"({"error":{"code":"invalid","message":"Wrong password.","fields":{"password":"Wrong password."}}})");
        const auto error = TestWait::failure(session->returnToParent(u"nope"_s));
        QVERIFY(error);
        QCOMPARE(error->field(u"password"_s), u"Wrong password."_s);
        QCOMPARE(session->me()->i("id"), 5);
        // The parent's token must survive a wrong password, or a second attempt would have nothing
        // to return to.
        QCOMPARE(store().values.value(u"parent_token"_s), u"parent"_s);
        QCOMPARE(changes->count(), 0);
    }

    void returnToParentWhoseTokenExpired() {
        signInAsParent();
        openChildProfile();
        server->on("POST", "/api/v1/profiles/return", 200, R"({"data":null})");
        server->on("GET", "/api/v1/me", 401, unauthenticated);
        // failure() comes back empty when the call succeeds. The password was right, so the caller
        // gets no error; the refused parent token shows as a sign-out with a notice instead.
        QVERIFY(!TestWait::failure(session->returnToParent(u"pw"_s))); // quietly
        QTRY_VERIFY(!session->me());
        QCOMPARE(session->notice(), signedOutText);
        QTRY_VERIFY(store().values.isEmpty());
    }

    void setUnread() {
        // With nobody signed in there is no record to hold the count, so the call is ignored and
        // fires nothing.
        session->setUnread(3);
        QCOMPARE(changes->count(), 0);
        QCOMPARE(session->unread(), 0);

        signInAsParent();
        const Record before = *session->me();
        session->setUnread(3);
        QCOMPARE(changes->count(), 1);
        QCOMPARE(session->unread(), 3);
        QCOMPARE(before.i("unread_notifications"), 0); // a copy; the old record is untouched
    }

    void refresh() {
        signInAsParent();
        // The count arrives as the text "4" and must still be read as the number 4.
        server->once("GET", "/api/v1/me", 200,
                     userAnswer(1, "Pat Renamed", R"(,"unread_notifications":"4")"));
        TestWait::result(session->refresh());
        QCOMPARE(session->me()->s("name"), u"Pat Renamed"_s);
        QCOMPARE(session->unread(), 4);

        // A failed refresh goes to the caller as an error and leaves the last good record in
        // place.
        server->once("GET", "/api/v1/me", 500, "oops");
        QVERIFY(TestWait::failure(session->refresh()));
        QCOMPARE(session->me()->s("name"), u"Pat Renamed"_s);
    }

    void derivedValues() {
        // Each entry tests one condition: b is not yet approved and c is not a school, so
        // schools() gives a, d and e. Of those, d has another permission and e has none, so
        // learningSchools() gives only a.
        const Json user = Json::parse(R"({"id":9,"personal_permissions":["guardian.children"],"institutions":[
            {"slug":"a","type":"school","status":"approved","permissions":["inst.learning"]},
            {"slug":"b","type":"school","status":"pending","permissions":["inst.learning"]},
            {"slug":"c","type":"organisation","status":"approved","permissions":["inst.learning"]},
            {"slug":"d","type":"school","status":"approved","permissions":["inst.teaching"]},
            {"slug":"e","type":"school","status":"approved"}]})");
        TestWait::result(session->adopt(u"t"_s, Record(user)));
        QVERIFY(session->isParent());
        QVERIFY(!session->childProfile());
        QStringList schools, learning;
        for (const Record& r : session->schools())
            schools << r.s("slug");
        for (const Record& r : session->learningSchools())
            learning << r.s("slug");
        QCOMPARE(schools, (QStringList{u"a"_s, u"d"_s, u"e"_s}));
        QCOMPARE(learning, QStringList{u"a"_s});

        // The second adopt() replaces the first record whole, so the permissions and schools from
        // before must be gone as well.
        TestWait::result(
            session->adopt(u"t"_s, Record(Json::parse(R"({"id":9,"acting_child_profile":"true"})"))));
        QVERIFY(!session->childProfile()); // only the JSON value true
        QVERIFY(!session->isParent());
        QVERIFY(session->schools().isEmpty());
    }

    void adoptSignsIn() {
        TestWait::result(session->adopt(u"t9"_s, Record(Json::parse(R"({"id":9})"))));
        QCOMPARE(session->me()->i("id"), 9);
        QCOMPARE(store().values.value(u"token"_s), u"t9"_s);
        QCOMPARE(changes->count(), 1);
        server->on("GET", "/api/v1/home", 200, R"({"data":{}})");
        // Shows that adopt() hands the token to the Api as well as to the store.
        TestWait::result(session->api().get(u"/home"_s));
        QCOMPARE(server->last().header("Authorization"), "Bearer t9");
    }

    void fallbackFileIsReadAndDeleted() {
        // The fake store is empty here, so the token can only come from this file. The spaces and
        // line break around it must be trimmed, or they would end up in the Authorization header.
        QFile file(fallbackFile(u"token"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("  legacy-token \n");
        file.close();
        server->on("GET", "/api/v1/me", 200, userAnswer(3, "Ada"));
        TestWait::result(session->restore());
        QCOMPARE(server->last().header("Authorization"), "Bearer legacy-token");
        QVERIFY(session->me());

        server->on("POST", "/api/v1/auth/logout", 200, "{}");
        TestWait::result(session->signOut());
        // Checked after the sign-out, so the test does not settle at which earlier step the file
        // goes. It must not remain, or the next start would read the token again.
        QVERIFY(!QFile::exists(fallbackFile(u"token"_s)));
    }

    // A credential store that never answers (a keyring prompt nobody answers)
    // holds nothing up for longer than the wait: the app starts, signs in with
    // the token kept in memory for the run, and signs out.
    void storeThatNeverAnswersKeepsTheAppUsable() {
        // A session of its own, because the wait for the store, 300 ms here, is set in the
        // constructor. The 5 s limits below are far longer, so they fail only if a call really
        // hangs.
        Session patient(new Api(new QNetworkAccessManager, server->url(), 5s), nullptr, 300ms);
        store().values[u"token"_s] = u"stored"_s;
        store().hang = true;
        TestWait::result(patient.restore(), 5s);
        QVERIFY(patient.ready());
        QVERIFY(!patient.me());
        QVERIFY(server->requests().isEmpty()); // the stored token was never read

        server->on("POST", "/api/v1/auth/login", 200, R"({"data":{"token":"mem","user":{"id":4}}})");
        TestWait::result(patient.signIn(u"a@b.c"_s, u"pw"_s), 5s);
        QCOMPARE(patient.me()->i("id"), 4);
        // The store still hangs, so this answer comes from the copy in memory.
        QCOMPARE(TestWait::result(patient.store().read(u"token"_s), 5s), u"mem"_s);
        server->on("GET", "/api/v1/home", 200, R"({"data":{}})");
        TestWait::result(patient.api().get(u"/home"_s));
        QCOMPARE(server->last().header("Authorization"), "Bearer mem");
        // A store that does not answer must not lead to the token being written to a file instead.
        QVERIFY(QDir(platform->folders().appSupport()).entryList(QDir::Files).isEmpty());

        server->on("POST", "/api/v1/auth/logout", 200, "{}");
        TestWait::result(patient.signOut(), 5s);
        QVERIFY(!patient.me());
        // Sign-out has to clear the copy in memory too, not only ask the store to remove its own.
        QVERIFY(!TestWait::result(patient.store().read(u"token"_s), 5s));
    }

    void storeFailuresKeepTheAppUsable() {
        // Unlike the hanging store above, this one fails each read, write and removal. A failed
        // read counts as having no token, so the app starts signed out.
        store().failRead = true;
        store().failWrite = true;
        store().failRemove = true;
        TestWait::result(session->restore());
        QVERIFY(session->ready());
        QVERIFY(!session->me());

        server->on("POST", "/api/v1/auth/login", 200, R"({"data":{"token":"mem","user":{"id":4}}})");
        TestWait::result(session->signIn(u"a@b.c"_s, u"pw"_s));
        QCOMPARE(session->me()->i("id"), 4);
        // Kept in memory for this run, never written to a file.
        QCOMPARE(TestWait::result(session->store().read(u"token"_s)), u"mem"_s);
        QVERIFY(QDir(platform->folders().appSupport()).entryList(QDir::Files).isEmpty());
        // Confirms that the write really failed, so the token read back above can only have come
        // from memory.
        QVERIFY(store().values.isEmpty());
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
