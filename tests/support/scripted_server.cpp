/*
 * A small HTTP/1.1 server on the loopback address, plain or over TLS, that answers from a script
 * and records what it is asked. Bytes gather in a buffer per connection until a request is
 * complete; it is then recorded, matched with the script, announced by a signal and answered at
 * once, after a delay, in drips or as an endless stream. The map of buffers doubles as the list of
 * live connections. A busy mark beside it holds back the next request on a connection until _write
 * has returned for the current one.
 */
#include "support/scripted_server.h"
#include "support/test_authority.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

QString _formDecode(QByteArrayView text) {
    QByteArray bytes = text.toByteArray();
    // Plus signs are turned into spaces before the percent decoding, so that an encoded plus
    // survives: "a+b%2Bc" gives "a b+c".
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

QByteArray _reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // A status without a phrase of its own still gets a well-formed status line, such as "418
        // Status".
        return "Status";
    }
}

// The value of `name="..."` in a Content-Disposition header.
std::optional<QString> _dispositionParam(const QByteArray& header, QByteArrayView name) {
    const QByteArray key = name.toByteArray() + "=\"";
    qsizetype at = 0;
    while ((at = header.indexOf(key, at)) >= 0) {
        // The character in front must be a separator, or a search for name would hit the end of
        // filename: in `form-data; filename="a.txt"; name="file"` the first hit follows an "e" and
        // is passed over.
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
            const qsizetype start = at + key.size();
            const qsizetype end = header.indexOf('"', start);
            if (end < 0)
                return std::nullopt;
            return QString::fromUtf8(header.mid(start, end - start));
        }
        at += key.size();
    }
    return std::nullopt;
}

// Accepts connections as TLS connections with the given identity.
class TlsListener : public QTcpServer {
public:
    TlsListener(TlsIdentity identity, std::function<void()> refused, QObject* parent)
        : QTcpServer(parent)
        , identity_(std::move(identity))
        , refused_(std::move(refused)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        // The base class would make a plain QTcpSocket here, so the TLS socket is created by hand
        // and given the descriptor. The listener owns it as its parent.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(identity_.certificate);
        socket->setPrivateKey(identity_.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            // A connection that ends before the handshake is through, as when the client turns the
            // certificate down, counts as refused.
            if (!socket->isEncrypted())
                refused_();
        });
        // Overriding incomingConnection leaves the queueing to this class; without this call
        // nextPendingConnection would not hand the socket to _accept.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    TlsIdentity identity_;
    std::function<void()> refused_;
};

} // namespace

QByteArray ScriptedServer::Request::header(QByteArrayView name) const {
    // The first header of that name wins when it was sent more than once.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells a header sent with an empty value from one that was not sent; header() gives an empty
// result for both.
bool ScriptedServer::Request::hasHeader(QByteArrayView name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ScriptedServer::Request::queryValue(QAnyStringView key) const {
    // Keys and values were decoded when the request was parsed. Of a repeated key the first
    // counts: "tag=a&tag=b" gives "a" for tag.
    for (const auto& [k, v] : query)
        if (QAnyStringView::compare(k, key) == 0)
            return v;
    return {};
}

Json ScriptedServer::Request::json() const {
    // The last argument turns exceptions off: a body that is not JSON, an empty one included,
    // comes back as discarded and is returned as null.
    Json value = Json::parse(body.cbegin(), body.cend(), nullptr, false);
    return value.is_discarded() ? Json() : value;
}

QList<ScriptedServer::Part> ScriptedServer::Request::parts() const {
    QList<Part> out;
    const QByteArray type = header("Content-Type");
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return out;
    QByteArray boundary = type.mid(b + 9);
    // A quoted boundary ends at its closing quote: from "xyz" in quotes, the second quote is at 4
    // and mid(1, 3) leaves xyz.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;

    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        // Two dashes right behind the delimiter mark the end of the whole body.
        if (body.mid(at, 2) == "--")
            break;
        at += 2; // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's body. When the next delimiter is missing, the
        // unfinished part is left out and the earlier ones are returned.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            break;
        Part part;
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon > 0)
                part.headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
        }
        for (const auto& [k, v] : part.headers) {
            if (k.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                part.name = _dispositionParam(v, "name").value_or(QString());
                // Kept optional, so a plain field without a filename differs from a file sent with
                // an empty one.
                part.filename = _dispositionParam(v, "filename");
            } else if (k.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = v;
            }
        }
        part.body = body.mid(headEnd + 4, next - (headEnd + 4));
        out.append(part);
        // Skips the line break, so that `at` stands on the delimiter's first dash, as the top of
        // the loop expects.
        at = next + 2;
    }
    return out;
}

