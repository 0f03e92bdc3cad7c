/*
 * Shows the notification preferences as rows of tick boxes and keeps the two in step. The
 * constructor adds the boxes, then _sync copies the stored settings into them. A user's tick goes
 * through _changed, which gathers all boxes into one settings value, stores it and calls _sync
 * again. The flag syncing_ keeps the two directions apart, and the preferences' changed signal
 * also leads to _sync, so changes made elsewhere show up here.
 */
#include "family/desktop_notifications.h"

#include "platform/notification_settings.h"
#include "platform/notifier.h"
#include "platform/platform.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// These names are both the object names of the boxes and the keys that box() looks up, so each one
// used in _changed or _sync must have been added in the constructor.
const QString enabledBox = u"notify-enabled"_s;
const QString liveBox = u"notify-live"_s;
const QString alertsBox = u"notify-alerts"_s;
const QString dueBox = u"notify-due"_s;
const QString testBox = u"notify-test"_s;
const QString textsBox = u"notify-alert-texts"_s;
const QString trayBox = u"notify-tray"_s;

// No notifier at all counts as no tray.
bool _hasTray() {
    const Notifier* notifier = Platform::notifier();
    return notifier && notifier->hasTray();
}
} // namespace

DesktopNotificationsBlock::DesktopNotificationsBlock(QWidget* parent)
    : QWidget(parent)
    , preferences_(Platform::notificationPreferences()) {
    setObjectName(u"desktop-notifications"_s);
    _add(enabledBox, u"Show desktop notifications"_s, u"Even when ORLAVI is behind other windows."_s);
    _add(liveBox, u"Live classes about to start"_s, u"5 minutes before a class, and as it starts."_s);
    _add(alertsBox, u"New alerts"_s, u"The newest alert, and how many more came."_s);
    _add(dueBox, u"Work due"_s, u"24 hours and 1 hour before the deadline."_s);
    _add(testBox, u"Time running out in a test"_s,
         u"5 minutes and 1 minute before the end, while the test is behind other windows."_s);
    _add(textsBox, u"Show alert texts"_s, u"Off shows only \"You have new alerts\", for shared computers."_s);
    // This explanation is picked once, at construction, while _sync asks for the tray again on
    // each run.
    _add(trayBox, u"Keep running in the tray"_s,
         _hasTray() ? u"Closing the window leaves ORLAVI in the tray, to open again from there."_s
                    : u"This desktop has no tray."_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> rows(rows_.cbegin(), rows_.cend());
    layout->addWidget(new Section(u"Desktop notifications"_s, rows));
    if (preferences_)
        connect(preferences_, &NotificationPreferences::changed, this, &DesktopNotificationsBlock::_sync);
    // Without preferences this returns at once and the boxes stay unticked.
    _sync();
}

QCheckBox* DesktopNotificationsBlock::_add(const QString& name, const QString& title,
                                           const QString& explanation) {
    auto* tick = new QCheckBox;
    tick->setObjectName(name);
    tick->setAccessibleName(title);
    tick->setAccessibleDescription(explanation);
    auto* row = new RowWidget(RowWidget::Parts{.leading = tick,
                                               .title = RowWidget::titleLabel(title),
                                               .subtitle = RowWidget::subtitleLabel(explanation)});
    row->setObjectName(name + u"-row"_s);
    row->setClickable(true);
    row->setFocusPolicy(Qt::NoFocus); // the tick box takes the keyboard; the row takes a click
    connect(row, &RowWidget::clicked, tick, [tick] {
        // toggle() works on a disabled box too, so without this check a click on the row would
        // change a setting that is greyed out.
        if (tick->isEnabled())
            tick->toggle();
    });
    connect(tick, &QCheckBox::toggled, this, &DesktopNotificationsBlock::_changed);
    rows_.append(row);
    boxes_.append(tick);
    return tick;
}

// Finds a box by a linear search and returns null for an unknown name. _changed and _sync use the
// result unchecked.
QCheckBox* DesktopNotificationsBlock::box(const QString& name) const {
    for (QCheckBox* tick : boxes_)
        if (tick->objectName() == name)
            return tick;
    return nullptr;
}

void DesktopNotificationsBlock::_changed() {
    // setChecked() in _sync emits toggled. Without this guard the first box updated would store a
    // mix of its new value and the old ticks of the other six.
    if (syncing_ || !preferences_)
        return;
    // Starts from the stored settings, so whatever has no box here keeps its value.
    NotificationSettings next = preferences_->current();
    next.enabled = box(enabledBox)->isChecked();
    next.liveClasses = box(liveBox)->isChecked();
    next.alerts = box(alertsBox)->isChecked();
    next.workDue = box(dueBox)->isChecked();
    next.testWarnings = box(testBox)->isChecked();
    // Kept as a choice only once the user has made one.
    if (box(textsBox)->isChecked() != next.showsAlertTexts())
        next.alertTexts = box(textsBox)->isChecked();
    next.keepInTray = box(trayBox)->isChecked();
    preferences_->set(next);
    // Updates which boxes are enabled. Running it again after a changed signal is harmless, since
    // setChecked() with an unchanged value emits nothing.
    _sync();
}

void DesktopNotificationsBlock::_sync() {
    if (!preferences_)
        return;
    const NotificationSettings& s = preferences_->current();
    syncing_ = true;
    box(enabledBox)->setChecked(s.enabled);
    box(liveBox)->setChecked(s.liveClasses);
    box(alertsBox)->setChecked(s.alerts);
    box(dueBox)->setChecked(s.workDue);
    box(testBox)->setChecked(s.testWarnings);
    box(textsBox)->setChecked(s.showsAlertTexts());
    box(trayBox)->setChecked(s.keepInTray);
    syncing_ = false;
    // Disabled boxes keep their ticks, and _changed reads them as usual, so the single choices
    // survive switching everything off and on.
    for (const QString& name : {liveBox, alertsBox, dueBox, testBox})
        box(name)->setEnabled(s.enabled);
    box(textsBox)->setEnabled(s.enabled && s.alerts);
    // Without a tray the box stays usable while the setting is on, so it can still be turned off.
    // Once unticked, it is stored as false and this line disables it.
    box(trayBox)->setEnabled(_hasTray() || s.keepInTray);
}
