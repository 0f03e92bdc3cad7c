/*
 * Drives the service client through real HTTP exchanges on the loopback interface and checks both
 * ends: what the caller gets back, and what the server recorded of the request. A test sets routes
 * on the server, runs a call to its end through the TestWait helpers, then compares the result or
 * the ApiException. init() and cleanup() give each test and each data row its own server and
 * client, so tokens, routes and kept connections do not carry over. Cases that depend on a short
 * deadline or a broken address build their own client against the same server or none. Many rows
 * rest on timing, so their sizes, paces and deadlines belong together and have to be changed
 * together.
 */
#include "api/api.h"
#include "runner/test_registry.h"
#include "support/json_shapes.h"
#include "support/scripted_server.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedServer::Answer;

// These three texts are compared word for word, so new wording in the client has to be repeated
// here. In the failure table they go with fixed outcomes: offlineText with code "offline" and
// status 0, badResponseText with "bad_response" and the HTTP status received, problemText with
// "error" and a 5xx status.
const QString offlineText = u"Could not reach ORLAVI. Check your internet connection and try again."_s;
const QString badResponseText = u"ORLAVI sent an answer this app does not understand. Try again shortly."_s;
const QString problemText = u"ORLAVI is having a problem right now. Try again in a few minutes."_s;

// `text` inside `depth` lists: [[[...text...]]].

// An object with `count` keys k0, k1, ... in that order, each holding its number.

// A body sent as gzip that is not gzip at all: Qt fails to decompress it.
const QByteArray corruptGzip = "this is not gzip at all";

