#include "api/api.h"
#include "runner/test_registry.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A throwaway self-signed certificate for 127.0.0.1, made for this test only.
constexpr auto testCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUFWPEVAQQ89/J9yQPjrPWcJs9fhYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjA4MTIyMFoYDzIxMjYxMTIy
MDgxMjIwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQWhJhCqey1h/5WXRaqC3ists2DM46ClJxkCsQbFGkZkZ/akSkuuQhY
v36uPT6j9qCrHI4e/12OWN5LEV1HQGI6o2QwYjAdBgNVHQ4EFgQUXlUodh9N8SyL
ij+fGU4Z6I5PpsAwHwYDVR0jBBgwFoAUXlUodh9N8SyLij+fGU4Z6I5PpsAwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDLjWfJqweiXb9QMrY4ZAHsm6iwHMyov3ScYcfxcSK26gIgDpeX42+dDRHkiy2P
MgtkTB0y4REqww5l3ndNXvNnunU=
-----END CERTIFICATE-----
)";
constexpr auto testKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgT2a2XBwr0/trIwqv
d5l1daHupyfsb+KGHRgy5oku31mhRANCAAQWhJhCqey1h/5WXRaqC3ists2DM46C
lJxkCsQbFGkZkZ/akSkuuQhYv36uPT6j9qCrHI4e/12OWN5LEV1HQGI6
-----END PRIVATE KEY-----
)";

// An HTTPS server on 127.0.0.1 that answers every request {"data":"ok"} and
// keeps what it could decrypt.
class TlsServer : public QTcpServer {
public:
    QByteArray received;

    TlsServer() { listen(QHostAddress::LocalHost, 0); }
    QString url() const { return u"https://127.0.0.1:%1"_s.arg(serverPort()); }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(QSslCertificate(QByteArray(testCertificate)));
        socket->setPrivateKey(QSslKey(QByteArray(testKey), QSsl::Ec));
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            received += socket->readAll();
            if (received.contains("\r\n\r\n"))
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 13\r\n\r\n"
                    "{\"data\":\"ok\"}");
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }
};

} // namespace

// The client's transport safety. Redirects are followed only within the site's
// origin: a redirect anywhere else fails the request as "offline", and the
// other server never sees the token or the body (two loopback servers stand for
// the site and a stranger). TLS errors are never ignored.
class TestRedirects : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServer> site;
    std::unique_ptr<ScriptedServer> stranger;
    std::unique_ptr<Api> api;

    QCoro::Task<JsonRef> call(QByteArray method) {
        const Json body{{"password", "secret"}};
        if (method == "POST")
            co_return co_await api->post(u"/old"_s, body);
        co_return co_await api->get(u"/old"_s);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        site = std::make_unique<ScriptedServer>();
        stranger = std::make_unique<ScriptedServer>();
        api = std::make_unique<Api>(new QNetworkAccessManager, site->url(), 5s);
        api->setToken(u"secret-token"_s);
        site->on("*", "/api/v1/new", 200, R"({"data":"moved"})");
        stranger->on("*", "/api/v1/new", 200, R"({"data":"stolen"})");
    }
    void cleanup() {
        api.reset();
        site.reset();
        stranger.reset();
    }

    void redirects_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // {site} and {stranger} stand for the two ports
        QTest::addColumn<bool>("followed");
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST")}) {
            for (const int status : {301, 302, 303, 307, 308}) {
                const auto row = [&](const char* name) -> QTestData& {
                    return QTest::addRow("%s %d %s", method.constData(), status, name) << method << status;
                };
                row("same origin") << u"http://127.0.0.1:{site}/api/v1/new"_s << true;
                row("relative") << u"/api/v1/new"_s << true;
                row("other port") << u"http://127.0.0.1:{stranger}/api/v1/new"_s << false;
                row("other host name") << u"http://localhost:{stranger}/api/v1/new"_s << false;
                row("other scheme") << u"https://127.0.0.1:{site}/api/v1/new"_s << false;
            }
        }
    }
    void redirects() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(bool, followed);
        const QByteArray target = QString(location)
                                      .replace(u"{site}"_s, QString::number(site->port()))
                                      .replace(u"{stranger}"_s, QString::number(stranger->port()))
                                      .toUtf8();
        site->on("*", "/api/v1/old", ScriptedServer::Answer::empty(status).with("Location", target));

        std::optional<ApiException> failure;
        JsonRef data;
        try {
            data = TestWait::result(call(method));
        } catch (const ApiException& error) {
            failure = error;
        }

        if (followed) {
            QVERIFY(!failure);
            QCOMPARE(data->get<std::string>(), "moved");
            QCOMPARE(site->requests().size(), 2);
            QCOMPARE(site->last().header("Authorization"), "Bearer secret-token");
            // A 307 or 308 repeats the request; after a 301, 302 or 303 comes a GET
            // without a body, as browsers do.
            const bool repeats = status == 307 || status == 308;
            QCOMPARE(site->last().method, repeats ? method : QByteArray("GET"));
            QCOMPARE(site->last().body, repeats ? site->requests().first().body : QByteArray());
        } else {
            QVERIFY(failure);
            QCOMPARE(failure->code(), u"offline"_s);
            QCOMPARE(failure->status(), 0);
            QCOMPARE(site->requests().size(), 1);
        }
        QTest::qWait(100);
        // Nothing, and so neither the token nor the body, ever reaches the stranger.
        QVERIFY(stranger->requests().isEmpty());
    }

    void endlessRedirectsFail() {
        site->on("GET", "/api/v1/old", ScriptedServer::Answer::empty(302).with("Location", "/api/v1/old"));
        try {
            TestWait::result(api->get(u"/old"_s));
            QFAIL("an endless redirect succeeded");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), u"offline"_s);
        }
        QCOMPARE(site->requests().size(), Api::maxRedirects + 1);
    }

    // A certificate nobody vouches for ends the exchange before anything is sent;
    // with its authority trusted the same server answers, so the server is sound.
    void tlsErrorsAreNeverIgnored_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("unknown authority") << false;
        QTest::newRow("authority trusted") << true;
    }
    void tlsErrorsAreNeverIgnored() {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend on this machine");
        QFETCH(bool, trusted);
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration config = before;
            config.addCaCertificate(QSslCertificate(QByteArray(testCertificate)));
            QSslConfiguration::setDefaultConfiguration(config);
        }
        TlsServer server;
        Api secure(new QNetworkAccessManager, server.url(), 5s);
        secure.setToken(u"secret-token"_s);
        std::optional<ApiException> failure;
        try {
            QCOMPARE(TestWait::result(secure.get(u"/me"_s))->get<std::string>(), "ok");
        } catch (const ApiException& error) {
            failure = error;
        }
        QSslConfiguration::setDefaultConfiguration(before);

        if (trusted) {
            QVERIFY(!failure);
            QVERIFY(server.received.contains("Bearer secret-token"));
        } else {
            QVERIFY(failure);
            QCOMPARE(failure->code(), u"offline"_s);
            QVERIFY(server.received.isEmpty());
        }
    }

    void downloadsFollowTheSameRule() {
        site->on(
            "GET", "/api/v1/files/1",
            ScriptedServer::Answer::empty(302).with("Location", stranger->url().toUtf8() + "/api/v1/new"));
        try {
            TestWait::result(api->download(u"/files/1"_s));
            QFAIL("a redirect to another origin was followed");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), u"offline"_s);
        }
        QTest::qWait(100);
        QVERIFY(stranger->requests().isEmpty());
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestRedirects)
#include "test_redirects.moc"
