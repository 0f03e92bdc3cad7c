#include "api/api.h"
#include "api/log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QFuture>
#include <QHostInfo>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr auto _prefix = "/api/v1"_L1;
constexpr auto _appIdentity = "windows/2.1.0"_L1;

ApiException _offline() {
    return ApiException(u"offline"_s,
                        u"Could not reach ORLAVI. Check your internet connection and try again."_s, 0);
}

ApiException _cancelled() {
    return ApiException(u"cancelled"_s, u"Cancelled."_s, 0);
}

ApiException _badResponse(int status) {
    return ApiException::badResponse(status);
}

// The decoded body shared as a root for handles, or null when it cannot be read.
std::shared_ptr<const Json> _decodeNow(const QByteArray& body) {
    std::optional<Json> value = decodeJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!value)
        return nullptr;
    return std::make_shared<const Json>(std::move(*value));
}

QFuture<std::shared_ptr<const Json>> _decodeOnPool(QByteArray body) {
    auto promise = std::make_shared<QPromise<std::shared_ptr<const Json>>>();
    QFuture<std::shared_ptr<const Json>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body = std::move(body)] {
        std::shared_ptr<const Json> decoded;
        try {
            decoded = _decodeNow(body);
        } catch (...) { // out of memory: the answer counts as unreadable
        }
        qCDebug(lcApi) << "decoded" << body.size() << "bytes off the interface thread";
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    return future;
}

// One query component, form-encoded: unreserved characters kept, space as '+',
// everything else (also '+', '&', '=') percent-encoded.
QByteArray _formEncode(const QString& text) {
    return QUrl::toPercentEncoding(text).replace("%20", "+");
}

QString _formDecode(QByteArrayView text) {
    QByteArray bytes = text.toByteArray();
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

Api::Query _queryItems(const QUrl& url) {
    Api::Query items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            items.append({_formDecode(pair), QString()});
        else
            items.append({_formDecode(QByteArrayView(pair).first(eq)),
                          _formDecode(QByteArrayView(pair).sliced(eq + 1))});
    }
    return items;
}

// Quotes in a multipart header value are written as a browser writes them, so a
// file name can never end the header early or add one of its own.
QByteArray _dispositionValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

