#include "host/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr QByteArrayView raiseRequest = "raise\n";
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

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , path_(_path(name)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::handOverToRunning() {
    // Start-up, before any window exists: a short bounded wait on a local socket.
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (socket.waitForConnected(answerWaitMs)) {
        socket.write(raiseRequest.data(), raiseRequest.size());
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
                if (!peer->canReadLine() && peer->bytesAvailable() < 64)
                    return; // the rest of the line is on its way
                // Only the one request is understood; anything else is ignored.
                if (peer->readLine(64) == raiseRequest.toByteArray())
                    emit activationRequested();
                peer->disconnectFromServer();
            };
            connect(peer, &QLocalSocket::readyRead, this, read);
            if (peer->bytesAvailable())
                read();
        }
    });
}
