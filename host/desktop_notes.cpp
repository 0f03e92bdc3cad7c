#include "host/desktop_notes.h"

#include "app/orlavi_app.h"
#include "host/desktop_notifier.h"
#include "host/desktop_tray.h"
#include "host/main_window.h"
#include "notify/watch.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "records/shell.h"
#include "session/session.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString DesktopNotes::iconFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(u"notification-icons"_s);
}

DesktopNotes::DesktopNotes(Session* session, MainWindow* window, OrlaviApp* app, QString busAddress)
    : QObject(window)
    , window_(window)
    , tray_(new DesktopTray(this)) {
    tray_->showIfAvailable();
    Platform::setNotifier(new FreedesktopNotifier(tray_, iconFolder(), std::move(busAddress)));
    watch_ = new NotificationWatch(session);

    connect(watch_, &NotificationWatch::windowWanted, window, &MainWindow::bringForward);
    connect(watch_, &NotificationWatch::linkWanted, app, &OrlaviApp::open);
    QPointer<OrlaviApp> root = app;
    connect(watch_, &NotificationWatch::browserRefused, app,
            [root] { toast(root, u"Could not open your web browser."_s); });

    connect(tray_, &DesktopTray::openRequested, window, &MainWindow::bringForward);
    connect(tray_, &DesktopTray::quitRequested, this, &DesktopNotes::_quit);
    auto unread = [this, session] { tray_->setUnread(Me::of(*session).unread); };
    connect(session, &Session::changed, this, unread);
    unread();

    window->setKeepsRunning([tray = QPointer<DesktopTray>(tray_)] {
        return tray && tray->isShown() && Platform::notificationPreferences()->current().keepInTray;
    });
}

DesktopNotes::~DesktopNotes() {
    // The watch has closed its notes by now; nothing may reach the notifier after this.
    delete watch_;
    Platform::setNotifier(nullptr);
}

void DesktopNotes::_quit() {
    if (window_)
        window_->quitForGood();
    else
        QApplication::quit();
}
