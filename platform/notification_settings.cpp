/*
 * Keeps the notification settings in memory and, if a file was named, in an INI file as well. The
 * file is read once, in the constructor; after that set() replaces the whole record, writes it and
 * only then emits changed(), so listeners see the new values.
 */
#include "platform/notification_settings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString enabledKey = u"notifications/enabled"_s;
const QString liveKey = u"notifications/live_classes"_s;
const QString alertsKey = u"notifications/alerts"_s;
const QString dueKey = u"notifications/work_due"_s;
const QString testKey = u"notifications/test_warnings"_s;
const QString textsKey = u"notifications/alert_texts"_s;
const QString trayKey = u"notifications/keep_in_tray"_s;
const QString childKey = u"notifications/child_profiles_here"_s;

// A value the file holds as a boolean; anything else keeps the default.
bool _flag(const QSettings& file, const QString& key, bool fallback) {
    const QVariant value = file.value(key);
    if (!value.isValid())
        return fallback;
    // Compared as text, because an INI file gives its values back as strings; " TRUE " and "1"
    // both count as true, while "yes" keeps the default.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true"_s || text == u"1"_s)
        return true;
    if (text == u"false"_s || text == u"0"_s)
        return false;
    return fallback;
}

NotificationSettings _read(const QSettings& file) {
    NotificationSettings s;
    s.enabled = _flag(file, enabledKey, s.enabled);
    s.liveClasses = _flag(file, liveKey, s.liveClasses);
    s.alerts = _flag(file, alertsKey, s.alerts);
    s.workDue = _flag(file, dueKey, s.workDue);
    s.testWarnings = _flag(file, testKey, s.testWarnings);
    // Left unset when the key is absent, so "never chosen" stays distinct from a choice of true or
    // false. _write() removes the key for the same reason.
    if (file.contains(textsKey))
        s.alertTexts = _flag(file, textsKey, true);
    s.keepInTray = _flag(file, trayKey, s.keepInTray);
    s.childProfilesHere = _flag(file, childKey, s.childProfilesHere);
    return s;
}

void _write(QSettings& file, const NotificationSettings& s) {
    file.setValue(enabledKey, s.enabled);
    file.setValue(liveKey, s.liveClasses);
    file.setValue(alertsKey, s.alerts);
    file.setValue(dueKey, s.workDue);
    file.setValue(testKey, s.testWarnings);
    if (s.alertTexts)
        file.setValue(textsKey, *s.alertTexts);
    else
        file.remove(textsKey);
    file.setValue(trayKey, s.keepInTray);
    file.setValue(childKey, s.childProfilesHere);
    // Written now: a program that ends without quitting cleanly keeps the choice.
    file.sync();
}

} // namespace

NotificationPreferences::NotificationPreferences(QString file, QObject* parent)
    : QObject(parent) {
    // Without a file name the settings start from their defaults and last only as long as this
    // object.
    if (!file.isEmpty()) {
        file_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
        current_ = _read(*file_);
    }
}

NotificationPreferences::~NotificationPreferences() = default;

void NotificationPreferences::set(NotificationSettings settings) {
    // Setting equal values writes nothing and emits nothing.
    if (settings == current_)
        return;
    current_ = settings;
    if (file_)
        _write(*file_, current_);
    emit changed();
}

void NotificationPreferences::noteChildProfileHere() {
    if (current_.childProfilesHere)
        return;
    // Changes a copy, since set() compares its argument with current_ and would ignore a change
    // already made there.
    NotificationSettings next = current_;
    next.childProfilesHere = true;
    set(next);
}
