#pragma once
// What the user chose to be told on the desktop, kept in the program's settings
// file (the "notifications" group) between runs. Everything is on at first,
// except the alert texts on a computer where child profiles are used: a child
// at the computer would otherwise read the parent's alerts.

#include "orlavi_export.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

struct NotificationSettings {
    bool enabled = true; // all of them
    bool liveClasses = true;
    bool alerts = true;
    bool workDue = true;
    bool testWarnings = true;
    // Unset until the user chooses; see showsAlertTexts().
    std::optional<bool> alertTexts;
    bool keepInTray = false; // closing the window leaves the program in the tray
    // A child's profile has been opened on this computer.
    bool childProfilesHere = false;

    // Off: an alert is told only as "You have new alerts".
    bool showsAlertTexts() const { return alertTexts.value_or(!childProfilesHere); }

    bool operator==(const NotificationSettings&) const = default;
};

// The settings in force, and the one place that changes them.
class ORLAVI_EXPORT NotificationPreferences : public QObject {
    Q_OBJECT
public:
    // Kept in the settings file `file` (an INI file, as QSettings writes it);
    // with no file, for this run only.
    explicit NotificationPreferences(QString file = {}, QObject* parent = nullptr);
    ~NotificationPreferences() override;

    const NotificationSettings& current() const { return current_; }
    // Stores `settings` and tells the listeners when anything changed.
    void set(NotificationSettings settings);
    // Remembers that a child's profile was opened here (once is enough).
    void noteChildProfileHere();

signals:
    void changed();

private:
    std::unique_ptr<QSettings> file_;
    NotificationSettings current_;
};
