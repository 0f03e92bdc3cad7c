/*
 * Plays the desktop's notification service on a private bus connection: notes sent to Notify are
 * appended to a record and count as on show until something closes them. The set of shown ids ties
 * the rest together. It decides whether a replacement keeps its id, and NotificationClosed goes
 * out when an id is actually taken from it, so closing a note twice signals once. invoke and
 * dismiss stand in for the user.
 */
#include "support/notification_server.h"

using namespace Qt::StringLiterals;

namespace {
const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;
} // namespace

QString RecordingNotificationServer::Note::actionLabel(const QString& key) const {
    // The i + 1 bound passes over a trailing key without a label: {"join", "Join", "later"} has no
    // label for "later".
    for (qsizetype i = 0; i + 1 < actions.size(); i += 2)
        if (actions.at(i) == key)
            return actions.at(i + 1);
    return {};
}

QStringList RecordingNotificationServer::Note::actionKeys() const {
    QStringList keys;
    for (qsizetype i = 0; i < actions.size(); i += 2)
        keys << actions.at(i);
    return keys;
}

// The connection's name contains this object's address, because connectToBus hands back the
// existing connection when a name is already in use.
RecordingNotificationServer::RecordingNotificationServer(const QString& address, QStringList capabilities,
                                                         QObject* parent)
    : QObject(parent)
    , bus_(QDBusConnection::connectToBus(address, u"recording-notification-server-%1"_s.arg(quintptr(this))))
    , capabilities_(std::move(capabilities)) {
    // The object is registered before the service name is claimed, so a client that sees the name
    // finds the object there. The chain stops at the first failure.
    registered_ = bus_.isConnected() &&
                  bus_.registerObject(objectPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(serviceName);
}

RecordingNotificationServer::~RecordingNotificationServer() {
    if (bus_.isConnected()) {
        bus_.unregisterService(serviceName);
        bus_.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(bus_.name());
    }
}

uint RecordingNotificationServer::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                         const QString& summary, const QString& body,
                                         const QStringList& actions, const QVariantMap& hints,
                                         int expire_timeout) {
    // A note that replaces one on show keeps its id; one that is gone gets a new id.
    const uint id = replaces_id != 0 && shown_.contains(replaces_id) ? replaces_id : nextId_++;
    // Both ids are recorded: on a fresh server, a note sent with replaces_id 7 gets id 1 and keeps
    // 7 in replacesId.
    received_.append({id, replaces_id, app_name, app_icon, summary, body, actions, hints, expire_timeout});
    shown_.insert(id);
    return id;
}

void RecordingNotificationServer::CloseNotification(uint id) {
    closedByClient_.append(id);
    // Reason 3 is the protocol's code for a note closed through CloseNotification; 2 means the
    // user dismissed it.
    if (shown_.remove(id))
        emit NotificationClosed(id, 3);
}

QStringList RecordingNotificationServer::GetCapabilities() {
    return capabilities_;
}

QString RecordingNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                          QString& spec_version) {
    vendor = u"ORLAVI tests"_s;
    version = u"1"_s;
    spec_version = u"1.2"_s;
    return u"recording-notification-server"_s;
}

void RecordingNotificationServer::invoke(uint id, const QString& key) {
    emit ActionInvoked(id, key);
    if (shown_.remove(id))
        emit NotificationClosed(id, 2);
}

void RecordingNotificationServer::dismiss(uint id) {
    if (shown_.remove(id))
        emit NotificationClosed(id, 2);
}
