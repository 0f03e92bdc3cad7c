#pragma once
// One window per person: the first `orlavi` a user starts listens on a local
// socket in that user's private runtime folder; a second one finds it there,
// hands it the link it was started with (or only asks it to come forward), and
// ends.
//
// The messages are single lines: "raise\n"; "open <address>\n" with an address
// that AppLink reads; "refused\n" for a link that did not read, which says
// nothing of what it was. Anything else, or longer, is ignored.

#include "platform/app_link.h"

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is a socket file name inside the user's runtime folder, or a full path.
    explicit SingleInstance(QString name = QStringLiteral("orlavi.socket"), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance of this user answered and took the start over:
    // `address`, the link this start was given (empty: none), was handed to it,
    // or it was asked to come forward. This one should end. Otherwise this
    // instance starts listening.
    bool handOverToRunning(const QString& address = {});

    QString socketPath() const { return path_; }

    // The longest message understood, the new line included.
    static constexpr int maxMessage = 5 + AppLink::maxLength + 1;

signals:
    // A later start asked this instance to bring its window forward (it always
    // does, a link or not).
    void activationRequested();
    // A later start was given this link.
    void linkReceived(const AppLink& link);
    // A later start was given an address that is not one of the program's links.
    void linkRefused();

private:
    void _listen();
    void _understand(const QByteArray& line);
    QString path_;
    QLocalServer* server_ = nullptr;
};