ScriptedServer::ScriptedServer(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, so several servers can run side by side; url() and
    // port() tell which one it was.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        qFatal("ScriptedServer: cannot listen on 127.0.0.1");
    connect(server_, &QTcpServer::newConnection, this, &ScriptedServer::_accept);
}

ScriptedServer::~ScriptedServer() {
    // abort() emits disconnected, whose handler takes the entry out of buffers_. The loop
    // therefore runs over the copy that keys() gives, and it runs here, while the maps still
    // exist.
    for (QTcpSocket* socket : buffers_.keys())
        socket->abort();
}

// Differs from the plain server in its listener alone: TLS sockets come in through the same
// _accept, and reading from them yields decrypted bytes.
ScriptedServer::ScriptedServer(const TlsIdentity& tls, QObject* parent)
    : QObject(parent)
    , server_(new TlsListener(
          tls, [this] { ++refusedHandshakes_; }, this))
    , tls_(true) {
    if (!server_->listen(QHostAddress::LocalHost, 0))
        qFatal("ScriptedServer: cannot listen on 127.0.0.1");
    connect(server_, &QTcpServer::newConnection, this, &ScriptedServer::_accept);
}

QString ScriptedServer::url() const {
    return (tls_ ? u"https://127.0.0.1:%1"_s : u"http://127.0.0.1:%1"_s).arg(port());
}
quint16 ScriptedServer::port() const {
    return server_->serverPort();
}

void ScriptedServer::on(QByteArray method, QAnyStringView path, Answer answer) {
    const QString key = path.toString();
    // Replaces the lasting answer for this very method and path. Answers added with once() stay
    // queued, and "*" counts as a method of its own here.
    scripts_.removeIf([&](const Script& s) { return !s.once && s.method == method && s.path == key; });
    scripts_.append({std::move(method), key, std::move(answer), false});
}

void ScriptedServer::once(QByteArray method, QAnyStringView path, Answer answer) {
    // Nothing is replaced, so repeated calls for one path queue up and are used in the order they
    // were added.
    scripts_.append({std::move(method), path.toString(), std::move(answer), true});
}

void ScriptedServer::clearScript() {
    scripts_.clear();
}

QList<ScriptedServer::Request> ScriptedServer::requestsTo(QAnyStringView path) const {
    QList<Request> out;
    for (const Request& r : requests_)
        if (QAnyStringView::compare(r.path, path) == 0)
            out.append(r);
    return out;
}

