// A secrets audit. Each row runs one flow that handles a secret (sign-in with
// a code, a wrong password, an expired token, a TLS failure, a redirect to
// another origin, a time-out, an upload, a child profile, sign-out) with the
// app's debug output turned on, then looks for the password, the two-step
// code, the PIN and every token in: the debug and warning output, what the
// process wrote to its standard output and error, every file under its home
// (the whole run has a private home and temporary folder), and every address
// a request went to. A secret may travel only where it belongs: in the body
// or header of a request to the site itself.

#include "api/api.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "support/test_authority.h"
#include "support/wait.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedServer::Answer;

const QString password = u"Pässword-Σ-7731!"_s;
const QString code = u"482913"_s;
const QString pin = u"7351"_s;
const QString token = u"tok-4c1d9e77"_s;
const QString childToken = u"tok-child-5a0f31"_s;

// The private home of this run, set up in main() before anything reads it.
QString privateHome;

// Debug and warning output of the app while a flow runs.
QStringList messages;
QtMessageHandler earlierHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    messages.append(QString::fromLatin1(context.category ? context.category : "") + u": "_s + text);
    if (earlierHandler)
        earlierHandler(type, context, text); // so it reaches standard output or error as well
}

// Standard output and error go to a file while this lives.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& path) {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(file, 1);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, 1);
        ::dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
    }

private:
    int savedOut_;
    int savedErr_;
};

// The ways a secret could be written down.
QList<QByteArray> formsOf(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    return {utf8, QUrl::toPercentEncoding(secret), utf8.toBase64(),
            QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)};
}

