// TLS on the client side: the app trusts the system's certificate authorities
// and, when configured, one more from a file (a self-hosted school's). Each
// test makes its own authority and an HTTPS loopback server with a certificate
// it signed; a server nobody vouches for is refused before anything is sent.

#include "api/api.h"
#include "app/start.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/scripted_server.h"
#include "support/test_authority.h"
#include "support/wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Checks one setting, the extra authority file, at three stages: where its path comes from,
// whether the file can be used, and whether a session built with it accepts a server. The two
// authorities are made once and shared by every test, while the folder holding their certificates
// is written afresh for each data row. The last test goes the whole way, from the application-wide
// configuration through a new session to a request against a local server.
class TestTls : public QObject {
    Q_OBJECT

    std::optional<TestAuthority> authority;
    std::optional<TestAuthority> stranger; // an authority that signed nothing of the site's
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FakePlatform> platform;

    QString file(const QString& name) const { return folder->filePath(name); }

    // True only when the file opened and took every byte. Empty content counts as success, since 0
    // bytes written equals a size of 0, which is how empty.pem gets made.
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

private slots:
    // A skip here skips every test in the class, so init() and the tests can dereference both
    // authorities without checking them. Test mode comes first so that standard paths lead away
    // from the user's real files.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend on this machine");
        authority = TestAuthority::make();
        stranger = TestAuthority::make();
    }
    // Runs before each data row. No missing.pem is written here, because the "missing" row relies
    // on its absence.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        platform = std::make_unique<FakePlatform>();
        QVERIFY(authority->writeCertificate(file(u"school-ca.pem"_s)));
        QVERIFY(write(file(u"school-ca.der"_s), authority->certificate().toDer()));
        QVERIFY(stranger->writeCertificate(file(u"other-ca.pem"_s)));
        // The PEM markers are in place, so the file has to be turned down for what lies between
        // them.
        QVERIFY(write(file(u"not-a-certificate.pem"_s),
                      "-----BEGIN CERTIFICATE-----\nbm90IGF0IGFsbA==\n-----END CERTIFICATE-----\n"));
        QVERIFY(write(file(u"empty.pem"_s), ""));
    }
    void cleanup() {
        platform.reset();
        folder.reset();
    }

    // Where the authority file comes from: the command line, then the
    // environment, then the settings file; none by default.
    void caFileIsConfigured_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << QString() << QString() << QString();
        QTest::newRow("settings file")
            << QString() << QString() << u"/etc/school-ca.pem"_s << u"/etc/school-ca.pem"_s;
        QTest::newRow("environment over settings")
            << QString() << u"/env/ca.pem"_s << u"/etc/school-ca.pem"_s << u"/env/ca.pem"_s;
        // The spaces around the argument are deliberate: the expected path has none, so the value
        // must be trimmed as well as win over the other two.
        QTest::newRow("command line over all")
            << u" /arg/ca.pem "_s << u"/env/ca.pem"_s << u"/etc/school-ca.pem"_s << u"/arg/ca.pem"_s;
    }
    void caFileIsConfigured() {
        QFETCH(QString, arg);
        QFETCH(QString, env);
        QFETCH(QString, setting);
        QSettings settings(file(u"orlavi.conf"_s), QSettings::IniFormat);
        if (!setting.isEmpty())
            settings.setValue(u"ca_file"_s, setting);
        // Starts empty instead of copying the process's environment, so a variable set on the
        // machine cannot change the result.
        QProcessEnvironment environment;
        if (!env.isEmpty())
            environment.insert(u"ORLAVI_CA_FILE"_s, env);
        const AppConfig config = Start::resolveConfig(std::nullopt, std::nullopt, environment, settings,
                                                      arg.isEmpty() ? std::nullopt : std::optional(arg));
        QTEST(config.caFile, "expected");
        QCOMPARE(config.site, QLatin1String(Start::defaultSite)); // the other values as before
    }

    void caFileProblems_data() {
        QTest::addColumn<QString>("name"); // in the test's folder; empty: none configured
        QTest::addColumn<bool>("usable");
        QTest::newRow("none configured") << QString() << true;
        QTest::newRow("PEM") << u"school-ca.pem"_s << true;
        QTest::newRow("DER") << u"school-ca.der"_s << true;
        QTest::newRow("missing") << u"missing.pem"_s << false;
        QTest::newRow("not a certificate") << u"not-a-certificate.pem"_s << false;
        QTest::newRow("empty") << u"empty.pem"_s << false;
        QTest::newRow("a folder") << u"."_s << false;
    }
    void caFileProblems() {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        // An empty name has to stay an empty path; passed through file() it would name the test's
        // folder instead of meaning "none configured".
        const QString path = name.isEmpty() ? QString() : file(name);
        const QString problem = Start::caFileProblem(path);
        QCOMPARE(problem.isEmpty(), usable);
        if (!usable)
            QVERIFY2(problem.contains(path), qPrintable(problem));
    }

    // The client made at start: refuses a site whose certificate no trusted
    // authority signed, and the site receives nothing, not even the request line.
    void siteIsTrustedOnlyThroughAnAuthority_data() {
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<bool>("answered");
        QTest::newRow("system authorities only") << QString() << false;
        QTest::newRow("the site's authority, PEM") << u"school-ca.pem"_s << true;
        QTest::newRow("the site's authority, DER") << u"school-ca.der"_s << true;
        // This file is a valid certificate, so the refusal comes from the signature not matching,
        // not from a file that failed to load.
        QTest::newRow("another authority") << u"other-ca.pem"_s << false;
    }
    void siteIsTrustedOnlyThroughAnAuthority() {
        QFETCH(QString, caFile);
        QFETCH(bool, answered);
        ScriptedServer site(authority->identity());
        site.on("GET", "/api/v1/me", 200, R"({"data":{"id":3}})");
        // The configuration is shared by the whole process. It is put back as soon as the session
        // exists, before any check that could return early, so a failing row cannot pass its site
        // and authority on to the next.
        const AppConfig before = Config::current();
        Config::set({site.url(), before.supportEmail, caFile.isEmpty() ? QString() : file(caFile)});
        std::unique_ptr<Session> session(Start::makeSession(nullptr));
        Config::set(before);
        session->api().setToken(u"tok-secret"_s);

        const auto failure = TestWait::failure(session->api().get(u"/me"_s));
        if (answered) {
            QVERIFY(!failure);
            QCOMPARE(site.last().header("Authorization"), "Bearer tok-secret");
        } else {
            QVERIFY(failure);
            QCOMPARE(failure->code(), u"offline"_s);
            // The client can report its failure before the server has noticed the broken
            // handshake, hence the wait. Only after it does an empty request list show that the
            // token was never sent.
            QTRY_VERIFY_WITH_TIMEOUT(site.refusedHandshakes() > 0, 10000);
            QVERIFY(site.requests().isEmpty());
        }
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestTls)
#include "test_tls.moc"
