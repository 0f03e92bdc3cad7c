#pragma once
// The one client of the platform's service. Every request is built here (site
// address + "/api/v1" + path, the app's headers, the bearer token), bounded by
// one deadline for the whole exchange, and either gives the decoded answer or
// throws exactly one ApiException.
//
//   const JsonRef data = co_await api.get(u"/home"_s);
//   Api::Query query{{u"page"_s, u"2"_s}};
//   const Record page = co_await api.getFull(u"/admin/users"_s, query);
//   Json body{{"ids", {1, 2}}};
//   co_await api.post(u"/notifications/read"_s, std::move(body));
//   co_await api.postFiles(path, fields, u"work[]"_s, files, onProgress);
//   const QByteArray bytes = co_await api.download(link);
//   co_await api.downloadTo(link, sink, onProgress, cancel);   // into a DownloadSink, as it arrives
//
// Name braced lists, JSON bodies and lambdas before the co_await: g++ 12
// mishandles such temporaries inside a co_await expression.

#include "api/api_cancel.h"
#include "api/api_exception.h"
#include "api/json.h"
#include "api/upload_file.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Takes a download's body piece by piece as it arrives (only a successful
// answer's body). While busy() the Api reads no further, and reads on when
// `ready` is emitted (from any thread): a body that comes faster than it can
// be written waits in the network, not in memory. Only the last piece, what
// was left in the reply when it ended (at most Api::downloadReadBuffer), is
// handed over without waiting.
class DownloadSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // false ends the download, which then fails as "offline".
    virtual bool take(QByteArray piece) = 0;
    virtual bool busy() const { return false; }

signals:
    void ready();
};

class Api : public QObject {
    Q_OBJECT
public:
    // Query parameters and text parts of a form, in the order they are sent.
    using Query = QList<QPair<QString, QString>>;
    using Fields = QList<QPair<QString, QString>>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Bytes of the request body sent so far and in all (total is -1 while unknown).
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    // Bytes of a download's body received so far and in all (total is -1 while unknown).
    using DownloadProgress = std::function<void(qint64 received, qint64 total)>;
    // Takes the next piece of a download's body; false stops the download.
    using Sink = std::function<bool(QByteArray piece)>;
    // How the deadline bounds an exchange: as a whole (ordinary requests), or
    // as silence (uploads and downloads): no byte moved for that long, the
    // wait for the answer after the last byte sent included.
    enum class Pace { whole, silence };

    // A whole answer as it arrived: status, headers and body.
    struct RawAnswer {
        int status = 0;
        Headers headers;
        QByteArray body;
        QByteArray sentAuthorization; // the Authorization header the request carried
    };
    // Begins one request on the client and hands back its reply (which the Api
    // then owns), or throws / returns null when the request cannot be started.
    // `target` is empty for the request as built, or the address a same-origin
    // redirect (307, 308) sends the same request to.
    using Starter = std::function<QNetworkReply*(QNetworkAccessManager& client, const QUrl& target)>;
    // Redirects followed within one exchange before it counts as failed.
    static constexpr int maxRedirects = 5;

    static constexpr std::chrono::milliseconds defaultDeadline = std::chrono::seconds(60);
    // What a download takes from the network before its sink has written it.
    static constexpr qint64 downloadReadBuffer = 256 * 1024;
    // The largest answer taken, far above any page: a larger one fails as a bad
    // answer as soon as it is known to be larger, and what came is let go.
    static constexpr qint64 defaultAnswerLimit = 64ll * 1024 * 1024;
    // Downloads (attachments, documents) may be larger than pages, not endless.
    static constexpr qint64 defaultDownloadLimit = 512ll * 1024 * 1024;
    // Answers from this size on are decoded on a pool thread, so the window
    // stays responsive while a large page is read.
    static constexpr qsizetype decodeOffThreadFrom = 256 * 1024;

    // `baseUrl` is the site address, scheme and host without a trailing slash.
    // The Api takes ownership of a client that has no parent of its own.
    Api(QNetworkAccessManager* client, QString baseUrl, std::chrono::milliseconds deadline = defaultDeadline,
        QObject* parent = nullptr);
    ~Api() override;

    QNetworkAccessManager* client() const { return client_; }
    const QString& baseUrl() const { return baseUrl_; }
    std::chrono::milliseconds deadline() const { return deadline_; }

    // Size limits in bytes: of JSON answers and of downloads.
    qint64 answerLimit() const { return answerLimit_; }
    qint64 downloadLimit() const { return downloadLimit_; }
    void setLimits(qint64 answerLimit, qint64 downloadLimit) {
        answerLimit_ = answerLimit;
        downloadLimit_ = downloadLimit;
    }

