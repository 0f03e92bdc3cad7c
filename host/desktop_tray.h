#pragma once
// The program's icon in the desktop's tray, where the desktop has one: the
// unread alerts on it, a menu with "Open ORLAVI" and "Quit", and the tray's
// message for desktops without a notification server.

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

class DesktopTray : public QObject {
    Q_OBJECT
public:
    explicit DesktopTray(QObject* parent = nullptr);
    ~DesktopTray() override;

    // Whether the icon is on show (the desktop has a tray).
    bool isShown() const;
    // Puts the icon in the tray when the desktop has one; false when it has none.
    bool showIfAvailable();

    void setUnread(qint64 count);
    qint64 unread() const { return unread_; }
    QString toolTip() const;

    // A message from the icon; a click on it emits messageClicked().
    void showMessage(const QString& title, const QString& body, const QIcon& icon);

    QMenu* menu() const { return menu_; }

signals:
    void openRequested();
    void quitRequested();
    void messageClicked();

private:
    void _sync();

    QSystemTrayIcon* icon_;
    QMenu* menu_;
    qint64 unread_ = 0;
};
