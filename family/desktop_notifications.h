#pragma once
// The account page's block "Desktop notifications": on or off as a whole, each
// kind of note, whether alert texts are shown, and whether closing the window
// leaves the program in the tray. Every change is kept in the settings file at
// once and holds from the next note on.

#include <QPointer>
#include <QWidget>

class NotificationPreferences;
class QCheckBox;
class RowWidget;
struct NotificationSettings;

class DesktopNotificationsBlock : public QWidget {
    Q_OBJECT
public:
    explicit DesktopNotificationsBlock(QWidget* parent = nullptr);

    // The tick box of a setting, by object name ("notify-enabled", "notify-live",
    // "notify-alerts", "notify-due", "notify-test", "notify-alert-texts", "notify-tray").
    QCheckBox* box(const QString& name) const;

private:
    QCheckBox* _add(const QString& name, const QString& title, const QString& explanation);
    void _changed();
    void _sync();

    QPointer<NotificationPreferences> preferences_;
    QList<RowWidget*> rows_;
    QList<QCheckBox*> boxes_;
    bool syncing_ = false;
};
