#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests. It runs on the test's own
// event loop (no threads), records every request and answers what the test
// scripted for its method and path. Given a TLS identity it speaks HTTPS.
//
//   ScriptedServer server;                       // listens on a free port
//   ScriptedServer secure(authority.identity());  // the same over TLS (support/test_authority.h)
//   Api api(new QNetworkAccessManager, server.url(), 2s);
//   server.on("GET", "/api/v1/home", 200, R"({"data":{"name":"Ada"}})");
//   server.on("POST", "/api/v1/auth/login", ScriptedServer::Answer::dropped());
//   server.once("GET", "/api/v1/me", 401, R"({"error":{"code":"unauthenticated","message":"No."}})");
//   server.on("GET", "/api/v1/slow", Answer::of(200, body).dripping(1, 100ms));  // a byte every 100 ms
//   server.on("GET", "/api/v1/big", Answer::endless("[1,"));                     // a chunked body that never
//   ends
//   ... QTRY_COMPARE(server.requests().size(), 1);
//   server.last().header("Authorization"), server.last().json()["email"], server.last().parts()
//
// `once` answers are used first, in the order scripted; an `on` answer stays for
// every later request until another `on` for the same method and path replaces
// it. Method "*" matches any method. A request that nothing matches is answered
// 404 with an error envelope whose code is "not_scripted".
//
// A slow or stalled link for uploads: the server takes at most `bytes` of what
// clients send per `every` (0 bytes: it stops reading, so the sender's bytes
// stop moving), with a small receive buffer so that the client feels it.
// dropConnections() hangs up on every client at once, as a service that stops.
//
//   server.readSlowly(64 * 1024, 20ms);   // about 3 MB/s
//   server.readSlowly(0, 20ms);           // stalled
//   server.dropConnections();
//
// Note: Qt sends a GET once more on a fresh connection when the connection drops
// before any answer, so a "service down" is `on(..., Answer::dropped())` (then
// `clearScript()` or another `on` when it comes back), not a single `once`.

#include "api/json.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;
struct TlsIdentity;

class ScriptedServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Answer {
        int status = 200;
        QByteArray body;
        Headers headers;                        // besides Content-Length (and Content-Type for JSON)
        std::chrono::milliseconds delay{0};     // before the answer is written
        bool drop = false;                      // close the connection without an answer
        bool json = true;                       // Content-Type: application/json
        std::optional<qint64> declaredLength;   // Content-Length to send instead of the body's (then the
                                                // connection stays open, silent, after the body)
        qsizetype dripBytes = 0;                // when > 0, the answer goes out this many bytes at a time...
        std::chrono::milliseconds dripEvery{0}; // ...one piece per interval
        bool hangUp = false;                    // close the connection once the answer is written
        bool endlessBody = false;               // chunked body repeating `body` until the client hangs up