QByteArray _methodOf(const QNetworkReply* reply) {
    switch (reply->operation()) {
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    default:
        return reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// Whether the body came in a content coding (gzip, ...) that was not undone.
bool _encoded(const Api::Headers& headers) {
    for (const auto& [name, value] : headers)
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty() &&
            value.trimmed().compare("identity", Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

bool _sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare("https"_L1, Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// Failures of the exchange itself, as opposed to the error Qt derives from an
// HTTP failure status: these mean no complete answer came.
bool _isTransportFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return false;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return error < QNetworkReply::ContentAccessDenied; // connection, TLS and proxy errors
    }
}

// Whether the exchange failed on the way, whatever its status said. Qt reports
// errors of its own for failure statuses (ContentNotFoundError for a 404); with
// a status below 400 any error at all is a failure of the transfer, such as a
// compressed body that does not decompress (which leaves an empty body).
bool _failedInTransit(QNetworkReply::NetworkError error, int status) {
    if (error == QNetworkReply::NoError)
        return false;
    return status < 400 || _isTransportFailure(error);
}

// A request body that goes out once. Qt 6.4 sends a POST again by itself when
// its connection closes before the answer comes, even after the service has
// read it all, which would hand the same work in twice: once read, this body
// gives nothing more (Qt may rewind it, as it does for every 307, but not read
// it again), so that a second sending fails where the caller sees it, and
// nothing is retried but by the user. Held as pieces, so files are not copied.
class OnceBody : public QIODevice {
public:
    OnceBody(QList<QByteArray> pieces, QObject* parent)
        : QIODevice(parent)
        , pieces_(std::move(pieces)) {
        for (const QByteArray& piece : std::as_const(pieces_))
            size_ += piece.size();
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 position) override {
        if (started_ && position < pos())
            rewound_ = true;
        return QIODevice::seek(position);
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        if (rewound_)
            return -1; // a second sending
        started_ = true;
        qint64 at = pos(), copied = 0;
        for (const QByteArray& piece : std::as_const(pieces_)) {
            if (copied == most)
                break;
            if (at >= piece.size()) {
                at -= piece.size();
                continue;
            }
            const qint64 n = std::min<qint64>(piece.size() - at, most - copied);
            std::memcpy(data + copied, piece.constData() + at, size_t(n));
            copied += n;
            at = 0;
        }
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QList<QByteArray> pieces_;
    qint64 size_ = 0;
    bool started_ = false;
    bool rewound_ = false;
};

// A multipart/form-data body as browsers send it: the text parts, then one
// part per file under `fileField`.
QList<QByteArray> _multipart(const QByteArray& boundary, const Api::Fields& fields, const QString& fileField,
                             const QList<UploadFile>& files) {
    QList<QByteArray> pieces;
    for (const auto& [name, value] : fields)
        pieces << "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + _dispositionValue(name) +
                      "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    for (const UploadFile& file : files) {
        pieces << "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                      _dispositionValue(fileField) + "\"; filename=\"" + _dispositionValue(file.name) +
                      "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        pieces << file.bytes << QByteArray("\r\n");
    }
    pieces << "--" + boundary + "--\r\n";
    return pieces;
}

// Deletes a reply (later, as Qt requires) on every way out of a request. Its
// signals stay connected: Qt's own connections carry an abort to the thread
// that reads the connection, which otherwise goes on reading an aborted answer.
struct ReplyOwner {
    QPointer<QNetworkReply> reply;
    ~ReplyOwner() {
        if (reply) {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
};

} // namespace

Api::Api(QNetworkAccessManager* client, QString baseUrl, std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent)
    , client_(client)
    , baseUrl_(std::move(baseUrl))
    , deadline_(deadline) {
    Q_ASSERT(client_);
    if (!client_->parent())
        client_->setParent(this);
    // Redirects are followed by _guard itself, within the site's origin only:
    // Qt's own following sends the token and a 307's body to other hosts, and
    // in Qt 6.4 at times sends the first request twice.
    client_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

Api::~Api() = default;

void Api::trustAuthorities(const QList<QSslCertificate>& authorities) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(authorities);
    tls_ = tls;
}

QUrl Api::uri(const QString& path, const Query& query) const {
    QUrl url(baseUrl_ + _prefix + path);
    if (query.isEmpty())
        return url;
    Query merged = _queryItems(url);
    for (const auto& [key, value] : query) {
        bool replaced = false;
        for (auto it = merged.begin(); it != merged.end();) {
            if (it->first != key) {
                ++it;
            } else if (!replaced) {
                it->second = value;
                replaced = true;
                ++it;
            } else {
                it = merged.erase(it);
            }
        }
        if (!replaced)
            merged.append({key, value});
    }
    QByteArray encoded;
    for (const auto& [key, value] : merged) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += _formEncode(key) + '=' + _formEncode(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

Api::Headers Api::_headers() const {
    return _headers(token_);
}

Api::Headers Api::_headers(const std::optional<QString>& bearer) const {
    Headers headers{{"Accept", "application/json"}, {"X-ORLAVI-App", QByteArray(_appIdentity.data())}};
    if (bearer)
        headers.append({"Authorization", "Bearer " + bearer->toUtf8()});
    return headers;
}

namespace {

QNetworkRequest _request(const QUrl& url, const Api::Headers& headers,
                         const std::optional<QSslConfiguration>& tls) {
    QNetworkRequest request(url);
    if (tls)
        request.setSslConfiguration(*tls);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // Redirects are followed by _guard itself, within the site's origin only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// The request as built, or the same request sent to a redirect's target.
QNetworkRequest _aimed(QNetworkRequest request, const QUrl& target) {
    if (!target.isEmpty())
        request.setUrl(target);
    return request;
}

} // namespace

QCoro::Task<Record> Api::getFull(QString path, Query query) {
    const QNetworkRequest request = _request(uri(path, query), _headers(), tls_);
    // Starters are named locals: g++ 12 destroys lambda temporaries of a co_await expression twice.
    Starter start = [request](QNetworkAccessManager& client, const QUrl& target) {
        return client.get(_aimed(request, target));
    };
    co_return co_await _send(std::move(start));
}

QCoro::Task<JsonRef> Api::get(QString path, Query query) {
    const Record answer = co_await getFull(std::move(path), std::move(query));
    co_return answer.value("data");
}

QCoro::Task<JsonRef> Api::post(QString path, Json body) {
    return postAs(token_, std::move(path), std::move(body));
}

QCoro::Task<JsonRef> Api::postAs(std::optional<QString> bearer, QString path, Json body) {
    QNetworkRequest request = _request(uri(path), _headers(bearer), tls_);
    request.setRawHeader("Content-Type", "application/json");
    // Texts that are not valid UTF-8 cannot come from QString; replace rather than fail if one ever does.
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    const QByteArray bytes = QByteArray::fromStdString(text);
    Starter start = [request, bytes](QNetworkAccessManager& client, const QUrl& target) {
        auto* once = new OnceBody({bytes}, nullptr);
        QNetworkReply* reply = client.post(_aimed(request, target), once);
        once->setParent(reply);
        return reply;
    };
    const Record answer = co_await _send(std::move(start));
    co_return answer.value("data");
}

QCoro::Task<JsonRef> Api::postFiles(QString path, Fields fields, QString fileField, QList<UploadFile> files,
                                    Progress onProgress, QPointer<ApiCancel> cancel) {
    const QNetworkRequest request = _request(uri(path), _headers(), tls_);
    Starter start = [=](QNetworkAccessManager& client, const QUrl& target) -> QNetworkReply* {
        // 96 random bits: no file holds the boundary by chance.
        QByteArray boundary = "orlavi-";
        for (int k = 0; k < 3; ++k)
            boundary += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        QNetworkRequest aimed = _aimed(request, target);
        aimed.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        auto* body = new OnceBody(_multipart(boundary, fields, fileField, files), nullptr);
        QNetworkReply* reply = client.post(aimed, body);
        body->setParent(reply);
        if (cancel)
            QObject::connect(cancel.data(), &ApiCancel::cancelled, reply, &QNetworkReply::abort);
        if (onProgress) {
            // Qt ends every upload with a report of 0 of 0, which would read as "nothing sent".
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                             [onProgress](qint64 sent, qint64 total) {
                                 if (sent != 0 || total != 0)
                                     onProgress(sent, total);
                             });
        }
        return reply;
    };
    if (cancel && cancel->isCancelled())
        throw _cancelled();
    try {
        const Record answer = co_await _send(std::move(start), Pace::silence);
        co_return answer.value("data");
    } catch (const ApiException&) {
        if (cancel && cancel->isCancelled())
            throw _cancelled();
        throw;
    }
}

QCoro::Task<QByteArray> Api::download(QString path) {
    if (path.startsWith(_prefix))
        path.remove(0, _prefix.size());
    QNetworkRequest request = _request(uri(path), _headers(), tls_);
    // Files come as they are: Qt gives what it could of a compressed body cut
    // short without an error, and documents are compressed already.
    request.setRawHeader("Accept-Encoding", "identity");
    Starter start = [request](QNetworkAccessManager& client, const QUrl& target) {
        return client.get(_aimed(request, target));
    };
    const RawAnswer answer = co_await _guard(std::move(start), downloadLimit_, Pace::silence);
    if (answer.status < 400 && _encoded(answer.headers))
        throw _badResponse(answer.status);
    if (answer.status >= 400)
        co_await _fail(answer);
    co_return answer.body;
}

namespace {

// A sink for callers that take every piece at once.
class FunctionSink : public DownloadSink {
public:
    explicit FunctionSink(Api::Sink write)
        : write_(std::move(write)) {}
    bool take(QByteArray piece) override { return write_(std::move(piece)); }

private:
    Api::Sink write_;
};

} // namespace

QCoro::Task<> Api::downloadTo(QString path, Sink write) {
    const std::unique_ptr<FunctionSink> sink = std::make_unique<FunctionSink>(std::move(write));
    co_await downloadTo(std::move(path), QPointer<DownloadSink>(sink.get()));
}

QCoro::Task<> Api::downloadTo(QString path, QPointer<DownloadSink> sink, DownloadProgress onProgress,
                              QPointer<ApiCancel> cancel) {
    if (path.startsWith(_prefix))
        path.remove(0, _prefix.size());
    QNetworkRequest request = _request(uri(path), _headers(), tls_);
    request.setRawHeader("Accept-Encoding", "identity"); // as for download()
    if (cancel && cancel->isCancelled())
        throw _cancelled();
    auto broken = std::make_shared<bool>(false); // the sink refused a piece, or went away
    Starter start = [request, sink, onProgress, cancel, broken](QNetworkAccessManager& client,
                                                                const QUrl& target) {
        QNetworkReply* reply = client.get(_aimed(request, target));
        // Qt reads no more from the connection than this while the sink is busy.
        reply->setReadBufferSize(downloadReadBuffer);
        if (cancel)
            QObject::connect(cancel.data(), &ApiCancel::cancelled, reply, &QNetworkReply::abort);
        if (onProgress)
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [reply, onProgress](qint64 received, qint64 total) {
                                 const int status =
                                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                                 if (status >= 200 && status <= 299)
                                     onProgress(received, total);
                             });
        // Pieces of a successful answer go on as they come, as fast as the sink
        // takes them; a redirect's or a failure's body stays in the reply for
        // _guard and _throwFor, and so does a body in a content coding, which
        // is refused below.
        const auto pump = [reply, sink, broken] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299 || _encoded(reply->rawHeaderPairs()) || *broken)
                return;
            while (reply->bytesAvailable() > 0) {
                if (!sink) {
                    *broken = true;
                    reply->abort();
                    return;
                }
                if (sink->busy())
                    return; // on again at its `ready`
                if (!sink->take(reply->read(downloadReadBuffer))) {
                    *broken = true;
                    reply->abort();
                    return;
                }
            }
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, pump);
        if (sink)
            QObject::connect(sink.data(), &DownloadSink::ready, reply, pump, Qt::QueuedConnection);
        return reply;
    };
    RawAnswer answer;
    try {
        answer = co_await _guard(std::move(start), downloadLimit_, Pace::silence);
    } catch (const ApiException&) {
        if (cancel && cancel->isCancelled())
            throw _cancelled();
        throw;
    }
    if (answer.status < 400 && _encoded(answer.headers))
        throw _badResponse(answer.status);
    if (answer.status >= 400)
        co_await _fail(answer);
    if (*broken || !sink)
        throw _offline();
    // What was left in the reply when it finished (no more than its read buffer).
    if (!answer.body.isEmpty() && !sink->take(answer.body))
        throw _offline();
}

QString Api::deviceName() {
    const QString name = QHostInfo::localHostName().trimmed();
    return name.isEmpty() ? u"Mac"_s : name;
}

QCoro::Task<std::shared_ptr<const Json>> Api::_decode(QByteArray body) {
    if (body.size() < decodeOffThreadFrom)
        co_return _decodeNow(body);
    co_return co_await _decodeOnPool(std::move(body));
}

QCoro::Task<> Api::_fail(RawAnswer answer) {
    QPointer<Api> self = this;
    const std::shared_ptr<const Json> decoded = co_await _decode(answer.body);
    if (!self)
        throw _offline();
    _throwFor(answer, decoded.get());
}

QCoro::Task<Record> Api::_send(Starter start, Pace pace) {
    QPointer<Api> self = this;
    const RawAnswer answer = co_await _guard(std::move(start), 0, pace);
    const std::shared_ptr<const Json> decoded = co_await _decode(answer.body);
    if (!self)
        throw _offline();
    if (answer.status > 399)
        _throwFor(answer, decoded.get());
    if (!decoded || !decoded->is_object())
        throw _badResponse(answer.status);
    co_return Record(JsonRef(decoded, decoded.get()));
}

QCoro::Task<Api::RawAnswer> Api::_guard(Starter start, qint64 limit, Pace pace) {
    if (limit <= 0)
        limit = answerLimit_;
    // One deadline for the whole exchange, redirects included (Qt's own
    // transfer timeout only measures silence); for a transfer, started again
    // whenever a byte moves, so that a large file on a slow link is not cut
    // off while it is still moving.
    bool late = false;
    QPointer<QNetworkReply> current;
    const std::unique_ptr<QTimer, void (*)(QTimer*)> deadline(new QTimer, [](QTimer* t) {
        t->stop();
        t->deleteLater();
    });
    deadline->setTimerType(Qt::PreciseTimer);
    deadline->setSingleShot(true);
    connect(deadline.get(), &QTimer::timeout, deadline.get(), [&late, &current] {
        late = true;
        if (current)
            current->abort();
    });
    deadline->start(deadline_);

    QUrl origin;
    QUrl target; // empty: the request as built
    Starter next = std::move(start);
    for (int hop = 0;; ++hop) {
        ReplyOwner owner;
        try {
            owner.reply = next(*client_, target);
        } catch (const ApiException&) {
            throw;
        } catch (...) {
            throw _offline();
        }
        QNetworkReply* reply = owner.reply;
        if (!reply)
            throw _offline();
        current = reply;
        if (hop == 0)
            origin = reply->request().url();
        const QByteArray method = _methodOf(reply);
        const QString path = reply->url().path();
        qCDebug(lcApi) << method << path << "sent";

        // An answer over the limit is dropped as soon as it is known to be over:
        // by its declared length, by what has arrived, or by what Qt has
        // decompressed. The abort waits for the next turn of the event loop,
        // outside the reply's own signal.
        bool oversize = false;
        const QObject watching; // ends the connections below with this hop
        const auto overLimit = [&oversize, reply, limit](qint64 bytes) {
            if (bytes <= limit || oversize)
                return;
            oversize = true;
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        connect(reply, &QNetworkReply::metaDataChanged, &watching, [reply, overLimit] {
            overLimit(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        connect(reply, &QNetworkReply::readyRead, &watching,
                [reply, overLimit] { overLimit(reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, &watching,
                [overLimit](qint64 received, qint64 total) { overLimit(std::max(received, total)); });
        if (pace == Pace::silence) {
            QTimer* timer = deadline.get();
            const std::chrono::milliseconds silence = deadline_;
            auto moved = std::make_shared<std::pair<qint64, qint64>>(0, 0); // sent, received
            connect(reply, &QNetworkReply::uploadProgress, &watching,
                    [timer, silence, moved](qint64 sent, qint64) {
                        if (sent > moved->first) {
                            moved->first = sent;
                            timer->start(silence);
                        }
                    });
            connect(reply, &QNetworkReply::downloadProgress, &watching,
                    [timer, silence, moved](qint64 received, qint64) {
                        if (received > moved->second) {
                            moved->second = received;
                            timer->start(silence);
                        }
                    });
            // The answer's head counts as movement too.
            connect(reply, &QNetworkReply::metaDataChanged, &watching,
                    [timer, silence] { timer->start(silence); });
        }

        if (!reply->isFinished())
            co_await reply;
        if (!owner.reply) // the client went away with the request
            throw _offline();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        if (late) {
            qCDebug(lcApi) << method << path
                           << "failed: the deadline passed (whole, or silence for a transfer)";
            throw _offline();
        }
        if (oversize || reply->bytesAvailable() > limit) {
            qCDebug(lcApi) << method << path << "failed: the answer is larger than" << limit << "bytes";
            throw _badResponse(code);
        }
        if (!status.isValid() || _failedInTransit(reply->error(), code)) {
            qCDebug(lcApi) << method << path << "failed:" << reply->error() << "status" << code;
            throw _offline();
        }

        // A redirect is followed only within the site's origin; anywhere else
        // the exchange ends here, so neither the token nor a body leaves the site.
        const QByteArray location = reply->rawHeader("Location");
        if ((code == 301 || code == 302 || code == 303 || code == 307 || code == 308) &&
            !location.isEmpty()) {
            const QUrl destination = reply->url().resolved(QUrl::fromEncoded(location));
            if (!destination.isValid() || !_sameOrigin(origin, destination) || hop >= maxRedirects) {
                qCDebug(lcApi) << method << path << code
                               << "redirect not followed (another origin, or too many)";
                throw _offline();
            }
            target = destination;
            if (code == 303 ||
                ((code == 301 || code == 302) && reply->operation() != QNetworkAccessManager::GetOperation)) {
                // As browsers do: what follows a 301, 302 or 303 is a GET without a body.
                Headers headers;
                for (const QByteArray& name : reply->request().rawHeaderList())
                    if (!name.startsWith("Content-"))
                        headers.append({name, reply->request().rawHeader(name)});
                const QNetworkRequest request =
                    _request(target, headers, reply->request().sslConfiguration());
                next = [request](QNetworkAccessManager& client, const QUrl&) { return client.get(request); };
            }
            continue;
        }

        RawAnswer answer;
        answer.status = code;
        answer.headers = reply->rawHeaderPairs();
        answer.body = reply->readAll();
        answer.sentAuthorization = reply->request().rawHeader("Authorization");
        // The path only: neither the query (searches), the headers nor the body.
        qCDebug(lcApi) << method << path << "answered" << code << answer.body.size() << "bytes";
        co_return answer;
    }
}

void Api::_throwFor(const RawAnswer& answer) {
    const std::shared_ptr<const Json> decoded = _decodeNow(answer.body);
    _throwFor(answer, decoded.get());
}

void Api::_throwFor(const RawAnswer& answer, const Json* decoded) {
    const ApiException failure = failureFor(answer.status, decoded);
    qCDebug(lcApi) << "failure" << answer.status << failure.code() << failure.message();
    // Only the token in use expires: an answer to a request sent with an older
    // token (before a child profile was left, say) says nothing about this one.
    if (answer.status == 401 && token_ && answer.sentAuthorization == "Bearer " + token_->toUtf8() &&
        onExpired)
        onExpired();
    throw failure;
}

ApiException Api::failureFor(int status, const Json* decoded) {
    QString code = u"error"_s;
    QString message = u"Something went wrong (%1). Try again."_s.arg(status);
    ApiException::Fields fields;

    const Json* error = nullptr;
    if (decoded && decoded->is_object()) {
        auto it = decoded->find("error");
        if (it != decoded->end() && it->is_object())
            error = &*it;
    }
    if (error) {
        const auto member = [error](const char* key) -> const Json* {
            auto it = error->find(key);
            return it == error->end() || it->is_null() ? nullptr : &*it;
        };
        if (const Json* c = member("code"))
            code = textOf(*c);
        if (const Json* m = member("message"))
            message = textOf(*m);
        if (const Json* f = member("fields"); f && f->is_object()) {
            fields.reserve(qsizetype(f->size()));
            for (auto it = f->cbegin(); it != f->cend(); ++it)
                fields.append({QString::fromStdString(it.key()), textOf(it.value())});
        }
    } else if (status >= 500) {
        message = u"ORLAVI is having a problem right now. Try again in a few minutes."_s;
    }
    return ApiException(code, message, status, fields);
}