void ScriptedServer::readSlowly(qsizetype bytes, std::chrono::milliseconds every) {
    // Set before the sockets are visited, because _read chooses its way of reading by this value.
    paceBytes_ = bytes;
    if (bytes < 0) {
        delete paceTimer_;
        paceTimer_ = nullptr;
        // A read buffer size of 0 means no limit. _read is called directly because bytes already
        // waiting in the socket may not bring another readyRead.
        for (QTcpSocket* socket : buffers_.keys()) {
            socket->setReadBufferSize(0);
            _read(socket);
        }
        return;
    }
    // Connections made from now on start with a small window: the listener's
    // buffer size is what an accepted connection inherits, window scale included.
    const int window = 16 * 1024;
    ::setsockopt(int(server_->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    // The timer is created and connected once; later calls just restart it with the new interval,
    // since a second connection would read two pieces per tick.
    if (!paceTimer_) {
        paceTimer_ = new QTimer(this);
        connect(paceTimer_, &QTimer::timeout, this, &ScriptedServer::_readPaced);
    }
    paceTimer_->start(every);
    // At least 1, because 0 would lift the limit. With `bytes` 0 the timer reads nothing and the
    // client's data stays stuck on the way.
    for (QTcpSocket* socket : buffers_.keys())
        socket->setReadBufferSize(std::max<qsizetype>(bytes, 1));
}

void ScriptedServer::dropConnections() {
    for (QTcpSocket* socket : buffers_.keys())
        socket->abort();
}

void ScriptedServer::_readPaced() {
    for (QTcpSocket* socket : buffers_.keys()) {
        // Checked again for each socket, since parsing an earlier one emits requestArrived, and a
        // slot may change the pace or drop connections that are still in this copied list.
        if (paceBytes_ <= 0 || !buffers_.contains(socket))
            continue;
        // One piece per connection and tick: 100 bytes every 50 ms make about 2000 bytes a second.
        const QByteArray piece = socket->read(paceBytes_);
        if (piece.isEmpty())
            continue;
        bytesRead_ += piece.size();
        buffers_[socket] += piece;
        _parse(socket);
    }
}

void ScriptedServer::_accept() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (paceBytes_ >= 0) {
            // A small window: the client's bytes wait on its side, as on a slow link.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
            socket->setReadBufferSize(std::max<qsizetype>(paceBytes_, 1));
        }
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entries go at once but the socket goes later, because this runs inside its own
            // signal. A socket pointer that is not null may thus belong to a finished connection,
            // which is why buffers_ is checked as well.
            buffers_.remove(socket);
            busy_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedServer::_read(QTcpSocket* socket) {
    if (!buffers_.contains(socket))
        return;
    // While reading is paced the bytes are left to _readPaced, and this call only parses what has
    // been buffered.
    if (paceBytes_ < 0) {
        const QByteArray bytes = socket->readAll();
        bytesRead_ += bytes.size();
        buffers_[socket] += bytes;
    }
    _parse(socket);
}

void ScriptedServer::_parse(QTcpSocket* socket) {
    if (!buffers_.contains(socket))
        return;
    QByteArray& buffer = buffers_[socket];
    // Bytes that arrive during an answer stay in the buffer; the send step in this function comes
    // back for them.
    if (busy_.value(socket))
        return;

    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.rawTarget = start.value(1);
    // Stays 0 without a Content-Length, so such a request counts as having no body.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank line's length: with the head ending at 60 and a length of 10, 74 bytes
    // are needed.
    if (buffer.size() < headEnd + 4 + length)
        return; // the body is still arriving
    request.body = buffer.mid(headEnd + 4, length);
    // Removes exactly this request. Of 100 buffered bytes in that example, 26 remain as the start
    // of the next one.
    buffer.remove(0, headEnd + 4 + length);

    // The target is split before it is decoded, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" has the path "/a?b" and the query x=1.
    const qsizetype question = request.rawTarget.indexOf('?');
    request.path =
        QUrl::fromPercentEncoding(question < 0 ? request.rawTarget : request.rawTarget.left(question));
    if (question >= 0) {
        for (const QByteArray& pair : request.rawTarget.mid(question + 1).split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf('=');
            // Splitting comes before decoding here too, so %26 and %3D can occur inside a value. A
            // key without "=" gets an empty value.
            request.query.append(eq < 0
                                     ? qMakePair(_formDecode(pair), QString())
                                     : qMakePair(_formDecode(pair.left(eq)), _formDecode(pair.mid(eq + 1))));
        }
    }

    requests_.append(request);
    // Chosen before the signal: a slot already finds the request in the record, and a script it
    // changes takes effect from the next request on.
    const Answer answer = _answerFor(request);
    emit requestArrived(request);

    busy_[socket] = true;
    // A delayed answer may come due after the client has gone, and _write itself may end the
    // connection, so the pointer is checked before and after it.
    QPointer<QTcpSocket> guarded = socket;
    const auto send = [this, guarded, answer] {
        if (!guarded)
            return;
        _write(guarded, answer);
        if (guarded && buffers_.contains(guarded)) {
            // Cleared before _read is called, because _parse returns at once for a busy
            // connection.
            busy_[guarded] = false;
            if (!buffers_[guarded].isEmpty())
                _read(guarded); // a further request already waiting on this connection
        }
    };
    // With the socket as the timer's context, a delayed answer is dropped when the socket is
    // deleted.
    if (answer.delay.count() > 0)
        QTimer::singleShot(answer.delay, socket, send);
    else
        send();
}

ScriptedServer::Answer ScriptedServer::_answerFor(const Request& request) {
    const auto matches = [&request](const Script& s) {
        return (s.method == "*" || s.method == request.method) && s.path == request.path;
    };
    // One-time answers come before lasting ones, whichever was added first: with 200 set by on()
    // and 503 by once(), the first request gets 503 and later ones 200.
    for (qsizetype i = 0; i < scripts_.size(); ++i) {
        if (scripts_[i].once && matches(scripts_[i])) {
            // Copied out first, since removeAt destroys the entry that holds it.
            Answer answer = scripts_[i].answer;
            scripts_.removeAt(i);
            return answer;
        }
    }
    // The first match in the list wins, so a "*" entry added before a GET entry for the same path
    // answers GET requests too.
    for (const Script& s : scripts_)
        if (!s.once && matches(s))
            return s.answer;
    // Names the method and path in the error, so a test that fails on it shows which answer was
    // not set up.
    const Json envelope{{"error",
                         {{"code", "not_scripted"},
                          {"message", "No answer scripted for " + request.method.toStdString() + " " +
                                          request.path.toStdString()}}}};
    return Answer::of(404, QByteArray::fromStdString(envelope.dump()));
}

void ScriptedServer::_write(QTcpSocket* socket, const Answer& answer) {
    // The client gets no response at all, just a broken connection.
    if (answer.drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + _reason(answer.status) + "\r\n";
    bool hasType = false;
    for (const auto& [k, v] : answer.headers) {
        out += k + ": " + v + "\r\n";
        hasType = hasType || k.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (answer.json && !hasType)
        out += "Content-Type: application/json\r\n";
    // Chunked framing takes the place of Content-Length here, so a declared length is not used.
    if (answer.endlessBody) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        _send(socket, out);
        _stream(socket, answer.body);
        return;
    }
    // Responses 204 and 304 have no body and so get no length. A declared length may differ from
    // the real one: 100 declared for a body of 10 leaves the client waiting for 90 more bytes.
    if (answer.status != 204 && answer.status != 304)
        out += "Content-Length: " + QByteArray::number(answer.declaredLength.value_or(answer.body.size())) +
               "\r\n";
    out += "\r\n";
    out += answer.body;
    // The head drips along with the body. hangUp is looked at just for answers written in one go.
    if (answer.dripBytes > 0) {
        _drip(socket, out, answer.dripBytes, answer.dripEvery);
    } else {
        _send(socket, out);
        if (answer.hangUp)
            socket->disconnectFromHost(); // after what was written has gone out
    }
}

void ScriptedServer::_send(QTcpSocket* socket, const QByteArray& bytes) {
    // Counts what is handed to the socket, head and chunk framing included, and not what the
    // client has received.
    bytesWritten_ += bytes.size();
    socket->write(bytes);
}

void ScriptedServer::_drip(QTcpSocket* socket, QByteArray rest, qsizetype bytes,
                           std::chrono::milliseconds every) {
    if (rest.isEmpty() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // With 250 bytes left and pieces of 100, this sends 100, 100 and 50; the call after that finds
    // nothing left and ends the chain.
    _send(socket, rest.first(std::min(bytes, rest.size())));
    rest.remove(0, std::min(bytes, rest.size()));
    QPointer<QTcpSocket> guarded = socket;
    QTimer::singleShot(every, socket, [this, guarded, rest, bytes, every] {
        if (guarded)
            _drip(guarded, rest, bytes, every);
    });
}

void ScriptedServer::_stream(QTcpSocket* socket, QByteArray chunk) {
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // An empty chunk would keep the filling loop below from ever reaching its size.
    if (chunk.isEmpty())
        chunk = " ";
    // Written only while the client keeps up, so a client that stops reading
    // does not make this server hold an endless buffer.
    if (socket->bytesToWrite() < 1024 * 1024) {
        QByteArray piece;
        // Whole copies are added until 64 KiB is reached: a chunk of 1000 bytes is repeated 66
        // times, and the 66000 bytes are announced in hexadecimal as 101d0.
        while (piece.size() < 64 * 1024)
            piece += chunk;
        _send(socket, QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    }
    QPointer<QTcpSocket> guarded = socket;
    // Comes round again whether or not something was written, until the connection is no longer
    // open. The closing chunk of size zero is not sent, so the client sees no end of the body.
    QTimer::singleShot(std::chrono::milliseconds(1), socket, [this, guarded, chunk] {
        if (guarded)
            _stream(guarded, chunk);
    });
}
