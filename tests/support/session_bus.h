#pragma once
// A D-Bus session bus of the test's own: dbus-daemon on a private address in
// a temporary folder, with no services to start on demand (so nothing but what
// the test puts on it answers), stopped when this goes.
//
//   PrivateSessionBus bus;                  // QVERIFY(bus.isRunning())
//   RecordingNotificationServer server(bus.address());
//   FreedesktopNotifier notifier(nullptr, {}, bus.address());

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // "unix:path=...,guid=..."; empty when the bus did not start.
    const QString& address() const { return address_; }
    // Why it did not start.
    const QString& problem() const { return problem_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString problem_;
};
