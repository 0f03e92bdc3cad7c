#pragma once
// A notification server of the tests' own: it speaks the freedesktop protocol
// (org.freedesktop.Notifications on /org/freedesktop/Notifications) on a bus
// connection of its own, records every note it is sent, and plays the user's
// part on demand: choosing an action, dismissing a note.
//
//   RecordingNotificationServer server(bus.address());   // QVERIFY(server.isRegistered())
//   QTRY_COMPARE(server.received().size(), 1);
//   server.received().last().summary, .body, .actions, .hints["urgency"], .replacesId
//   server.invoke(server.received().last().id, u"join"_s);   // ActionInvoked, then NotificationClosed
//   server.dismiss(id);                                     // NotificationClosed, reason 2
//   server.closedByClient()                                 // the ids CloseNotification was called with

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class RecordingNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Note {
        uint id = 0;
        uint replacesId = 0;
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label...
        QVariantMap hints;
        int timeout = 0;

        // The label of action `key`; empty when the note has no such action.
        QString actionLabel(const QString& key) const;
        QStringList actionKeys() const;
    };

    // Registers the server on the bus at `address` under the protocol's name.
    explicit RecordingNotificationServer(const QString& address,
                                         QStringList capabilities = {QStringLiteral("actions"),
                                                                     QStringLiteral("body"),
                                                                     QStringLiteral("body-markup")},
                                         QObject* parent = nullptr);
    ~RecordingNotificationServer() override;

    bool isRegistered() const { return registered_; }
    const QList<Note>& received() const { return received_; }
    // The notes still on show, by id.
    QList<uint> onShow() const { return QList<uint>(shown_.cbegin(), shown_.cend()); }
    const QList<uint>& closedByClient() const { return closedByClient_; }
    void clear() { received_.clear(); }

    // The user chose `key` on note `id`; the note then goes, as most servers do.
    void invoke(uint id, const QString& key);
    // The user closed note `id`.
    void dismiss(uint id);

public slots: // the protocol, as D-Bus calls them
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expire_timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action_key);

private:
    QDBusConnection bus_;
    QStringList capabilities_;
    bool registered_ = false;
    uint nextId_ = 1;
    QList<Note> received_;
    QSet<uint> shown_;
    QList<uint> closedByClient_;
};
