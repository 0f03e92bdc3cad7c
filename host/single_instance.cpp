#include "host/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr QByteArrayView raiseRequest = "raise\n";
constexpr QByteArrayView refusedRequest = "refused\n";
constexpr QByteArrayView openVerb = "open ";
// A running instance answers at once; one that does not within this is taken for hung.
constexpr int answerWaitMs = 500;

QString _path(const QString& name) {
    if (QDir::isAbsolutePath(name))
        return name;
    // The runtime folder is the user's own (mode 0700), so another user can
    // neither reach this socket nor put one in its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name);
}

// What a start with `address` asks of the running instance. Only an address
// that reads as a link is passed on, in the form the program writes it.
QByteArray _request(const QString& address) {
    if (address.isEmpty())
        return raiseRequest.toByteArray();
    const std::optional<AppLink> link = AppLink::parse(address);
    if (!link)
        return refusedRequest.toByteArray();
    return openVerb.toByteArray() + link->toString().toLatin1() + '\n';
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , path_(_path(name)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::handOverToRunning(const QString& address) {
    // Start-up, before any window exists: a short bounded wait on a local socket.
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (socket.waitForConnected(answerWaitMs)) {
        const QByteArray request = _request(address);
        socket.write(request);
        if (socket.waitForBytesWritten(answerWaitMs)) {
            socket.disconnectFromServer();
            return true;
        }
    }
    _listen();
    return false;
}

void SingleInstance::_listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file left there is from an instance that crashed.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        qWarning("orlavi: cannot listen on %s: %s", qPrintable(path_), qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            auto read = [this, peer] {
                if (!peer->canReadLine() && peer->bytesAvailable() < maxMessage)
                    return; // the rest of the line is on its way
                // One line, read no further than the longest message.
                const QByteArray line = peer->readLine(maxMessage);
                peer->disconnectFromServer();
                _understand(line);
            };
            connect(peer, &QLocalSocket::readyRead, this, read);
            if (peer->bytesAvailable())
                read();
        }
    });
}

void SingleInstance::_understand(const QByteArray& line) {
    if (line == raiseRequest) {
        emit activationRequested();
        return;
    }
    if (line == refusedRequest) {
        emit activationRequested();
        emit linkRefused();
        return;
    }
    if (!line.startsWith(openVerb) || !line.endsWith('\n'))
        return;
    // The address is read as strictly as one given on the command line; a
    // message with anything else in it is not a request of this program's.
    const QByteArray address = line.mid(openVerb.size(), line.size() - openVerb.size() - 1);
    const std::optional<AppLink> link = AppLink::parse(QString::fromLatin1(address));
    if (!link)
        return;
    emit activationRequested();
    emit linkReceived(*link);
}
