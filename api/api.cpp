#include "api/api.h"
#include "api/log.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr auto _prefix = "/api/v1"_L1;
constexpr auto _appIdentity = "windows/2.1.0"_L1;

ApiException _offline() {
    return ApiException(u"offline"_s, u"Could not reach ORLAVI. Check your internet connection and try again."_s, 0);
}

ApiException _cancelled() {
    return ApiException(u"cancelled"_s, u"Cancelled."_s, 0);
}

ApiException _badResponse(int status) {
    return ApiException(u"bad_response"_s,
                        u"ORLAVI sent an answer this app does not understand. Try again shortly."_s, status);
}

// The decoded body, or nullopt when it is not well-formed UTF-8 JSON. The parser
// rejects ill-formed UTF-8 byte sequences, inside strings and out.
std::optional<Json> _decode(const QByteArray& body) {
    Json value = Json::parse(body.cbegin(), body.cend(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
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
            items.append({_formDecode(QByteArrayView(pair).first(eq)), _formDecode(QByteArrayView(pair).sliced(eq + 1))});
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

bool _sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare("https"_L1, Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// Failures of the exchange itself, as opposed to an HTTP answer with a failure
// status: these mean no complete answer came.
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

// Deletes a reply (later, as Qt requires) on every way out of a request.
struct ReplyOwner {
    QPointer<QNetworkReply> reply;
    ~ReplyOwner() {
        if (reply) {
            reply->disconnect();
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
};

} // namespace

Api::Api(QNetworkAccessManager* client, QString baseUrl, std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), client_(client), baseUrl_(std::move(baseUrl)), deadline_(deadline) {
    Q_ASSERT(client_);
    if (!client_->parent())
        client_->setParent(this);
    // Redirects are followed by _guard itself, within the site's origin only:
    // Qt's own following sends the token and a 307's body to other hosts, and
    // in Qt 6.4 at times sends the first request twice.
    client_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

Api::~Api() = default;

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
    Headers headers{{"Accept", "application/json"}, {"X-ORLAVI-App", QByteArray(_appIdentity.data())}};
    if (token_)
        headers.append({"Authorization", "Bearer " + token_->toUtf8()});
    return headers;
}

namespace {

QNetworkRequest _request(const QUrl& url, const Api::Headers& headers) {
    QNetworkRequest request(url);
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
    const QNetworkRequest request = _request(uri(path, query), _headers());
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
    QNetworkRequest request = _request(uri(path), _headers());
    request.setRawHeader("Content-Type", "application/json");
    // Texts that are not valid UTF-8 cannot come from QString; replace rather than fail if one ever does.
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    const QByteArray bytes = QByteArray::fromStdString(text);
    Starter start = [request, bytes](QNetworkAccessManager& client, const QUrl& target) {
        return client.post(_aimed(request, target), bytes);
    };
    const Record answer = co_await _send(std::move(start));
    co_return answer.value("data");
}

QCoro::Task<JsonRef> Api::postFiles(QString path, Fields fields, QString fileField, QList<UploadFile> files,
                                    Progress onProgress, QPointer<ApiCancel> cancel) {
    const QNetworkRequest request = _request(uri(path), _headers());
    Starter start = [=](QNetworkAccessManager& client, const QUrl& target) -> QNetworkReply* {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : fields) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + _dispositionValue(name) + '"');
            part.setBody(value.toUtf8());
            form->append(part);
        }
        for (const UploadFile& file : files) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + _dispositionValue(fileField) +
                                                         "\"; filename=\"" + _dispositionValue(file.name) + '"');
            part.setRawHeader("Content-Type", "application/octet-stream");
            part.setBody(file.bytes);
            form->append(part);
        }
        QNetworkReply* reply = client.post(_aimed(request, target), form);
        form->setParent(reply);
        if (cancel)
            QObject::connect(cancel.data(), &ApiCancel::cancelled, reply, &QNetworkReply::abort);
        if (onProgress) {
            // Qt ends every upload with a report of 0 of 0, which would read as "nothing sent".
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [onProgress](qint64 sent, qint64 total) {
                if (sent != 0 || total != 0)
                    onProgress(sent, total);
            });
        }
        return reply;
    };
    if (cancel && cancel->isCancelled())
        throw _cancelled();
    try {
        const Record answer = co_await _send(std::move(start));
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
    const QNetworkRequest request = _request(uri(path), _headers());
    Starter start = [request](QNetworkAccessManager& client, const QUrl& target) {
        return client.get(_aimed(request, target));
    };
    const RawAnswer answer = co_await _guard(std::move(start));
    if (answer.status >= 400)
        _throwFor(answer);
    co_return answer.body;
}

QCoro::Task<> Api::downloadTo(QString path, Sink write) {
    if (path.startsWith(_prefix))
        path.remove(0, _prefix.size());
    const QNetworkRequest request = _request(uri(path), _headers());
    Starter start = [request, write](QNetworkAccessManager& client, const QUrl& target) {
        QNetworkReply* reply = client.get(_aimed(request, target));
        // Pieces of a successful answer go on as they come; a redirect's or a
        // failure's body stays in the reply for _guard and _throwFor.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, write] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299)
                return;
            if (!write(reply->readAll()))
                reply->abort();
        });
        return reply;
    };
    const RawAnswer answer = co_await _guard(std::move(start));
    if (answer.status >= 400)
        _throwFor(answer);
    if (!answer.body.isEmpty() && !write(answer.body))
        throw _offline();
}

