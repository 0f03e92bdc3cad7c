/*
 * Connects the session's notification watch, the D-Bus notifier, the tray icon and the main window
 * by signals. The constructor registers the notifier and makes the watch at once; the tray follows
 * from a timer, so tray_ is null until then. The destructor takes things down in the reverse
 * order, the watch before the notifier.
 */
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
#include "ui/copy_link.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

QString DesktopNotes::iconFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(u"notification-icons"_s);
}

DesktopNotes::DesktopNotes(Session* session, MainWindow* window, OrlaviApp* app, QString busAddress)
    : QObject(window)
    , window_(window) {
    // Made without a tray; the timer below hands it one through setTray().
    auto* notifier = new FreedesktopNotifier(nullptr, iconFolder(), std::move(busAddress));
    Platform::setNotifier(notifier);
    watch_ = new NotificationWatch(session);

    connect(watch_, &NotificationWatch::windowWanted, window, &MainWindow::bringForward);
    connect(watch_, &NotificationWatch::linkWanted, app, &OrlaviApp::open);
    QPointer<OrlaviApp> root = app;
    connect(watch_, &NotificationWatch::browserRefused, app,
            [root](const QUrl& room) { offerAddress(root, room); });

    // Asking the desktop for its tray takes a round trip or two on the session
    // bus: kept out of the way of the first frame.
    QPointer<FreedesktopNotifier> notifierLater = notifier;
    QTimer::singleShot(trayAfterMs, this, [this, session, notifierLater] {
        tray_ = new DesktopTray(this);
        if (notifierLater)
            notifierLater->setTray(tray_);
        connect(tray_, &DesktopTray::openRequested, window_, &MainWindow::bringForward);
        connect(tray_, &DesktopTray::quitRequested, this, &DesktopNotes::_quit);
        auto unread = [this, session] { tray_->setUnread(Me::of(*session).unread); };
        connect(session, &Session::changed, tray_, unread);
        // Reads the count once by hand, since changes before this moment had no tray to reach. The
        // hidden icon just stores it, and showIfAvailable() draws it.
        unread();
        tray_->showIfAvailable();
    });

    // Evaluated whenever the window asks, so a changed preference counts at once. Before the timer
    // has fired tray_ is null and the answer is false.
    window->setKeepsRunning([self = QPointer<DesktopNotes>(this)] {
        return self && self->tray_ && self->tray_->isShown() &&
               Platform::notificationPreferences()->current().keepInTray;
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
