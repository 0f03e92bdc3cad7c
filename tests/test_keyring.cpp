// The sign-in kept in the computer's real credential store: the host's
// QtKeychain store against gnome-keyring, each run in a private D-Bus session
// with a private home, so the machine's own keyring is never touched.
//
// Every step is a fresh process of this program (`--keyring-step <step>`), so
// "restart" means what it says: a new process with a new store reads what the
// last one wrote. A keyring that is locked (nobody there to type its password)
// or absent (no session bus at all) leaves the app working with the token
// kept in memory for the run, and nothing written anywhere.

#include "api/api.h"
#include "host/platform_services.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const auto tokenVariable = "ORLAVI_TEST_TOKEN";

// One step of a scenario, in a process of its own; prints one line saying what happened.
int runStep(const QString& step) {
    const QString token = qEnvironmentVariable(tokenVariable);
    Platform::setCredentialStore(new KeychainStore(u"ORLAVI"_s));
    ScriptedServer server;
    // A short wait: a store that does not answer in time counts as failed.
    Session session(new Api(new QNetworkAccessManager, server.url(), 10s), nullptr, 5s);
    QString outcome;
    try {
        if (step == u"sign-in") {
            server.on("POST", "/api/v1/auth/login", 200,
                      R"({"data":{"token":")" + token.toUtf8() + R"(","user":{"id":7}}})");
            TestWait::result(session.signIn(u"ada@example.org"_s, u"correct horse"_s), 30s);
            // A store object of its own has nothing in memory: it finds the
            // token only where it lasts beyond this run.
            SecureTokenStore fresh(5s);
            const std::optional<QString> kept = TestWait::result(fresh.read(u"token"_s), 30s);
            const std::optional<QString> inMemory = TestWait::result(session.store().read(u"token"_s), 30s);
            outcome = kept == token ? u"keyring"_s : inMemory == token ? u"memory"_s : u"lost"_s;
        } else if (step == u"restore") {
            server.on("GET", "/api/v1/me", 200, R"({"data":{"id":7}})");
            TestWait::result(session.restore(), 30s);
            const bool sent = !server.requests().isEmpty() &&
                              server.last().header("Authorization") == "Bearer " + token.toUtf8();
            outcome = session.me() && sent ? u"signed-in"_s : u"signed-out"_s;
        } else if (step == u"sign-out") {
            server.on("GET", "/api/v1/me", 200, R"({"data":{"id":7}})");
            server.on("POST", "/api/v1/auth/logout", 200, "{}");
            TestWait::result(session.restore(), 30s);
            TestWait::result(session.signOut(), 30s);
            outcome = session.me() ? u"still-signed-in"_s : u"done"_s;
        } else if (step == u"shared-values") {
            // A key and a value handed to the store are still whole for their
            // other holders after each job: a reference dropped twice would
            // leave these copies the only owners, and later freed under them.
            CredentialStore* store = Platform::credentialStore();
            const QString key = u"shared-"_s + token, value = token + u"-value"_s;
            const QString keyHeld = key, valueHeld = value;
            TestWait::result(store->write(key, value), 30s);
            const std::optional<QString> read = TestWait::result(store->read(key), 30s);
            TestWait::result(store->remove(key), 30s);
            const bool whole = !keyHeld.isDetached() && !valueHeld.isDetached();
            outcome = read != value ? u"not-kept"_s : whole ? u"whole"_s : u"damaged"_s;
        } else {
            outcome = u"unknown step"_s;
        }
    } catch (const std::exception& error) {
        outcome = u"failed: "_s + QString::fromUtf8(error.what());
    }
    Platform::setCredentialStore(nullptr);
    std::printf("%s: %s\n", qPrintable(step), qPrintable(outcome));
    std::fflush(stdout);
    return 0;
}

