// The desktop notes' settings: kept in the settings file between runs, their
// defaults, and the account page's block "Desktop notifications" that changes them.

#include "family/desktop_notifications.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/visible_text.h"

#include <QCheckBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Gives each field a value other than the one an empty settings file yields, so a field that is
// not saved, or not read back, returns as its default and fails the comparison in keptBetweenRuns.
// A field added to NotificationSettings needs a line here, or its loss goes unnoticed.
NotificationSettings everyOneOff() {
    NotificationSettings s;
    s.enabled = false;
    s.liveClasses = false;
    s.alerts = false;
    s.workDue = false;
    s.testWarnings = false;
    s.alertTexts = false;
    s.keepInTray = true;
    s.childProfilesHere = true;
    return s;
}
} // namespace

// Each test works on one settings file in a temporary directory. Preferences are built on that
// file directly, or are installed in Platform, where the block finds them, as it is handed none
// itself.
class TestNotificationSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(u"ORLAVI.conf"_s); }

    // The file is closed when f goes out of scope, so the text is on disk before a caller builds
    // preferences on it. A failed QVERIFY leaves only this helper, not the calling test.
    void writeFile(const QByteArray& text) {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Runs after every test, failed ones too: the next one starts without a stored file and
    // without the preferences that a block test installed.
    void cleanup() {
        QFile::remove(file());
        Platform::setNotificationPreferences(nullptr);
    }

    void keptBetweenRuns_data() {
        QTest::addColumn<NotificationSettings>("settings");
        QTest::newRow("the defaults") << NotificationSettings();
        QTest::newRow("every one changed") << everyOneOff();
        // Child profiles alone turn alert texts off, as the defaults test shows. A choice made by
        // the user has to outlast that rule, so both values are stored together here.
        QTest::newRow("texts chosen on where child profiles are used") << [] {
            NotificationSettings s;
            s.childProfilesHere = true;
            s.alertTexts = true;
            return s;
        }();
    }
    void keptBetweenRuns() {
        QFETCH(NotificationSettings, settings);
        {
            // The inner scope destroys the first object before the second opens the file, so the
            // settings compared below cannot come from an object still in use.
            NotificationPreferences first(file());
            first.set(settings);
        }
        NotificationPreferences next(file());
        QCOMPARE(next.current(), settings);
    }

    void defaults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("showsTexts");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing stored: all on") << QByteArray() << true << true;
        QTest::newRow("child profiles used here: alert texts off")
            << QByteArray("[notifications]\nchild_profiles_here=true\n") << false << true;
        // Neither "perhaps" nor 7 reads as a boolean, so both keys count as not stored.
        QTest::newRow("values that do not read keep the defaults")
            << QByteArray("[notifications]\nenabled=perhaps\nalert_texts=7\n") << true << true;
        // showsAlertTexts() does not look at the main switch: it stays true here while enabled is
        // false.
        QTest::newRow("turned off as a whole")
            << QByteArray("[notifications]\nenabled=false\n") << true << false;
    }
    void defaults() {
        QFETCH(QByteArray, text);
        QFETCH(bool, showsTexts);
        QFETCH(bool, enabled);
        writeFile(text);
        NotificationPreferences preferences(file());
        QCOMPARE(preferences.current().showsAlertTexts(), showsTexts);
        QCOMPARE(preferences.current().enabled, enabled);
        // No row stores a key for the kinds, so they must be on in each row, even where
        // notifications are off as a whole.
        QVERIFY(preferences.current().liveClasses && preferences.current().alerts &&
                preferences.current().workDue && preferences.current().testWarnings);
        QVERIFY(!preferences.current().keepInTray);
    }

    void tellsOnlyOfChanges() {
        NotificationPreferences preferences(file());
        QSignalSpy changed(&preferences, &NotificationPreferences::changed);
        preferences.set(preferences.current());
        QCOMPARE(changed.size(), 0);
        // The first call changes the settings and signals; the second finds the profile already
        // noted and stays silent, so the count is 1 and not 2.
        preferences.noteChildProfileHere();
        preferences.noteChildProfileHere();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!preferences.current().showsAlertTexts());
    }

    void theAccountPagesBlock() {
        auto* preferences = new NotificationPreferences(file());
        // Has to come before the block is built, since the block takes its values from the
        // installed preferences.
        Platform::setNotificationPreferences(preferences);
        DesktopNotificationsBlock block;
        block.resize(700, 600);
        const QStringList texts = visibleTexts(&block);
        QVERIFY(texts.contains(u"Desktop notifications"_s));
        QVERIFY(texts.contains(u"Show alert texts"_s));
        QVERIFY(texts.contains(u"Keep running in the tray"_s));
        QVERIFY(texts.contains(u"This desktop has no tray."_s)); // no notifier with a tray here
        for (const char* name : {"notify-enabled", "notify-live", "notify-alerts", "notify-due",
                                 "notify-test", "notify-alert-texts"})
            QVERIFY2(block.box(QLatin1String(name))->isChecked(), name);
        QVERIFY(!block.box(u"notify-tray"_s)->isChecked());
        QVERIFY(!block.box(u"notify-tray"_s)->isEnabled());

        block.box(u"notify-live"_s)->click();
        QVERIFY(!preferences->current().liveClasses);
        // Alert texts follow the alerts.
        block.box(u"notify-alerts"_s)->click();
        QVERIFY(!block.box(u"notify-alert-texts"_s)->isEnabled());
        // The alerts go back on first, because a click on a disabled box does nothing.
        block.box(u"notify-alerts"_s)->click();
        block.box(u"notify-alert-texts"_s)->click();
        // An optional holding false is a choice to turn the texts off, which differs from an empty
        // one, where no choice was made.
        QCOMPARE(preferences->current().alertTexts, std::optional(false));
        // Off as a whole: the kinds wait, greyed, as they were.
        block.box(u"notify-enabled"_s)->click();
        QVERIFY(!preferences->current().enabled);
        QVERIFY(!block.box(u"notify-due"_s)->isEnabled());
        QVERIFY(block.box(u"notify-due"_s)->isChecked());

        // Kept in the file: the next run starts with them.
        NotificationPreferences next(file());
        // The first object is still alive here, so the clicks must be readable without waiting for
        // its destructor.
        QVERIFY(!next.current().enabled);
        QVERIFY(!next.current().liveClasses);
        QCOMPARE(next.current().alertTexts, std::optional(false));
        // This box was only greyed, never clicked, so its stored value is still on.
        QVERIFY(next.current().workDue);
    }

    void keepingInTheTrayNeedsATray() {
        FakePlatform platform;
        // Set before the block is built, as the block's text and the enabled box are checked
        // straight after.
        platform.notifier().tray = true;
        auto* preferences = new NotificationPreferences(file());
        Platform::setNotificationPreferences(preferences);
        DesktopNotificationsBlock block;
        QVERIFY(!visibleTexts(&block).contains(u"This desktop has no tray."_s));
        QVERIFY(block.box(u"notify-tray"_s)->isEnabled());
        block.box(u"notify-tray"_s)->click();
        QVERIFY(preferences->current().keepInTray);
    }
};

ORLAVI_TEST_MAIN(TestNotificationSettings)
#include "test_notification_settings.moc"
