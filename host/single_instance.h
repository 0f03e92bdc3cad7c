#pragma once
// One window per person: the first `orlavi` a user starts listens on a local
// socket in that user's private runtime folder; a second one finds it there,
// asks it to bring its window forward, and ends.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is a socket file name inside the user's runtime folder, or a full path.
    explicit SingleInstance(QString name = QStringLiteral("orlavi.socket"), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance of this user answered and was asked to come
    // forward: this one should end. Otherwise this instance starts listening.
    bool handOverToRunning();

    QString socketPath() const { return path_; }

signals:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    void _listen();
    QString path_;
    QLocalServer* server_ = nullptr;
};
