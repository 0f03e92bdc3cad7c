/*
 * Runs one set of API flows twice while a message handler collects everything written through Qt's
 * logging: once with the default filter rules, when nothing may be captured, and once with the
 * debug categories switched on. In the second run each layer must have logged something, and no
 * captured line may contain the password, the code or the token. Each test gets its own platform,
 * server and session, while the captured lines sit in a list shared by the whole file.
 */
#include "api/api.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/scripted_server.h"
#include "support/wait.h"
#include "ui/loader.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Everything written through Qt's message handler while a test runs.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // The category comes first, as in "orlavi.api: message", because the debug test finds each
    // layer's lines by that prefix.
    captured.append(QString::fromLatin1(context.category ? context.category : "default") + u": "_s + message);
}

const QString loggedPassword = u"pw-Secret-4711"_s;
const QString loggedCode = u"918273"_s;
const QString loggedToken = u"tok-Secret-XYZ-0042"_s;

QByteArray loginAnswer() {
    return QByteArray(R"({"data":{"token":")") + loggedToken.toUtf8() + R"(","mfa_required":true}})";
}

} // namespace

// The layers' debug output: off by default, and never a secret when it is on.
class TestLogging : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<Session> session;
    QtMessageHandler previous = nullptr;

    // Signs in with a code, then meets an expired token and a failed page load.
    void runFlows() {
        server->on("POST", "/api/v1/auth/login", 200, loginAnswer());
        TestWait::done(session->signIn(u"ada@example.org"_s, loggedPassword));
        server->on("POST", "/api/v1/auth/verify", 200, R"({"data":{"user":{"id":3,"name":"Ada"}}})");
        TestWait::done(session->verify(loggedCode));
        // The verify answer carries no token, so the one from the sign-in answer must still be
        // held here.
        QCOMPARE(session->api().token(), loggedToken);

        server->on("GET", "/api/v1/home", 500, R"({"error":{"code":"down","message":"Down for upkeep."}})");
        Loader loader([api = &session->api()] { return api->get(u"/home"_s); },
                      [](const JsonRef&) -> QWidget* { return nullptr; });
        QTRY_COMPARE_WITH_TIMEOUT(loader.state(), Loader::State::failed, 10000);

        // The token now counts as expired: the request has to fail, and the session then drops its
        // user, which is polled for below.
        server->on("GET", "/api/v1/me", 401,
                   R"({"error":{"code":"unauthenticated","message":"Sign in again."}})");
        TestWait::failure(session->api().get(u"/me"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!session->me(), 10000);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        captured.clear();
        platform = std::make_unique<FakePlatform>();
        server = std::make_unique<ScriptedServer>();
        session = std::make_unique<Session>(new Api(new QNetworkAccessManager, server->url(), 5s));
        // Installed last, so that messages from building the fixtures are not captured.
        previous = qInstallMessageHandler(capture);
    }
    void cleanup() {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Taken down in the reverse of the order in init, so the session goes while its server
        // still exists.
        session.reset();
        server.reset();
        platform.reset();
    }

    void silentByDefault() {
        runFlows();
        QVERIFY2(captured.isEmpty(), qPrintable(captured.join(u'\n')));
    }

    void debugOutputHoldsNoSecret() {
        QLoggingCategory::setFilterRules(u"orlavi.*.debug=true"_s);
        runFlows();
        // The switch works: each layer the flows pass through said something.
        for (const char* layer : {"orlavi.api: ", "orlavi.session: ", "orlavi.ui: "})
            QVERIFY2(captured.filter(QLatin1String(layer)).size() > 0, layer);
        for (const QString& secret : {loggedPassword, loggedCode, loggedToken}) {
            // This matches substrings, so a secret inside a longer message is found too.
            const QStringList leaks = captured.filter(secret);
            QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        }
    }
};

ORLAVI_TEST_MAIN(TestLogging)
#include "test_logging.moc"