// A gzip stream cut short: Qt gives what it could decompress, without an error.
QByteArray truncatedGzip() {
    // The text compressed here is a whole JSON object, so what survives of the cut stream lacks
    // the closing quote and brace and cannot be parsed. Without that, a client that ignores the
    // missing end would still find a valid answer.
    const QByteArray deflated = qCompress(QByteArray(R"({"data":")") + QByteArray(5000, 'x') + R"("})");
    // qCompress: 4 bytes of length, then a zlib stream; gzip wraps the same deflate data.
    const QByteArray raw = deflated.mid(4 + 2, deflated.size() - 4 - 2 - 4);
    // Ten bytes of gzip header take the place of the two bytes of zlib header dropped above. Only
    // the first half of the deflate data follows, and no gzip trailer, so nothing in the stream
    // marks its end.
    return QByteArray::fromHex("1f8b0800000000000003") + raw.first(raw.size() / 2);
}

// The most a socket's send buffer holds here: what an upload hands to the
// system at once, before the link's pace shows.
qint64 _sendBuffer() {
    // On Linux this file holds three numbers, the least, the default and the greatest buffer size,
    // and the last one counts here. They are separated by tabs, which simplified() turns into
    // single spaces so that the split gives exactly three values.
    QFile limits(u"/proc/sys/net/ipv4/tcp_wmem"_s);
    if (limits.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> values = limits.readAll().simplified().split(' ');
        // toLongLong() gives 0 for text that is not a number, so the test for a positive value
        // also turns away a file that cannot be understood.
        if (values.size() == 3 && values[2].toLongLong() > 0)
            return values[2].toLongLong();
    }
    // Used where the file does not exist, as on systems other than Linux, or does not hold what is
    // expected. Two places scale with this number: the service's read pace in
    // transfersCountSilence_data() and the size of the upload in transfersCountSilence().
    return 4 * 1024 * 1024;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort() {
    // Port 0 lets the system choose a free port. The number is read before the probe goes out of
    // scope, and its destructor then closes the port, so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// The service client against a scripted server: addresses, headers, the
// failure table, the expiry rule, downloads, uploads and the deadline.
class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServer> server;
    // Declared after the server, so it is also destroyed before it, the same order cleanup()
    // follows: the client never outlives the server it talks to.
    std::unique_ptr<Api> api;

private slots:
    // Test mode points QStandardPaths at separate folders, which keeps the run away from the
    // user's real settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        // The server comes first because the client is built with its address. The 5-second
        // deadline is meant to stay out of the way: tests about time make clients with shorter
        // ones.
        server = std::make_unique<ScriptedServer>();
        api = std::make_unique<Api>(new QNetworkAccessManager, server->url(), 5s);
    }
    void cleanup() {
        api.reset();
        server.reset();
    }

    void uri_data() {
        // The expected column leaves out the scheme, host and port, because the server's address
        // is known only when the test runs; uri() puts it in front.
        QTest::addColumn<QString>("path");
        QTest::addColumn<Api::Query>("query");
        QTest::addColumn<QString>("expected"); // after the site address
        QTest::newRow("plain path") << u"/me"_s << Api::Query{} << u"/api/v1/me"_s;
        QTest::newRow("query") << u"/notifications"_s << Api::Query{{u"before"_s, u"40"_s}}
                               << u"/api/v1/notifications?before=40"_s;
        QTest::newRow("empty query adds no question mark") << u"/me"_s << Api::Query{} << u"/api/v1/me"_s;
        QTest::newRow("path query kept as parsed without a query map")
            << u"/admin/users?page=2"_s << Api::Query{} << u"/api/v1/admin/users?page=2"_s;
        // The new value takes the old one's place and keys not yet present go to the end:
        // page=2&q=x with page=3 and status=active becomes page=3&q=x&status=active.
        QTest::newRow("given key replaces the one in the path")
            << u"/admin/users?page=2&q=x"_s << Api::Query{{u"page"_s, u"3"_s}, {u"status"_s, u"active"_s}}
            << u"/api/v1/admin/users?page=3&q=x&status=active"_s;
        // A space travels as "+", so a real plus sign has to become %2B or the service would read
        // it as a space. The é is sent as its two UTF-8 bytes, %C3%A9.
        QTest::newRow("form-encoded values") << u"/admin/users"_s << Api::Query{{u"q"_s, u"a+b c&d=e/é"_s}}
                                             << u"/api/v1/admin/users?q=a%2Bb+c%26d%3De%2F%C3%A9"_s;
    }
    void uri() {
        QFETCH(QString, path);
        QFETCH(Api::Query, query);
        QFETCH(QString, expected);
        // FullyEncoded matters: the default form of toString() decodes some of the escapes, which
        // would hide the differences this test looks for.
        QCOMPARE(api->uri(path, query).toString(QUrl::FullyEncoded), server->url() + expected);
    }

    void queryReachesTheService() {
        server->on("GET", "/api/v1/admin/users", 200, R"({"data":[]})");
        TestWait::result(api->get(u"/admin/users"_s, {{u"q"_s, u"a+b c&d"_s}, {u"page"_s, u"2"_s}}));
        // The same values as the service reads them after decoding, so the client's encoding and
        // an ordinary form decoder have to agree, in content and in order.
        QCOMPARE(server->last().query,
                 (QList<QPair<QString, QString>>{{u"q"_s, u"a+b c&d"_s}, {u"page"_s, u"2"_s}}));
    }

    void headers() {
        server->on("GET", "/api/v1/me", 200, R"({"data":{}})");
        TestWait::result(api->get(u"/me"_s));
        // The first request is made before any token is set, which shows that the Authorization
        // header is left out altogether rather than sent empty. The app version in the header is
        // written out here and in multipartLayout(), so a new version number means changing both.
        const auto before = server->last();
        QCOMPARE(before.header("Accept"), "application/json");
        QCOMPARE(before.header("X-ORLAVI-App"), "windows/2.1.0");
        QVERIFY(!before.hasHeader("Authorization"));

        api->setToken(u"tok-1"_s);
        TestWait::result(api->get(u"/me"_s));
        QCOMPARE(server->last().header("Authorization"), "Bearer tok-1");
        QCOMPARE(api->_headers(), (Api::Headers{{"Accept", "application/json"},
                                                {"X-ORLAVI-App", "windows/2.1.0"},
                                                {"Authorization", "Bearer tok-1"}}));
    }

    void answers() {
        // "z" before "a" and 3.0 rather than 3 are deliberate: the dump below has to give back the
        // same text, so a JSON type that sorts its keys, or a number that loses its fraction,
        // fails.
        server->on("GET", "/api/v1/list", 200, R"({"data":[{"z":1,"a":3.0}],"meta":{"page":1,"pages":4}})");
        server->on("GET", "/api/v1/nodata", 200, R"({"meta":{}})");

        const JsonRef data = TestWait::result(api->get(u"/list"_s));
        QCOMPARE(QString::fromStdString(data->dump()), uR"([{"z":1,"a":3.0}])"_s);

        // get() hands over only what is under "data", while getFull() keeps the whole object,
        // which is how a caller reaches "meta" and its page count. A missing "data" is no failure:
        // get() then gives null.
        const Record full = TestWait::result(api->getFull(u"/list"_s));
        QCOMPARE(full.obj("meta")->i("pages"), 4);
        QVERIFY(TestWait::result(api->get(u"/nodata"_s)).isNull());
    }

    void postSendsJson() {
        server->on("POST", "/api/v1/things", 201, R"({"data":{"id":7}})");
        const JsonRef data = TestWait::result(api->post(u"/things"_s, Json{{"b", 1}, {"a", "é"}}));
        QCOMPARE(data->at("id").get<int>(), 7);
        QCOMPARE(server->last().header("Content-Type"), "application/json");
        QCOMPARE(server->last().body, QByteArray(R"({"b":1,"a":"é"})"));

        // Without a body the client still sends an empty JSON object, so the service has valid
        // JSON to parse.
        TestWait::result(api->post(u"/things"_s));
        QCOMPARE(server->last().body, QByteArray("{}"));
    }

    // Every row of the failure table, for GET and POST alike: what the service
    // or anything between it and the app may answer, hostile answers included.
    // The client here has a 2-second deadline and takes answers up to 4 MiB.
    void failures_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<ApiException::Fields>("fields");

        // The byte C3 opens a two-byte UTF-8 sequence, but 28 is an ordinary "(" and cannot
        // continue it. The JSON around it is well formed, so only a check of the encoding can
        // refuse this answer.
        const QByteArray invalidUtf8 = "{\"data\":\"caf\xC3\x28\"}";
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST")}) {
            // Streams the method as the first column and returns the row for the rest, so each row
            // below starts at the answer column. The method is also part of the row's name, as in
            // "GET 204 empty", which keeps names distinct over the two rounds of the loop.
            const auto row = [&method](const char* name) -> QTestData& {
                return QTest::addRow("%s %s", method.constData(), name) << method;
            };
            row("dropped connection")
                << Answer::dropped() << u"offline"_s << offlineText << 0 << ApiException::Fields{};
            row("200 list") << Answer::of(200, "[1,2]") << u"bad_response"_s << badResponseText << 200
                            << ApiException::Fields{};
            row("200 number") << Answer::of(200, "3") << u"bad_response"_s << badResponseText << 200
                              << ApiException::Fields{};
            row("200 web page") << Answer::page(200) << u"bad_response"_s << badResponseText << 200
                                << ApiException::Fields{};
            // A success status does not help without the expected object: an empty 204 is refused
            // like a web page sent with 200, and the error keeps the real status.
            row("204 empty") << Answer::empty(204) << u"bad_response"_s << badResponseText << 204
                             << ApiException::Fields{};
            row("200 invalid UTF-8 in a string") << Answer::of(200, invalidUtf8) << u"bad_response"_s
                                                 << badResponseText << 200 << ApiException::Fields{};
            row("200 invalid UTF-8 outside strings")
                << Answer::of(200, "{\"data\":1}\xFF") << u"bad_response"_s << badResponseText << 200
                << ApiException::Fields{};
            row("422 with field errors")
                << Answer::of(
                       422,
                       R"({"error":{"code":"invalid","message":"Check the form.","fields":{"email":"Taken."}}})")
                << u"invalid"_s << u"Check the form."_s << 422
                << ApiException::Fields{{u"email"_s, u"Taken."_s}};
            // The code and the field values need not be strings. The number 7 becomes "7", 3.0
            // stays "3.0" and the list ["x"] becomes "[x]" without its quotes; "z" still comes
            // before "a".
            row("field errors keep order and take text forms")
                << Answer::of(422, R"({"error":{"code":7,"message":"No.","fields":{"z":3.0,"a":["x"]}}})")
                << u"7"_s << u"No."_s << 422 << ApiException::Fields{{u"z"_s, u"3.0"_s}, {u"a"_s, u"[x]"_s}};
            // The challenge header must not change the outcome: the caller gets the service's own
            // code and message, just as for a 401 without it.
            row("401 with an authentication challenge")
                << Answer::of(401, R"({"error":{"code":"unauthenticated","message":"Sign in again."}})")
                       .with("WWW-Authenticate", "Bearer realm=\"api\"")
                << u"unauthenticated"_s << u"Sign in again."_s << 401 << ApiException::Fields{};
            row("500 with a message")
                << Answer::of(500, R"({"error":{"code":"boom","message":"Down for upkeep."}})") << u"boom"_s
                << u"Down for upkeep."_s << 500 << ApiException::Fields{};
            // When a failure has no usable envelope, the status alone picks the words: 500 and
            // above give the general problem text, while the 4xx rows below name their number, as
            // in "Something went wrong (404)".
            row("503 web page") << Answer::page(503) << u"error"_s << problemText << 503
                                << ApiException::Fields{};
            row("404 web page") << Answer::page(404) << u"error"_s
                                << u"Something went wrong (404). Try again."_s << 404
                                << ApiException::Fields{};
            row("404 empty") << Answer::empty(404) << u"error"_s
                             << u"Something went wrong (404). Try again."_s << 404 << ApiException::Fields{};
            row("400 error not an object")
                << Answer::of(400, R"({"error":"bad"})") << u"error"_s
                << u"Something went wrong (400). Try again."_s << 400 << ApiException::Fields{};
            // Null counts as absent, so both the code and the message fall back to the defaults
            // instead of turning into the text "null" or an empty one.
            row("409 null code and message")
                << Answer::of(409, R"({"error":{"code":null,"message":null}})") << u"error"_s
                << u"Something went wrong (409). Try again."_s << 409 << ApiException::Fields{};
            // Each part of the envelope is judged for itself: a list in place of the fields gives
            // no field errors, and the code and message beside it are still used.
            row("403 fields not an object")
                << Answer::of(403, R"({"error":{"code":"no","message":"Not yours.","fields":[1]}})")
                << u"no"_s << u"Not yours."_s << 403 << ApiException::Fields{};
            row("502 invalid UTF-8 envelope") << Answer::of(502, "{\"error\":{\"message\":\"\xC3\x28\"}}")
                                              << u"error"_s << problemText << 502 << ApiException::Fields{};
            row("500 envelope that is a list")
                << Answer::of(500, "[]") << u"error"_s << problemText << 500 << ApiException::Fields{};
            row("500 web page") << Answer::page(500) << u"error"_s << problemText << 500
                                << ApiException::Fields{};

            // Transfers that go wrong on the way.
            row("body cut short") << Answer::of(200, R"({"data":1})").declaring(200).hangingUp()
                                  << u"offline"_s << offlineText << 0 << ApiException::Fields{};
            // The body has 24 bytes and goes out one every 150 ms, about 3.6 seconds in all
            // against a deadline of 2. No single gap comes near the deadline, so only a limit on
            // the whole exchange ends this request.
            row("slow drip past the deadline")
                << Answer::of(200, R"({"data":"a slow answer"})").dripping(1, 150ms) << u"offline"_s
                << offlineText << 0 << ApiException::Fields{};
            // The three compressed rows end differently because of when the damage is noticed.
            // Here Qt reports an error while reading, which counts as a failed transfer. The one
            // cut short gives no error and fails only at parsing, hence "bad_response". With a 503
            // the status is already a failure and decides the result.
            row("corrupt compressed body") << Answer::of(200, corruptGzip).with("Content-Encoding", "gzip")
                                           << u"offline"_s << offlineText << 0 << ApiException::Fields{};
            row("compressed body cut short")
                << Answer::of(200, truncatedGzip()).with("Content-Encoding", "gzip") << u"bad_response"_s
                << badResponseText << 200 << ApiException::Fields{};
            row("corrupt compressed failure") << Answer::of(503, corruptGzip).with("Content-Encoding", "gzip")
                                              << u"error"_s << problemText << 503 << ApiException::Fields{};

            // Answers too large to take: told by their length, or found out while they arrive.
            row("declared larger than the limit")
                << Answer::of(200, "{").declaring(5 * 1024 * 1024) << u"bad_response"_s << badResponseText
                << 200 << ApiException::Fields{};
            row("larger than the limit")
                << Answer::of(200, R"({"data":")" + QByteArray(5 * 1024 * 1024, 'x') + R"("})")
                << u"bad_response"_s << badResponseText << 200 << ApiException::Fields{};
            // This body has no end, so waiting for it before measuring would never finish: the
            // client has to count bytes as they arrive and stop at its limit.
            row("endless body") << Answer::endless(R"([1,)") << u"bad_response"_s << badResponseText << 200
                                << ApiException::Fields{};
            // Going past the size limit outranks the failure status: the result is "bad_response"
            // with the generic text, not "error" with the problem text, though the 500 is still
            // reported.
            row("endless failure body")
                << Answer::endless("<p>").with("Content-Type", "text/html").withStatus(500)
                << u"bad_response"_s << badResponseText << 500 << ApiException::Fields{};

            // Deep and wide answers.
            row("200 nested 100,000 deep then a key")
                << Answer::of(200, R"({"data":)" + JsonShapes::nested(100000) + R"(,"more":1})")
                << u"bad_response"_s << badResponseText << 200 << ApiException::Fields{};
            // The object around "data" is a level of its own, so maxJsonDepth lists inside it make
            // maxJsonDepth + 1 levels, the smallest depth that has to be refused.
            row("200 nested one level too deep")
                << Answer::of(200, R"({"data":)" + JsonShapes::nested(maxJsonDepth) + "}")
                << u"bad_response"_s << badResponseText << 200 << ApiException::Fields{};
            // The depth limit refuses the whole envelope, not just the message, so the code "x" is
            // lost as well and the defaults for a 500 apply.
            row("500 message nested 10,000 deep")
                << Answer::of(500, R"({"error":{"code":"x","message":)" +
                                       JsonShapes::nested(10000, R"("deep")") + "}}")
                << u"error"_s << problemText << 500 << ApiException::Fields{};
            // The outer object and the "error" object take two levels, which leaves maxJsonDepth -
            // 2 for the lists and reaches the limit exactly. The message is then the nested list
            // as text: as many opening brackets, the word without quotes, and as many closing
            // ones.
            row("422 message nested deep but within the limit")
                << Answer::of(422, R"({"error":{"code":"x","message":)" +
                                       JsonShapes::nested(maxJsonDepth - 2, R"("deep")") + "}}")
                << u"x"_s
                << QString(u"["_s.repeated(maxJsonDepth - 2) + u"deep"_s + u"]"_s.repeated(maxJsonDepth - 2))
                << 422 << ApiException::Fields{};
            // Built in the same order as the wide object's keys, each number as text ("k0" with
            // "0", "k1" with "1"), since the list of fields is compared entry by entry.
            ApiException::Fields manyFields;
            for (int k = 0; k < 100000; ++k)
                manyFields.append({u"k%1"_s.arg(k), QString::number(k)});
            row("422 with 100,000 field errors")
                << Answer::of(422, R"({"error":{"code":"invalid","message":"Check.","fields":)" +
                                       JsonShapes::wideObject(100000) + "}}")
                << u"invalid"_s << u"Check."_s << 422 << manyFields;
        }
    }
    void failures() {
        QFETCH(QByteArray, method);
        QFETCH(Answer, answer);
        server->on(method, "/api/v1/x", answer);
        // This client has a shorter deadline than the shared one, so the slow rows end soon. The
        // first limit below is for answers and the second for downloads, the order
        // downloadTransfers() relies on too.
        Api hostile(new QNetworkAccessManager, server->url(), 2s);
        hostile.setLimits(4 * 1024 * 1024, 4 * 1024 * 1024);
        const auto error = method == "GET" ? TestWait::failure(hostile.get(u"/x"_s))
                                           : TestWait::failure(hostile.post(u"/x"_s, Json{{"a", 1}}));
        // Checked before anything is read from it: a request that unexpectedly succeeds leaves no
        // exception to look at.
        QVERIFY(error);
        QTEST(error->code(), "code");
        QTEST(error->message(), "message");
        QTEST(error->status(), "status");
        QTEST(error->fields(), "fields");
        if (answer.endlessBody) {
            // Refused at once and let go: the connection closes while the client lives on.
            QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, 10000);
            // The client stops at 4 MiB, but the server can have written more by then, since
            // socket buffers on both sides take data ahead of the reader. The bound leaves room
            // for that and still catches a client that keeps on reading.
            QVERIFY2(server->bytesWritten() < 16 * 1024 * 1024,
                     qPrintable(QString::number(server->bytesWritten())));
        }
    }

    void transportFailuresAreOffline_data() {
        QTest::addColumn<QString>("baseUrl");
        // The four addresses fail at different stages: connecting, looking up the name (the
        // .invalid ending is reserved and never resolves), parsing the address (a space in the
        // host), and choosing a protocol. The caller must not see any difference between them.
        QTest::newRow("refused connection") << u"http://127.0.0.1:%1"_s.arg(closedPort());
        QTest::newRow("unresolvable name") << u"http://no-such-host.invalid"_s;
        QTest::newRow("unparsable address") << u"http://exa mple:99999"_s;
        QTest::newRow("unsupported scheme") << u"gopher://127.0.0.1"_s;
    }
    void transportFailuresAreOffline() {
        QFETCH(QString, baseUrl);
        Api offline(new QNetworkAccessManager, baseUrl, 5s);
        // Ordinary requests, downloads and uploads are all tried, because each has to map a
        // transport failure to the same code, text and status 0.
        for (auto error :
             {TestWait::failure(offline.get(u"/me"_s)), TestWait::failure(offline.download(u"/files/1"_s)),
              TestWait::failure(offline.postFiles(u"/up"_s, {}, u"f"_s, {}))}) {
            QVERIFY(error);
            QCOMPARE(error->code(), u"offline"_s);
            QCOMPARE(error->message(), offlineText);
            QCOMPARE(error->status(), 0);
        }
    }

    // A starter that throws, or that returns no reply at all, has to end as an ordinary failure of
    // the task; neither the foreign exception nor the null pointer may get through to the caller.
    void starterThatFailsIsOffline() {
        const auto error =
            TestWait::failure(api->_send([](QNetworkAccessManager&, const QUrl&) -> QNetworkReply* {
                throw std::runtime_error("cannot start");
            }));
        QVERIFY(error);
        QCOMPARE(error->code(), u"offline"_s);
        QVERIFY(TestWait::failure(
            api->_send([](QNetworkAccessManager&, const QUrl&) -> QNetworkReply* { return nullptr; })));
    }

    void expiry_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("runs");
        // Only a 401 to a request that carried a token means the session has ended. Without a
        // token it is a refused sign-in, and a 403 means the token is known but not enough. In
        // each case the caller still receives the error itself.
        QTest::newRow("401 while signed in") << true << 401 << 1;
        QTest::newRow("401 without a token (wrong password)") << false << 401 << 0;
        QTest::newRow("403 while signed in") << true << 403 << 0;
    }
    void expiry() {
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(int, runs);
        int expired = 0;
        api->onExpired = [&] { ++expired; };
        if (withToken)
            api->setToken(u"tok"_s);
        server->on("GET", "/api/v1/me", status,
                   R"({"error":{"code":"unauthenticated","message":"Sign in."}})");
        const auto error = TestWait::failure(api->get(u"/me"_s));
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        QCOMPARE(error->message(), u"Sign in."_s);
        QCOMPARE(expired, runs);
    }

    // An answer to a request sent with a token that has since been replaced says
    // nothing about the token now in use.
    void expiryIgnoresAnswersForAnOlderToken() {
        int expired = 0;
        api->onExpired = [&] { ++expired; };
        api->setToken(u"child"_s);
        // The delay holds the answer back long enough for the token to be replaced while the
        // request is under way.
        server->on("GET", "/api/v1/slow", Answer::of(401, "{}").after(200ms));
        auto pending = api->get(u"/slow"_s);
        // The token may change only once the server has the request. Changed earlier, the request
        // might go out with the new token, and the 401 would then rightly count as an expiry.
        QTRY_COMPARE(server->requests().size(), 1);
        api->setToken(u"parent"_s);
        const auto error = TestWait::failure(std::move(pending));
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QCOMPARE(expired, 0);
    }

    void download_data() {
        QTest::addColumn<QString>("path");
        // A file's path may come with the API prefix or without it; both must ask for the same
        // target, with the prefix neither doubled nor missing.
        QTest::newRow("with prefix") << u"/api/v1/files/9"_s;
        QTest::newRow("without prefix") << u"/files/9"_s;
    }
    void download() {
        QFETCH(QString, path);
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end: 3 binary bytes and the 8 of "not json" make 11. This also shows that a
        // download is not read as JSON.
        const QByteArray binary("\x00\xFF\xFEnot json", 11);
        server->on("GET", "/api/v1/files/9", Answer::of(200, binary).with("Content-Type", "application/pdf"));
        api->setToken(u"tok"_s);
        QCOMPARE(TestWait::result(api->download(path)), binary);
        QCOMPARE(server->last().rawTarget, "/api/v1/files/9");
        QCOMPARE(server->last().header("Authorization"), "Bearer tok");
    }

    // What a download may run into besides a failure status. Files are asked
    // for without a content coding, so one sent anyway cannot be checked and
    // is refused; downloads have a limit of their own, above the answers'.
    void downloadTransfers_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("code"); // empty: the bytes arrive
        // The test sets 1024 bytes for answers and 4096 for downloads, so 3000 passes only if the
        // download limit is the one applied, and 5000 is over both.
        QTest::newRow("within the download limit, beyond the answer limit")
            << Answer::of(200, QByteArray(3000, 'x')).with("Content-Type", "application/pdf") << QString();
        QTest::newRow("beyond the download limit")
            << Answer::of(200, QByteArray(5000, 'x')) << u"bad_response"_s;
        QTest::newRow("endless") << Answer::endless("%PDF") << u"bad_response"_s;
        QTest::newRow("corrupt compressed body")
            << Answer::of(200, corruptGzip).with("Content-Encoding", "gzip") << u"bad_response"_s;
        QTest::newRow("compressed body cut short")
            << Answer::of(200, truncatedGzip()).with("Content-Encoding", "gzip") << u"bad_response"_s;
        // "identity" names the absence of a coding, so this header must not be refused along with
        // the real codings.
        QTest::newRow("explicitly not compressed")
            << Answer::of(200, "plain").with("Content-Encoding", "identity") << QString();
        QTest::newRow("body cut short")
            << Answer::of(200, "%PDF-1").declaring(100).hangingUp() << u"offline"_s;
    }
    void downloadTransfers() {
        QFETCH(Answer, answer);
        QFETCH(QString, code);
        api->setLimits(1024, 4096);
        server->on("GET", "/api/v1/files/9", answer);
        // Whole, and piece by piece as downloads into files go.
        for (const bool streamed : {false, true}) {
            std::optional<ApiException> failure;
            QByteArray bytes;
            try {
                if (streamed) {
                    Api::Sink write = [&bytes](QByteArray piece) {
                        bytes += piece;
                        return true;
                    };
                    // downloadTo() has no result of its own, the bytes having gone to the sink,
                    // whereas download() returns them whole. Both have to end in the same code for
                    // the same answer.
                    TestWait::result(api->downloadTo(u"/files/9"_s, std::move(write)));
                } else {
                    bytes = TestWait::result(api->download(u"/files/9"_s));
                }
            } catch (const ApiException& error) {
                failure = error;
            }
            QCOMPARE(server->last().header("Accept-Encoding"), "identity");
            if (code.isEmpty()) {
                QVERIFY(!failure);
                QCOMPARE(bytes, answer.body);
            } else {
                QVERIFY2(failure, streamed ? "streamed" : "whole");
                QCOMPARE(failure->code(), code);
                // Pieces may reach a sink before a transfer fails, for instance before the limit
                // is passed, so bytes are not ruled out for the other failures. A content coding
                // is known from the headers, before the first piece.
                if (answer.headers.contains({"Content-Encoding", "gzip"}))
                    QVERIFY(bytes.isEmpty()); // nothing of a coded body reaches the file
            }
        }
    }

    void downloadFailure() {
        // A failed download carries the usual JSON envelope instead of a file, and its code has to
        // come through as it does for get().
        server->on("GET", "/api/v1/files/9", 404, R"({"error":{"code":"missing","message":"Gone."}})");
        const auto error = TestWait::failure(api->download(u"/files/9"_s));
        QVERIFY(error);
        QCOMPARE(error->code(), u"missing"_s);
        QCOMPARE(error->status(), 404);
    }

    void multipartLayout() {
        server->on("POST", "/api/v1/schools/a/assignments/3/submit", 200, R"({"data":{"ok":true}})");
        api->setToken(u"tok"_s);
        const QByteArray big(300 * 1024, 'x');
        // Both start at -1 so that a progress callback that is never called shows: the two would
        // still be equal, but the total could not match the body's size.
        qint64 lastSent = -1, lastTotal = -1;
        // The fields go first and the files after them, each in the given order. The first file
        // holds a line break followed by two dashes, the way a multipart delimiter begins, and has
        // to arrive unchanged.
        const JsonRef data = TestWait::result(api->postFiles(
            u"/schools/a/assignments/3/submit"_s, {{u"body"_s, u"My work é"_s}, {u"remove[]"_s, u"4"_s}},
            u"work[]"_s,
            {UploadFile{u"essay.pdf"_s, "%PDF-1\r\n--x"}, UploadFile{u"big \"quoted\".bin"_s, big}},
            [&](qint64 sent, qint64 total) {
                lastSent = sent;
                lastTotal = total;
            }));
        QVERIFY(data->at("ok").get<bool>());

        const auto request = server->last();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.header("Authorization"), "Bearer tok");
        QCOMPARE(request.header("X-ORLAVI-App"), "windows/2.1.0");
        const auto parts = request.parts();
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0].name, u"body"_s);
        QVERIFY(!parts[0].filename);
        QCOMPARE(parts[0].body, u"My work é"_s.toUtf8());
        QCOMPARE(parts[1].name, u"remove[]"_s);
        QCOMPARE(parts[1].body, "4");
        QCOMPARE(parts[2].name, u"work[]"_s);
        QCOMPARE(parts[2].filename, u"essay.pdf"_s);
        QCOMPARE(parts[2].contentType, "application/octet-stream");
        QCOMPARE(parts[2].body, "%PDF-1\r\n--x");
        QCOMPARE(parts[3].name, u"work[]"_s);
        // A quote in a file name cannot end the header value early.
        QCOMPARE(parts[3].filename, u"big %22quoted%22.bin"_s);
        QCOMPARE(parts[3].body.size(), big.size());
        QCOMPARE(lastSent, lastTotal);
        // The total covers the whole request body, with the boundaries and part headers, not just
        // the files' bytes, so progress reaches its end only when all of it has gone.
        QCOMPARE(lastTotal, request.body.size());
    }

    // A large answer is decoded on a pool thread, so the window stays
    // responsive; the result is the same as for a small one.
    void largeAnswersAreDecodedOffTheInterfaceThread() {
        // Static because Qt takes the message handler as a plain function pointer: the lambda may
        // not capture, but it can use a static variable. It is cleared first since it would
        // outlive a single run of the test.
        static QList<QPair<QString, bool>> messages; // text, logged on the interface thread
        messages.clear();
        QLoggingCategory::setFilterRules(u"orlavi.api.debug=true"_s);
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                // The handler runs on whichever thread writes the message, so the current thread
                // at this point tells where the decoding took place.
                messages.append({text, QThread::currentThread() == qApp->thread()});
            });
        const auto offThread = [] {
            return std::count_if(messages.cbegin(), messages.cend(), [](const auto& m) {
                return m.first.contains(u"off the interface thread"_s) && !m.second;
            });
        };
        QByteArray rows;
        for (int k = 0; k < 20000; ++k)
            rows += (k ? ",{\"id\":" : "{\"id\":") + QByteArray::number(k) + R"(,"name":"row","score":2.0})";
        server->on("GET", "/api/v1/large", 200, R"({"data":[)" + rows + "]}");
        server->on("GET", "/api/v1/small", 200, R"({"data":[{"id":1}]})");

        const QList<Record> large = asList(TestWait::result(api->get(u"/large"_s)));
        const auto afterLarge = offThread();
        const QList<Record> small = asList(TestWait::result(api->get(u"/small"_s)));
        const auto afterSmall = offThread();
        // The handler and the filter rules are put back before the first comparison, because a
        // failing QCOMPARE returns from the test at once and would leave them in place for the
        // tests that follow.
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules(QString());

        // Guards the premise: if the threshold were raised above this body's size, the count below
        // would say nothing about large answers.
        QVERIFY(rows.size() > Api::decodeOffThreadFrom);
        QCOMPARE(large.size(), 20000);
        QCOMPARE(large.last().i("id"), 19999);
        QCOMPARE(large.last().s("score"), u"2.0"_s);
        QCOMPARE(small.size(), 1);
        QCOMPARE(afterLarge, 1);
        QCOMPARE(afterSmall, 1); // the small one was decoded in place
    }

    void deadlineBoundsTheWholeExchange() {
        Api hasty(new QNetworkAccessManager, server->url(), 150ms);
        server->on("GET", "/api/v1/slow", Answer::of(200, R"({"data":1})").after(2s));
        QElapsedTimer clock;
        clock.start();
        const auto error = TestWait::failure(hasty.get(u"/slow"_s));
        QVERIFY(error);
        QCOMPARE(error->code(), u"offline"_s);
        // The bound lies well above the 150 ms deadline, for slow machines, but below the 2
        // seconds the answer takes, so it shows that the deadline ended the request.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));

        // Within the deadline the answer is taken as usual.
        server->on("GET", "/api/v1/quick", Answer::of(200, R"({"data":2})").after(20ms));
        QCOMPARE(TestWait::result(hasty.get(u"/quick"_s))->get<int>(), 2);
    }

    // Uploads and downloads go on past the deadline as long as their bytes
    // move; it counts silence instead: a stall, or the wait for the answer
    // once the last byte has gone. Ordinary requests keep the whole deadline
    // (the "slow drip past the deadline" row of the failure table).
    void transfersCountSilence_data() {
        QTest::addColumn<QString>("kind");       // "download", "stream" (downloadTo) or "upload"
        QTest::addColumn<Answer>("answer");      // the service's answer
        QTest::addColumn<qsizetype>("readPace"); // what the service reads of an upload per 20 ms; -1 all
        QTest::addColumn<bool>("arrives");
        const QByteArray file(64 * 1024, 'f');
        const Answer stored = Answer::of(200, R"({"data":{"stored":true}})");
        for (const char* kind : {"download", "stream"}) {
            // 64 KiB in pieces of 2 KiB every 40 ms is 32 pieces and about 1280 ms, more than
            // twice the 500 ms deadline, while each silence lasts only 40 ms.
            QTest::addRow("%s trickling for twice the deadline", kind)
                << QString::fromLatin1(kind) << Answer::of(200, file).dripping(2 * 1024, 40ms)
                << qsizetype(-1) << true;
            // 1000 bytes arrive, 65536 were announced, and then nothing more comes while the
            // connection stays open, so only the count of silence can end it.
            QTest::addRow("%s stalling half way", kind)
                << QString::fromLatin1(kind) << Answer::of(200, file.first(1000)).declaring(file.size())
                << qsizetype(-1) << false;
            // The wait for the first byte is silence too: 1200 ms without a head is past the 500
            // ms deadline, however fast the file would come afterwards.
            QTest::addRow("%s whose head comes late", kind)
                << QString::fromLatin1(kind) << Answer::of(200, file).after(1200ms) << qsizetype(-1) << false;
        }
        // The system's send buffer takes that much of an upload at once, and
        // gives it to the link after what counts as the last byte: it drains
        // here in half the deadline.
        QTest::newRow("upload trickling for twice the deadline")
            << u"upload"_s << stored << qsizetype(_sendBuffer() / 12) << true;
        // The service reads nothing, so the upload moves only until the buffers in between are
        // full and then stands still.
        QTest::newRow("upload stalled") << u"upload"_s << stored << qsizetype(0) << false;
        QTest::newRow("upload answered late after its last byte")
            << u"upload"_s << stored.after(1200ms) << qsizetype(-1) << false;
        QTest::newRow("upload answered within the deadline after its last byte")
            << u"upload"_s << stored.after(200ms) << qsizetype(-1) << true;
    }
    void transfersCountSilence() {
        QFETCH(QString, kind);
        QFETCH(Answer, answer);
        QFETCH(qsizetype, readPace);
        QFETCH(bool, arrives);
        Api transfers(new QNetworkAccessManager, server->url(), 500ms);
        server->on("GET", "/api/v1/files/9", answer.with("Content-Type", "application/octet-stream"));
        server->on("POST", "/api/v1/up", answer);
        // A negative pace leaves the server reading at full speed. With a twelfth of the send
        // buffer every 20 ms, one buffer drains in about 240 ms and the upload of five buffers
        // takes about 1200 ms.
        if (readPace >= 0)
            server->readSlowly(readPace, 20ms);
        // About 60 reads of the service's pace, the first fifth taken at once.
        const QByteArray upload(5 * _sendBuffer(), 'u');
        QElapsedTimer clock;
        clock.start();
        std::optional<ApiException> error;
        QByteArray received;
        if (kind == u"download"_s) {
            error = TestWait::failure(transfers.download(u"/files/9"_s));
        } else if (kind == u"stream"_s) {
            Api::Sink write = [&received](QByteArray piece) {
                received += piece;
                return true;
            };
            error = TestWait::failure(transfers.downloadTo(u"/files/9"_s, std::move(write)));
        } else {
            error = TestWait::failure(
                transfers.postFiles(u"/up"_s, {}, u"work[]"_s, {UploadFile{u"big.bin"_s, upload}}));
        }
        const qint64 took = clock.elapsed();
        if (arrives) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
            // Without this check a slow row could pass by finishing early and prove nothing.
            // Uploads read at full speed are left out, as they are not meant to take long.
            if (kind != u"upload"_s || readPace > 0) // it did outlast the deadline
                QVERIFY2(took > 1000, qPrintable(QString::number(took)));
            if (kind == u"stream"_s)
                QCOMPARE(received.size(), answer.body.size());
            if (kind == u"upload"_s)
                QCOMPARE(server->last().parts().value(0).body.size(), upload.size());
        } else {
            QVERIFY(error);
            QCOMPARE(error->code(), u"offline"_s);
        }
    }

    // A post whose connection drops after the service has read it is not sent
    // again behind the caller's back (Qt would, once): the service may have
    // stored it, and only the user decides to send again. A GET may be.
    void postsAreSentOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("JSON post") << u"post"_s;
        QTest::newRow("multipart post") << u"files"_s;
    }
    void postsAreSentOnce() {
        QFETCH(QString, kind);
        server->on("GET", "/api/v1/warm", 200, R"({"data":1})");
        // The server hangs up without answering, so from the client's side it stays unknown
        // whether the post was handled.
        server->on("POST", "/api/v1/up", Answer::dropped());
        // The same kept-alive connection, as a page's fetch leaves it.
        QVERIFY(!TestWait::failure(api->get(u"/warm"_s)));
        const auto error =
            kind == u"post"_s
                ? TestWait::failure(api->post(u"/up"_s, Json{{"reason", "sick"}}))
                : TestWait::failure(api->postFiles(u"/up"_s, {{u"body"_s, u"text"_s}}, u"work[]"_s,
                                                   {UploadFile{u"a.pdf"_s, QByteArray(100 * 1024, 'a')}}));
        QVERIFY(error);
        QCOMPARE(error->code(), u"offline"_s);
        // Gives a second sending time to reach the server; counted at once, a late repeat would be
        // missed.
        QTest::qWait(100);
        QCOMPARE(server->requestsTo(u"/api/v1/up"_s).size(), 1);
    }

    // A download written at its own pace: while the sink is busy nothing more
    // is read, and what comes waits in the network rather than in memory.
    void downloadWaitsForABusySink() {
        // Each piece keeps this sink busy for 5 ms before it asks for more. It needs no Q_OBJECT,
        // which a class inside a function cannot have, because the ready() signal comes from the
        // base class.
        class SlowSink : public DownloadSink {
        public:
            QByteArray taken;
            bool full = false;
            int takenWhileBusy = 0;
            bool take(QByteArray piece) override {
                if (full)
                    ++takenWhileBusy;
                taken += piece;
                full = true;
                // The flag is cleared before ready() is emitted, since whoever hears the signal
                // may offer the next piece at once and asks busy() first. With the sink as the
                // timer's context, the call is dropped if the sink is gone.
                QTimer::singleShot(5ms, this, [this] {
                    full = false;
                    emit ready();
                });
                return true;
            }
            bool busy() const override { return full; }
        };
        // The pattern repeats every 251 bytes, a prime number, so it does not line up with pieces
        // sized in powers of two: a piece lost, doubled or out of place changes the content. At k
        // = 20, for example, the byte is 260 % 251 = 9.
        QByteArray body(4 * 1024 * 1024, '\0');
        for (qsizetype k = 0; k < body.size(); ++k)
            body[k] = char(k * 13 % 251);
        server->on("GET", "/api/v1/files/big", Answer::of(200, body).with("Content-Type", "application/pdf"));
        SlowSink sink;
        qint64 lastReceived = 0, lastTotal = 0;
        Api::DownloadProgress progress = [&](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
        };
        TestWait::done(api->downloadTo(u"/files/big"_s, QPointer<DownloadSink>(&sink), progress));
        QCOMPARE(sink.taken.size(), body.size());
        QVERIFY(sink.taken == body);
        // Only what was left in the reply when it ended comes without waiting.
        QVERIFY2(sink.takenWhileBusy <= 1, qPrintable(QString::number(sink.takenWhileBusy)));
        QCOMPARE(lastReceived, body.size());
        QCOMPARE(lastTotal, body.size());
    }

    void downloadCanBeCancelled() {
        // 64 KiB at 1 KiB every 20 ms would take about 1.3 seconds, so a cancel after the first 2
        // KiB or so falls well inside the transfer.
        server->on(
            "GET", "/api/v1/files/9",
            Answer::of(200, QByteArray(64 * 1024, 'x')).dripping(1024, 20ms).with("Content-Type", "a/b"));
        ApiCancel cancel;
        QByteArray received;
        Api::Sink write = [&received, &cancel](QByteArray piece) {
            received += piece;
            // The cancel is asked for from the event loop, not from inside the sink while the
            // client is still handing over a piece. Pieces that arrive before it takes effect ask
            // again, so cancelling more than once has to be harmless.
            if (received.size() >= 2048)
                QTimer::singleShot(0, &cancel, &ApiCancel::cancel);
            return true;
        };
        const std::unique_ptr<DownloadSink> sink = [&] {
            // Wraps the function as a DownloadSink, because the call below passes a sink object
            // together with the cancel handle.
            class Into : public DownloadSink {
            public:
                explicit Into(Api::Sink w)
                    : w_(std::move(w)) {}
                bool take(QByteArray piece) override { return w_(std::move(piece)); }
                Api::Sink w_;
            };
            return std::make_unique<Into>(write);
        }();
        const auto error = TestWait::failure(api->downloadTo(
            u"/files/9"_s, QPointer<DownloadSink>(sink.get()), {}, QPointer<ApiCancel>(&cancel)));
        QVERIFY(error);
        QCOMPARE(error->code(), u"cancelled"_s);
        QVERIFY(received.size() < 64 * 1024);
        // Cancelling has to close the connection as well, not just end the task; otherwise the
        // server would go on sending the rest of the file.
        QTRY_COMPARE(server->openConnections(), 0);
    }

    void deviceName() {
        // The name differs from machine to machine, so only its form can be checked: there is one,
        // and it has no spaces around it.
        const QString name = Api::deviceName();
        QVERIFY(!name.isEmpty());
        QCOMPARE(name, name.trimmed());
    }
};

// The include after this line has to stay at the end of the file: moc's output for a Q_OBJECT
// class defined in a .cpp file needs the full class definition before it.
ORLAVI_TEST_GUILESS_MAIN(TestApi)
#include "test_api.moc"
