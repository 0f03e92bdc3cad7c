#include "api/api.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Redirects are followed only within the site's origin. A redirect anywhere
// else fails the request as "offline", and the other server never sees the
// token or the body: two loopback servers stand for the site and a stranger.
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
        for (const QByteArray method : {QByteArray("GET"), QByteArray("POST")}) {
            for (const int status : {302, 307}) {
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
            // A 307 repeats the request; after a 302 comes a GET without a body, as browsers do.
            QCOMPARE(site->last().method, status == 307 ? method : QByteArray("GET"));
            QCOMPARE(site->last().body, status == 307 ? site->requests().first().body : QByteArray());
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

    void downloadsFollowTheSameRule() {
        site->on("GET", "/api/v1/files/1",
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

QTEST_GUILESS_MAIN(TestRedirects)
#include "test_redirects.moc"