        static Answer of(int status, QByteArray body) {
            Answer a;
            a.status = status;
            a.body = std::move(body);
            return a;
        }
        static Answer dropped() {
            Answer a;
            a.drop = true;
            return a;
        }
        static Answer empty(int status = 204) {
            Answer a;
            a.status = status;
            a.json = false;
            return a;
        }
        static Answer page(int status) { // a web page, as a proxy or a server's error page sends it
            Answer a = of(status, "<html><body><h1>Error</h1></body></html>");
            a.json = false;
            a.headers.append({QByteArray("Content-Type"), QByteArray("text/html")});
            return a;
        }
        // A chunked body that repeats `chunk` for as long as the client reads.
        static Answer endless(QByteArray chunk) {
            Answer a = of(200, std::move(chunk));
            a.endlessBody = true;
            return a;
        }
        Answer after(std::chrono::milliseconds wait) const {
            Answer a = *this;
            a.delay = wait;
            return a;
        }
        Answer dripping(qsizetype bytes, std::chrono::milliseconds every) const {
            Answer a = *this;
            a.dripBytes = bytes;
            a.dripEvery = every;
            return a;
        }
        Answer declaring(qint64 length) const {
            Answer a = *this;
            a.declaredLength = length;
            return a;
        }
        Answer withStatus(int code) const {
            Answer a = *this;
            a.status = code;
            return a;
        }
        Answer hangingUp() const {
            Answer a = *this;
            a.hangUp = true;
            return a;
        }
        Answer with(QByteArray name, QByteArray value) const {
            Answer a = *this;
            a.headers.append({std::move(name), std::move(value)});
            return a;
        }
    };

    struct Part { // one part of a multipart/form-data body
        QString name;
        std::optional<QString> filename;
        QByteArray contentType;
        Headers headers;
        QByteArray body;
    };

    struct Request {
        QByteArray method;
        QString path;                         // decoded, without the query
        QList<QPair<QString, QString>> query; // form-decoded, in order
        QByteArray rawTarget;                 // the request target exactly as sent
        Headers headers;                      // in order, names as sent
        QByteArray body;

        QByteArray
        header(QByteArrayView name) const; // first match, names case-insensitive; empty when absent
        bool hasHeader(QByteArrayView name) const;
        QString queryValue(QAnyStringView key) const;
        Json json() const;         // the body parsed as JSON (null when it is not JSON)
        QList<Part> parts() const; // the body as multipart/form-data parts
    };

    explicit ScriptedServer(QObject* parent = nullptr);
    explicit ScriptedServer(const TlsIdentity& tls, QObject* parent = nullptr);
    ~ScriptedServer() override;

    // "http://127.0.0.1:<port>" ("https://" over TLS), the site address to give the Api.
    QString url() const;
    quint16 port() const;

    // `path` is the decoded path without the query, "/api/v1" included.
    void on(QByteArray method, QAnyStringView path, Answer answer);
    void on(QByteArray method, QAnyStringView path, int status, QByteArray body) {
        on(std::move(method), path, Answer::of(status, std::move(body)));
    }
    void once(QByteArray method, QAnyStringView path, Answer answer);
    void once(QByteArray method, QAnyStringView path, int status, QByteArray body) {
        once(std::move(method), path, Answer::of(status, std::move(body)));
    }
    void clearScript();

    // Reading pace for what clients send (see above); readSlowly(-1, ...) reads at once again.
    void readSlowly(qsizetype bytes, std::chrono::milliseconds every);
    // Aborts every client connection now.
    void dropConnections();
    // Bytes of requests read so far, all connections together.
    qint64 bytesRead() const { return bytesRead_; }

    const QList<Request>& requests() const { return requests_; }
    const Request& last() const { return requests_.last(); }
    QList<Request> requestsTo(QAnyStringView path) const;
    void clearRequests() { requests_.clear(); }

    // Bytes of answers written so far, all connections together.
    qint64 bytesWritten() const { return bytesWritten_; }
    // Client connections open now.
    int openConnections() const { return int(buffers_.size()); }
    // Connections whose TLS handshake failed (the client refused the certificate).
    int refusedHandshakes() const { return refusedHandshakes_; }

signals:
    void requestArrived(const ScriptedServer::Request& request);

private:
    struct Script {
        QByteArray method;
        QString path;
        Answer answer;
        bool once;
    };
    void _accept();
    void _read(QTcpSocket* socket);
    void _readPaced();
    void _parse(QTcpSocket* socket);
    Answer _answerFor(const Request& request);
    void _write(QTcpSocket* socket, const Answer& answer);
    void _send(QTcpSocket* socket, const QByteArray& bytes);
    void _drip(QTcpSocket* socket, QByteArray rest, qsizetype bytes, std::chrono::milliseconds every);
    void _stream(QTcpSocket* socket, QByteArray chunk);

    QTcpServer* server_;
    QList<Script> scripts_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, bool> busy_; // an answer is still being prepared on this connection
    qint64 bytesWritten_ = 0;
    qint64 bytesRead_ = 0;
    qsizetype paceBytes_ = -1; // -1: read everything as it comes
    QTimer* paceTimer_ = nullptr;
    bool tls_ = false;
    int refusedHandshakes_ = 0;
};

Q_DECLARE_METATYPE(ScriptedServer::Answer) // usable as a column of data-driven tests
