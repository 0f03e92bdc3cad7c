#pragma once
// The desktop notes of the running program, put together: the tray icon (with
// the unread count, "Open ORLAVI" and "Quit"), the desktop's notifier
// registered for the app, and the watch on the session, whose notes' actions
// bring the window forward and open the program's pages.

#include "host/desktop_tray.h"
#include "notify/watch.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MainWindow;
class OrlaviApp;
class Session;

class DesktopNotes : public QObject {
    Q_OBJECT
public:
    // A child of `window`, made after `session` was given to it: the watch (a
    // child of the session) goes first, and the notifier is unregistered last.
    DesktopNotes(Session* session, MainWindow* window, OrlaviApp* app, QString busAddress = {});
    ~DesktopNotes() override;

    // Made a moment after the window (trayAfterMs); null before.
    DesktopTray* tray() const { return tray_; }
    static constexpr int trayAfterMs = 1000;
    NotificationWatch* watch() const { return watch_; }

    // Where the notes' icons are written: a private folder of the program's cache.
    static QString iconFolder();

private:
    void _quit();

    QPointer<MainWindow> window_;
    QPointer<DesktopTray> tray_;
    QPointer<NotificationWatch> watch_;
};