// Which secret, in which form, `bytes` holds; empty when none.
QString leakIn(const QByteArray& bytes) {
    for (const QString& secret : {password, code, pin, token, childToken})
        for (const QByteArray& form : formsOf(secret))
            if (bytes.contains(form))
                return secret;
    return {};
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<ScriptedServer> site;
    std::unique_ptr<ScriptedServer> stranger;
    std::unique_ptr<Session> session;

    void signedIn() {
        TestWait::result(session->adopt(
            token, asMap(JsonRef(Json::parse(
                       R"({"id":1,"name":"Pat","personal_permissions":["guardian.children"]})")))));
    }

    // Runs the flow of the current row.
    void runFlow(const QByteArray& flow) {
        if (flow == "sign-in with a code") {
            site->on("POST", "/api/v1/auth/login", 200,
                     R"({"data":{"token":")" + token.toUtf8() + R"(","mfa_required":true}})");
            site->on("POST", "/api/v1/auth/verify", 200, R"({"data":{"user":{"id":1}}})");
            TestWait::result(session->signIn(u"ada@example.org"_s, password));
            TestWait::result(session->verify(code));
            QVERIFY(session->me());
        } else if (flow == "wrong password and wrong code") {
            site->on("POST", "/api/v1/auth/login", 401,
                     R"({"error":{"code":"invalid_credentials","message":"Wrong e-mail or password."}})");
            QVERIFY(TestWait::failure(session->signIn(u"ada@example.org"_s, password)));
            site->on(
                "POST", "/api/v1/auth/verify", 422,
                R"({"error":{"code":"invalid_code","message":"That code is not right.","fields":{"code":"Wrong."}}})");
            QVERIFY(TestWait::failure(session->verify(code)));
        } else if (flow == "expired token") {
            signedIn();
            QSignalSpy changes(session.get(), &Session::changed);
            site->on("GET", "/api/v1/home", 401,
                     R"({"error":{"code":"unauthenticated","message":"Sign in again."}})");
            QVERIFY(TestWait::failure(session->api().get(u"/home"_s)));
            QTRY_VERIFY_WITH_TIMEOUT(!session->me(), 10000);
        } else if (flow == "TLS failure") {
            const TestAuthority nobodyTrusts = TestAuthority::make();
            ScriptedServer secure(nobodyTrusts.identity());
            Session overTls(new Api(new QNetworkAccessManager, secure.url(), 5s));
            const auto failure = TestWait::failure(overTls.signIn(u"ada@example.org"_s, password));
            QVERIFY(failure);
            QCOMPARE(failure->code(), u"offline"_s);
            QVERIFY(secure.requests().isEmpty());
        } else if (flow == "redirect to another origin") {
            signedIn();
            const QByteArray elsewhere = stranger->url().toUtf8() + "/api/v1/auth/login";
            site->on("POST", "/api/v1/profiles/return", Answer::empty(307).with("Location", elsewhere));
            site->on("GET", "/api/v1/me", Answer::empty(302).with("Location", elsewhere));
            QVERIFY(TestWait::failure(session->returnToParent(password)));
            QVERIFY(TestWait::failure(session->api().get(u"/me"_s)));
            QTest::qWait(100);
            QVERIFY(stranger->requests().isEmpty());
        } else if (flow == "time-out") {
            Session hasty(new Api(new QNetworkAccessManager, site->url(), 300ms));
            site->on("POST", "/api/v1/auth/login",
                     Answer::of(200, R"({"data":{"token":")" + token.toUtf8() + R"("}})").after(3s));
            const auto failure = TestWait::failure(hasty.signIn(u"ada@example.org"_s, password));
            QVERIFY(failure);
            QCOMPARE(failure->code(), u"offline"_s);
        } else if (flow == "upload") {
            signedIn();
            site->on("POST", "/api/v1/schools/north/assignments/3/submit", 200, R"({"data":{"ok":true}})");
            TestWait::result(session->api().postFiles(u"/schools/north/assignments/3/submit"_s,
                                                      {{u"body"_s, u"My work"_s}}, u"work[]"_s,
                                                      {UploadFile{u"essay.pdf"_s, "%PDF-1.4"}}));
        } else if (flow == "child profile") {
            signedIn();
            site->on("POST", "/api/v1/profiles/5/open", 200,
                     R"({"data":{"token":")" + childToken.toUtf8() + R"("}})");
            site->once("GET", "/api/v1/me", 200, R"({"data":{"id":5,"acting_child_profile":true}})");
            TestWait::result(session->openChild(5, pin));
            site->on("POST", "/api/v1/profiles/return", 200, "{}");
            site->once("GET", "/api/v1/me", 200, R"({"data":{"id":1}})");
            TestWait::result(session->returnToParent(password));
            QCOMPARE(session->me()->i("id"), 1);
        } else if (flow == "sign-out") {
            signedIn();
            site->on("POST", "/api/v1/auth/logout", 200, "{}");
            TestWait::result(session->signOut());
            QVERIFY(!session->me());
        } else {
            QFAIL("no such flow");
        }
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(u"orlavi.*.debug=true"_s);
        earlierHandler = qInstallMessageHandler(keepMessage);
    }
    void cleanupTestCase() {
        qInstallMessageHandler(earlierHandler);
        QLoggingCategory::setFilterRules(QString());
    }
    void init() {
        messages.clear();
        platform = std::make_unique<FakePlatform>();
        site = std::make_unique<ScriptedServer>();
        stranger = std::make_unique<ScriptedServer>();
        session = std::make_unique<Session>(new Api(new QNetworkAccessManager, site->url(), 5s));
    }
    void cleanup() {
        session.reset();
        stranger.reset();
        site.reset();
        platform.reset();
    }

    void noSecretLeaves_data() {
        QTest::addColumn<QByteArray>("flow");
        for (const char* flow :
             {"sign-in with a code", "wrong password and wrong code", "expired token", "TLS failure",
              "redirect to another origin", "time-out", "upload", "child profile", "sign-out"}) {
            if (qstrcmp(flow, "TLS failure") == 0 && !QSslSocket::supportsSsl())
                continue;
            QTest::newRow(flow) << QByteArray(flow);
        }
    }
    void noSecretLeaves() {
        QFETCH(QByteArray, flow);
        const QString outputFile =
            privateHome + u"/output-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".txt"_s;
        {
            const CapturedOutput captured(outputFile);
            runFlow(flow);
        }
        if (QTest::currentTestFailed())
            return;
        // The debug output was on and heard, so its silence about secrets means something.
        QVERIFY(!messages.isEmpty());

        for (const QString& message : std::as_const(messages))
            QVERIFY2(leakIn(message.toUtf8()).isEmpty(), qPrintable(u"in the debug output: "_s + message));

        QDirIterator files(privateHome, QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(leakIn(file.readAll()).isEmpty(), qPrintable(u"in the file "_s + file.fileName()));
        }

        for (const ScriptedServer* server : {site.get(), stranger.get()})
            for (const ScriptedServer::Request& request : server->requests())
                QVERIFY2(leakIn(request.rawTarget).isEmpty() && leakIn(request.header("Host")).isEmpty() &&
                             leakIn(request.header("Referer")).isEmpty(),
                         request.rawTarget.constData());
        // What went to the site went only where it belongs.
        QVERIFY(stranger->requests().isEmpty());
    }
};

namespace {
int runSecretsTest(int argc, char** argv) {
    // A home and temporary folder of this run alone: every file the run writes
    // lands there, where the audit reads them all.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    privateHome = home.path();
    for (const char* folder : {"config", "data", "cache", "runtime", "tmp"})
        QDir(privateHome).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(privateHome + u"/runtime"_s,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(privateHome));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateHome + u"/config"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(privateHome + u"/data"_s));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(privateHome + u"/cache"_s));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privateHome + u"/runtime"_s));
    qputenv("TMPDIR", QFile::encodeName(privateHome + u"/tmp"_s));
    QCoreApplication app(argc, argv);
    TestSecrets test;
    return QTest::qExec(&test, argc, argv);
}
const bool secretsRegistered = TestRegistry::add(__FILE__, &runSecretsTest);
} // namespace

#include "test_secrets.moc"