    // Certificate authorities trusted besides the system's own (a self-hosted
    // school's, from a file the user configured). TLS errors are never ignored.
    void trustAuthorities(const QList<QSslCertificate>& authorities);

    // The bearer token; nullopt while nobody is signed in. Set only by the Session.
    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token) { token_ = std::move(token); }

    // Run on a 401 answer while a token is set, before the error is thrown.
    std::function<void()> onExpired;

    // baseUrl + "/api/v1" + path, with `query` merged over any query already in
    // the path (a given key replaces the same key), form-encoded.
    QUrl uri(const QString& path, const Query& query = {}) const;
    // The `data` member of the answer (null when absent).
    QCoro::Task<JsonRef> get(QString path, Query query = {});
    // The whole decoded answer object (`data`, `meta`, ...).
    QCoro::Task<Record> getFull(QString path, Query query = {});
    // POSTs `body` (a JSON object) and gives the answer's `data`.
    QCoro::Task<JsonRef> post(QString path, Json body = Json::object());
    // The same, sent with `bearer` whatever the token is now: work begun for one
    // sign-in (a test's answers) never goes out as another, nor as nobody.
    QCoro::Task<JsonRef> postAs(std::optional<QString> bearer, QString path, Json body = Json::object());
    // One multipart/form-data POST: the text parts first, in order, then one part
    // per file under `fileField`. `onProgress` follows the upload when given.
    // `cancel`, when given, calls the post off on its `cancelled` signal: the
    // task then fails with the ApiException whose code is "cancelled". The
    // deadline counts silence: a large file on a slow link goes on as long as
    // its bytes move.
    QCoro::Task<JsonRef> postFiles(QString path, Fields fields, QString fileField, QList<UploadFile> files,
                                   Progress onProgress = {}, QPointer<ApiCancel> cancel = {});
    // The answer's body as it came; `path` may start with "/api/v1" or not.
    QCoro::Task<QByteArray> download(QString path);
    // The same, handed to `sink` piece by piece as it arrives, so that a file of
    // any size is never held whole; the deadline counts silence, as for
    // uploads. `onProgress` follows the body; `cancel` calls the download off
    // (the task then fails with the code "cancelled").
    QCoro::Task<> downloadTo(QString path, QPointer<DownloadSink> sink, DownloadProgress onProgress = {},
                             QPointer<ApiCancel> cancel = {});
    // The same into a function, for callers that keep up with any pace.
    QCoro::Task<> downloadTo(QString path, Sink write);

    // The computer's network name for sign-in and registration ("Mac" when unknown).
    static QString deviceName();

    // The error a failure answer stands for, from its status and decoded body
    // (null when the body is not JSON).
    static ApiException failureFor(int status, const Json* decoded);

private:
    friend class TestApi; // checks _headers and _send directly

    // Accept, X-ORLAVI-App and, when signed in, Authorization; made afresh each call.
    Headers _headers() const;
    // The same with `bearer` as the token (none: no Authorization header).
    Headers _headers(const std::optional<QString>& bearer) const;
    // Starts the request and decodes its answer into a JSON object.
    QCoro::Task<Record> _send(Starter start, Pace pace = Pace::whole);
    // Starts the request and waits, within the deadline (counted as `pace`
    // says), for the whole answer, following redirects within the site's
    // origin. Transport failures (any error of the exchange, a corrupt
    // compressed body included), the deadline and redirects anywhere else
    // become the "offline" ApiException; an answer larger than `limit` (the
    // answer limit when 0) becomes "bad_response".
    QCoro::Task<RawAnswer> _guard(Starter start, qint64 limit = 0, Pace pace = Pace::whole);
    // Turns a failure answer (status 400 and above) into the ApiException it
    // stands for (failureFor).
    [[noreturn]] void _throwFor(const RawAnswer& answer);
    // The same with the body already decoded (null when it cannot be decoded).
    [[noreturn]] void _throwFor(const RawAnswer& answer, const Json* decoded);
    // Decodes an answer's body, on a pool thread when it is large; null when it
    // is not JSON that can be read.
    static QCoro::Task<std::shared_ptr<const Json>> _decode(QByteArray body);
    // Decodes a failure answer as _decode does and throws what it stands for.
    QCoro::Task<> _fail(RawAnswer answer);

    QNetworkAccessManager* client_;
    QString baseUrl_;
    std::chrono::milliseconds deadline_;
    qint64 answerLimit_ = defaultAnswerLimit;
    qint64 downloadLimit_ = defaultDownloadLimit;
    // Set only with extra authorities: reading Qt's default configuration
    // loads the TLS library and the system's certificates, which a plain
    // request leaves to the network thread when it first needs them.
    std::optional<QSslConfiguration> tls_;
    std::optional<QString> token_;
};