QString Api::deviceName() {
    const QString name = QHostInfo::localHostName().trimmed();
    return name.isEmpty() ? u"Mac"_s : name;
}

QCoro::Task<Record> Api::_send(Starter start) {
    const RawAnswer answer = co_await _guard(std::move(start));
    if (answer.status > 399)
        _throwFor(answer);
    std::optional<Json> decoded = _decode(answer.body);
    if (!decoded || !decoded->is_object())
        throw _badResponse(answer.status);
    co_return Record(std::move(*decoded));
}

QCoro::Task<Api::RawAnswer> Api::_guard(Starter start) {
    // One deadline for the whole exchange, redirects included; Qt's own
    // transfer timeout only measures silence.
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

        if (!reply->isFinished())
            co_await reply;
        if (!owner.reply) // the client went away with the request
            throw _offline();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (late || !status.isValid() || _isTransportFailure(reply->error()))
            throw _offline();

        // A redirect is followed only within the site's origin; anywhere else
        // the exchange ends here, so neither the token nor a body leaves the site.
        const int code = status.toInt();
        const QByteArray location = reply->rawHeader("Location");
        if ((code == 301 || code == 302 || code == 303 || code == 307 || code == 308) && !location.isEmpty()) {
            const QUrl destination = reply->url().resolved(QUrl::fromEncoded(location));
            if (!destination.isValid() || !_sameOrigin(origin, destination) || hop >= maxRedirects)
                throw _offline();
            target = destination;
            if (code == 303 || ((code == 301 || code == 302) && reply->operation() != QNetworkAccessManager::GetOperation)) {
                // As browsers do: what follows a 301, 302 or 303 is a GET without a body.
                Headers headers;
                for (const QByteArray& name : reply->request().rawHeaderList())
                    if (!name.startsWith("Content-"))
                        headers.append({name, reply->request().rawHeader(name)});
                const QNetworkRequest request = _request(target, headers);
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
        qCDebug(lcApi) << reply->operation() << reply->url().path() << "answered" << code;
        co_return answer;
    }
}

void Api::_throwFor(const RawAnswer& answer) {
    QString code = u"error"_s;
    QString message = u"Something went wrong (%1). Try again."_s.arg(answer.status);
    ApiException::Fields fields;

    const std::optional<Json> decoded = _decode(answer.body);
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
        if (const Json* f = member("fields"); f && f->is_object())
            for (const auto& [key, value] : f->items())
                fields.append({QString::fromStdString(key), textOf(value)});
    } else if (answer.status >= 500) {
        message = u"ORLAVI is having a problem right now. Try again in a few minutes."_s;
    }

    // Only the token in use expires: an answer to a request sent with an older
    // token (before a child profile was left, say) says nothing about this one.
    if (answer.status == 401 && token_ && answer.sentAuthorization == "Bearer " + token_->toUtf8() && onExpired)
        onExpired();

    qCDebug(lcApi) << "failure" << answer.status << code << message;
    throw ApiException(code, message, answer.status, fields);
}
