#pragma once
// The desktop's notifications: the freedesktop notification server on the
// session bus (org.freedesktop.Notifications), and the tray's message where no
// server answers.

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopTray;

class FreedesktopNotifier : public Notifier {
    Q_OBJECT
public:
    // Speaks to the server on the bus at `busAddress` (empty: the session bus),
    // reached when the first note goes out; falls back to `tray`'s message (when
    // it is on show) where none answers. `iconFolder` receives the notes' icons;
    // empty leaves the notes without one.
    FreedesktopNotifier(DesktopTray* tray, QString iconFolder, QString busAddress = {},
                        QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    QCoro::Task<quint32> show(DesktopNote note) override;
    void close(quint32 id) override;
    bool hasTray() const override;
    // The tray whose message stands in for a missing server; it may come later than the notifier.
    void setTray(DesktopTray* tray);

    // How long a call to the server may take before the tray takes over.
    static constexpr int callTimeoutMs = 5000;
    // The tray's notes have ids of their own, far above the server's.
    static constexpr quint32 firstTrayId = 0x80000000u;

private slots:
    void _actionInvoked(uint id, const QString& key);
    void _closed(uint id, uint reason);

private:
    QDBusConnection& _bus();
    QCoro::Task<QStringList> _capabilities();
    QString _iconFor(DesktopNote::Kind kind);
    quint32 _showInTray(const DesktopNote& note);
    void _trayClicked();

    QString busAddress_;
    std::optional<QDBusConnection> bus_;
    QPointer<DesktopTray> tray_;
    QString iconFolder_;
    std::optional<QStringList> capabilities_; // asked once, when the first note goes out
    QSet<quint32> shown_;                     // the server's ids of this program's notes on show
    QHash<int, QString> icons_;               // kind -> icon file, written once
    quint32 nextTrayId_ = firstTrayId;
    quint32 trayNote_ = 0;   // the tray's one message on show
    QString trayNoteAction_; // what a click on it does
};