bool onPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    const QString token = u"tok-%1"_s.arg(QCoreApplication::applicationPid()) + u"-kept-secret"_s;

    // The environment of every step: a private home and runtime folder, no display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home->path());
        env.insert(u"XDG_DATA_HOME"_s, home->path() + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home->path() + u"/config"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home->path() + u"/cache"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home->path() + u"/run"_s);
        env.insert(QString::fromLatin1(tokenVariable), token);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // Runs `script` (sh) with $STEP standing for this program's step mode; in a
    // private D-Bus session unless `bus` is false. Gives its standard output lines.
    QStringList run(const QString& script, bool bus, QProcessEnvironment env) {
        env.insert(u"STEP"_s, QCoreApplication::applicationFilePath() + u" test_keyring --keyring-step"_s);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        if (bus)
            process.start(u"dbus-run-session"_s, {u"--"_s, u"sh"_s, u"-c"_s, script});
        else
            process.start(u"sh"_s, {u"-c"_s, script});
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            qWarning("the keyring script did not finish: %s", process.readAllStandardError().constData());
            return {};
        }
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (process.exitCode() != 0)
            qWarning("the keyring script failed: %s", process.readAllStandardError().constData());
        return out.split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        if (!onPath(u"dbus-run-session"_s) || !onPath(u"gnome-keyring-daemon"_s))
            QSKIP("dbus-run-session and gnome-keyring-daemon are needed (Debian: dbus, gnome-keyring)");
    }
    void init() {
        home = std::make_unique<QTemporaryDir>();
        QDir(home->path()).mkpath(u"run"_s);
        QFile::setPermissions(home->path() + u"/run"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void cleanup() { home.reset(); }

    void signInLastsAcrossRestarts_data() {
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QStringList>("expected");
        const QString steps = u"$STEP sign-in; $STEP restore; $STEP sign-out; $STEP restore"_s;
        QTest::newRow("unlocked keyring") << steps
                                          << QStringList{u"sign-in: keyring"_s, u"restore: signed-in"_s,
                                                         u"sign-out: done"_s, u"restore: signed-out"_s};
        QTest::newRow("locked keyring") << steps
                                        << QStringList{u"sign-in: memory"_s, u"restore: signed-out"_s,
                                                       u"sign-out: done"_s, u"restore: signed-out"_s};
        QTest::newRow("no keyring at all") << steps
                                           << QStringList{u"sign-in: memory"_s, u"restore: signed-out"_s,
                                                          u"sign-out: done"_s, u"restore: signed-out"_s};
    }
    void signInLastsAcrossRestarts() {
        QFETCH(QString, keyring);
        QFETCH(QStringList, expected);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString unlock =
            u"printf '%s' 'keyring password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "_s;
        QStringList lines;
        if (tag == u"unlocked keyring") {
            lines = run(unlock + keyring, true, environment());
        } else if (tag == u"locked keyring") {
            // The login keyring exists, made and written in an earlier session;
            // this session starts the daemon without its password, as after a
            // start-up where nobody unlocked it, and there is no display to ask on.
            QCOMPARE(run(unlock + u"$STEP sign-in"_s, true, environment()),
                     QStringList{u"sign-in: keyring"_s});
            QVERIFY(QFile::exists(home->path() + u"/data/keyrings/login.keyring"_s));
            lines = run(u"gnome-keyring-daemon --start --components=secrets >/dev/null; "_s + keyring, true,
                        environment());
        } else {
            QProcessEnvironment env = environment();
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home->path() + u"/no-bus"_s);
            lines = run(keyring, false, env);
        }
        QCOMPARE(lines, expected);

        // The token is nowhere in clear under the home: not in a file of the app,
        // nor in the keyring's own files (which it keeps encrypted).
        QDirIterator files(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(token.toUtf8()), qPrintable(file.fileName()));
        }
    }

    void valuesHandedToTheStoreStayWhole() {
        const QString unlock =
            u"printf '%s' 'keyring password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "_s;
        QCOMPARE(run(unlock + u"$STEP shared-values"_s, true, environment()),
                 QStringList{u"shared-values: whole"_s});
    }
};

namespace {
int runKeyringTest(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--keyring-step") == 0) {
        QCoreApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        return runStep(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestKeyring test;
    return QTest::qExec(&test, argc, argv);
}
const bool keyringRegistered = TestRegistry::add(__FILE__, &runKeyringTest);
} // namespace

#include "test_keyring.moc"
