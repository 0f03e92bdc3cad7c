// Desktop notes end to end inside the program: the watch reads the scripted
// service, the host's real notifier speaks the freedesktop protocol over a
// private session bus, and a recording notification server of the tests' own
// answers on it and plays the user's part (an action chosen, a note dismissed).

#include "api/api.h"
#include "host/desktop_notifier.h"
#include "host/desktop_tray.h"
#include "learning/take_exam.h"
#include "notify/watch.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/notification_server.h"
#include "support/page_fixture.h"
#include "support/session_bus.h"
#include "support/wait.h"
#include "ui/page_stack.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedServer::Answer;
using Note = RecordingNotificationServer::Note;

// A service time `seconds` from now, as the service writes it.
std::string inSeconds(qint64 seconds) {
    // ISODate writes whole seconds, so the moment can fall up to one second earlier than asked.
    // Tests that need a moment still to come add a margin of two or three seconds for this.
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate).toStdString();
}

// A scheduled class that starts `startsIn` seconds from now. The texts are fixed because the tests
// compare the note's body word for word.
Json liveClass(int id, qint64 startsIn, const char* title = "Fractions revision") {
    return {{"id", id},
            {"school_slug", "north-high"},
            {"title", title},
            {"status", "scheduled"},
            {"starts_at", inSeconds(startsIn)},
            {"duration_minutes", 40},
            {"class", "JSS 2 Gold"},
            {"host", "Mr Okafor"},
            {"can_join", false}};
}

Json work(int id, qint64 dueIn, const char* title = "Essay on rivers") {
    return {{"id", id},
            {"title", title},
            {"class", "JSS 2 Gold"},
            {"school", "North High"},
            {"school_slug", "north-high"},
            {"due_at", inSeconds(dueIn)}};
}

// With no arguments the answer holds no classes, work or children, so a test lists just what it
// wants the watch to find.
Json home(Json live = Json::array(), Json due = Json::array(), Json children = Json::array()) {
    return {{"user", {{"name", "Ada Obi"}}},
            {"live", live},
            {"due", due},
            {"children", children},
            {"enrolments", Json::array()},
            {"notifications", Json::array()}};
}

// The id matters to the tests that change user: signing in with a different one must make the
// watch drop what it had planned.
Json learner(qint64 unread = 0, qint64 id = 7) {
    return {{"id", id},
            {"name", "Ada Obi"},
            {"roles", {"learner"}},
            {"unread_notifications", unread},
            {"institutions", Json::array({institution("north-high", "North High", {"inst.learning"})})}};
}

// The whole body is built here because the list carries a `meta` object beside its `data`.
QByteArray alertsPage(Json items) {
    return QByteArray::fromStdString(Json{{"data", items}, {"meta", {{"next_before", nullptr}}}}.dump());
}

Json alert(int id, const char* title, const char* body, bool read = false) {
    return {{"id", id}, {"title", title}, {"body", body}, {"read", read}, {"created_at", inSeconds(-60)}};
}

// The user is asked for every 300 ms so that changes show quickly. The home answer is due after 50
// ms and then not for a minute, longer than these tests wait, so a second home request means
// something other than the schedule caused it. Waits after failures stop growing at 10 s.
const WatchTiming fast{.meEvery = 300ms, .homeEvery = 60s, .firstHomeAfter = 50ms, .longestWait = 10s};

} // namespace

// Each test gets its own bus, notification server, notifier and preferences from `init`. The
// protocol tests then call the notifier directly, while the watch tests script the service, call
// `startWatch`, and let real seconds pass until a planned moment arrives. What was shown is read
// from `notes->received()`, where a replacement counts as a further entry, and the user's part is
// played with `invoke` and `dismiss`. Results cross a bus and an event loop, so checks that expect
// something to arrive use the waiting QTRY macros.
class TestDesktopNotes : public QObject, PageFixture {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> bus;
    // Declared after the bus it is registered on, so it is also destroyed before it.
    std::unique_ptr<RecordingNotificationServer> notes;
    // One folder for the whole run; `init` gives each new notifier the same path inside it.
    QTemporaryDir icons;
    // Handed to Platform in `init`; this class does not delete it itself. A test changes settings
    // through this pointer.
    NotificationPreferences* preferences = nullptr;
    // Owned here and deleted in `cleanup`. It stays null in the tests that use the notifier alone,
    // where deleting it does nothing.
    NotificationWatch* watch = nullptr;

    // The watch on the signed-in session, with the service answering `homeAnswer`.
    void startWatch(const Json& user, const Json& homeAnswer = home()) {
        // The answers are in place before signing in, so no request made from here on can meet an
        // unscripted path.
        server_->on("GET", "/api/v1/home", 200, dataAnswer(homeAnswer));
        server_->on("GET", "/api/v1/me", 200, dataAnswer(user));
        signIn(user);
        // Forgets what signing in asked for, so that the request counts in the tests begin with
        // the watch.
        server_->clearRequests();
        watch = new NotificationWatch(session_, fast);
    }

    // Matches any part of the summary, case included, and keeps the order of arrival. It lets a
    // test count one kind of note while others are also present.
    QList<Note> notesAbout(const QString& summaryPart) const {
        QList<Note> found;
        for (const Note& n : notes->received())
            if (n.summary.contains(summaryPart))
                found << n;
        return found;
    }

private slots:
    void init() {
        // No fixed time is given: `inSeconds` reckons from the system clock, and the tests wait
        // for those moments to come.
        setUp({.now = std::nullopt, .window = {}});
        bus = std::make_unique<PrivateSessionBus>();
        // The bus has to run before anything can register on it or connect to it; the problem text
        // explains a failure to start.
        QVERIFY2(bus->isRunning(), qPrintable(bus->problem()));
        notes = std::make_unique<RecordingNotificationServer>(bus->address());
        QVERIFY(notes->isRegistered());
        // The first argument is the tray, and null means there is none to fall back on. The server
        // is already registered at this point, so the notifier finds it on its first call.
        Platform::setNotifier(new FreedesktopNotifier(nullptr, icons.filePath(u"icons"_s), bus->address()));
        // A new object for every test, so settings changed in one cannot reach the next and the
        // defaults apply again.
        preferences = new NotificationPreferences;
        Platform::setNotificationPreferences(preferences);
    }

    // Undoes `init` from the user's end backwards: the watch goes while the notifier, preferences
    // and session are still in place, then the notifier goes before the server and bus it talks
    // to. The fixture, which holds the session and the scripted service, is last.
    void cleanup() {
        delete watch;
        watch = nullptr;
        Platform::setNotifier(nullptr);
        Platform::setNotificationPreferences(nullptr);
        notes.reset();
        bus.reset();
        tearDown();
    }

    // --- the protocol, through the host's notifier alone ---

    void sendsEachKindWithItsActionsAndIcon_data() {
        // The kind travels through the table as an int and is cast back when the note is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("urgency");
        QTest::newRow("live class") << int(DesktopNote::Kind::liveClass) << u"x-orlavi.live-class"_s << 1;
        QTest::newRow("alerts") << int(DesktopNote::Kind::alerts) << u"x-orlavi.alerts"_s << 1;
        QTest::newRow("work due") << int(DesktopNote::Kind::workDue) << u"x-orlavi.work-due"_s << 1;
        // Urgency 2 is critical in the freedesktop protocol and 1 is normal; running out of test
        // time is the one kind expected to be critical.
        QTest::newRow("test time") << int(DesktopNote::Kind::testTime) << u"x-orlavi.test-time"_s << 2;
    }
    void sendsEachKindWithItsActionsAndIcon() {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(int, urgency);
        DesktopNote note{DesktopNote::Kind(kind), u"Title"_s, u"Body"_s, {{u"join"_s, u"Join"_s}}};
        // `show` answers later with the server's id for the note, and the helper waits for it.
        // Zero is kept for a note that was not shown.
        const quint32 id = TestWait::result(Platform::notifier()->show(note));
        QVERIFY(id != 0);
        QCOMPARE(notes->received().size(), 1);
        const Note& sent = notes->received().constFirst();
        QCOMPARE(sent.id, id);
        QCOMPARE(sent.appName, u"ORLAVI"_s);
        QCOMPARE(sent.summary, u"Title"_s);
        // The protocol sends actions as one flat list of key and label in turn, so a single action
        // makes two strings.
        QCOMPARE(sent.actions, (QStringList{u"join"_s, u"Join"_s}));
        QCOMPARE(sent.hints.value(u"urgency"_s).toInt(), urgency);
        QCOMPARE(sent.hints.value(u"category"_s).toString(), category);
        QCOMPARE(sent.hints.value(u"desktop-entry"_s).toString(), u"example.orlavi.Orlavi"_s);
        // The icon is a picture the server can read.
        const QUrl icon(sent.hints.value(u"image-path"_s).toString());
        QVERIFY(icon.isLocalFile());
        QCOMPARE(sent.appIcon, icon.toString());
        // Loading the file proves more than the address does: the picture must already be written
        // and decodable when the note arrives.
        QImage picture(icon.toLocalFile());
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(96, 96));
    }

    // The same body is sent to both servers; the `body-markup` capability alone decides whether
    // its special characters are escaped. Unescaped, a server reading markup would show the word
    // in bold and lose the tags.
    void serviceTextsArePlainText_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString text = u"Marks <b>released</b> & \"more\""_s;
        QTest::newRow("a server that reads markup gets it escaped")
            << QStringList{u"actions"_s, u"body"_s, u"body-markup"_s}
            << u"Marks &lt;b&gt;released&lt;/b&gt; &amp; &quot;more&quot;"_s;
        QTest::newRow("a server of plain text gets it as it is")
            << QStringList{u"actions"_s, u"body"_s} << text;
    }
    void serviceTextsArePlainText() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        // The first server must give up its place on the bus before the second can register. The
        // notifier from `init` stays, so it has to go by the capabilities of the server that is
        // there when the note is shown.
        notes.reset();
        notes = std::make_unique<RecordingNotificationServer>(bus->address(), capabilities);
        QVERIFY(notes->isRegistered());
        DesktopNote note{DesktopNote::Kind::alerts, u"Marks <b>released</b>"_s,
                         u"Marks <b>released</b> & \"more\""_s};
        QVERIFY(TestWait::result(Platform::notifier()->show(note)) != 0);
        QCOMPARE(notes->received().constFirst().body, body);
        // The summary is plain text in the protocol.
        QCOMPARE(notes->received().constFirst().summary, u"Marks <b>released</b>"_s);
    }

    void replacesANoteOnShowAndNotOneGone() {
        Notifier* notifier = Platform::notifier();
        const quint32 first = TestWait::result(notifier->show({DesktopNote::Kind::alerts, u"One"_s}));
        DesktopNote second{DesktopNote::Kind::alerts, u"Two"_s};
        // Replacing a note still on show keeps its id, so the caller can go on using the one it
        // has.
        second.replaces = first;
        QCOMPARE(TestWait::result(notifier->show(second)), first);
        QCOMPARE(notes->received().last().replacesId, first);

        QSignalSpy closed(notifier, &Notifier::closed);
        notes->dismiss(first);
        QTRY_COMPARE(closed.size(), 1);
        // The first `constFirst` picks the first signal caught, the second its first argument, the
        // note's id.
        QCOMPARE(closed.constFirst().constFirst().value<quint32>(), first);
        DesktopNote third{DesktopNote::Kind::alerts, u"Three"_s};
        // The caller still names the old note, but that one was dismissed. The notifier must send
        // 0 in its place, which asks for a new note, and the id that comes back differs.
        third.replaces = first;
        const quint32 id = TestWait::result(notifier->show(third));
        QVERIFY(id != first);
        QCOMPARE(notes->received().last().replacesId, 0u);
    }

    void hearsActionsAndClosesOnlyItsOwnNotes() {
        Notifier* notifier = Platform::notifier();
        QSignalSpy actions(notifier, &Notifier::actionInvoked);
        const quint32 id = TestWait::result(notifier->show({DesktopNote::Kind::liveClass, u"Class"_s}));
        // Another program's note on the same server.
        const uint other = notes->Notify(u"other"_s, 0, {}, u"x"_s, {}, {}, {}, -1);
        // The other program's action is sent first. Signals from one sender arrive in order on the
        // bus, so once our own has come through, a count of 1 shows that the earlier one was
        // passed over.
        notes->invoke(other, u"default"_s);
        notes->invoke(id, u"join"_s);
        QTRY_COMPARE(actions.size(), 1);
        QCOMPARE(actions.constFirst().at(0).value<quint32>(), id);
        QCOMPARE(actions.constFirst().at(1).toString(), u"join"_s);

        const quint32 shown = TestWait::result(notifier->show({DesktopNote::Kind::alerts, u"Alert"_s}));
        notifier->close(shown);
        notifier->close(other); // not ours: never sent
        QTRY_COMPARE(notes->closedByClient(), QList<uint>{shown});
    }

    void withoutAServerNothingIsShownAndNothingWaits() {
        notes.reset(); // nobody answers on the bus, and there is no tray
        QElapsedTimer took;
        took.start();
        // With neither server nor tray the answer is id 0, so a caller gets a result and is not
        // left waiting.
        QCOMPARE(TestWait::result(Platform::notifier()->show({DesktopNote::Kind::alerts, u"Alert"_s})), 0u);
        QVERIFY2(took.elapsed() < FreedesktopNotifier::callTimeoutMs, "a missing server is known at once");
    }

    void theTraySaysTheUnreadCount_data() {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("tip");
        QTest::newRow("none") << qint64(0) << u"ORLAVI"_s;
        QTest::newRow("one") << qint64(1) << u"ORLAVI · 1 unread alert"_s;
        // The count is written without a thousands separator, and any number but one takes the
        // plural.
        QTest::newRow("many") << qint64(1500) << u"ORLAVI · 1500 unread alerts"_s;
    }
    void theTraySaysTheUnreadCount() {
        QFETCH(qint64, unread);
        QFETCH(QString, tip);
        DesktopTray tray;
        tray.setUnread(unread);
        QCOMPARE(tray.toolTip(), tip);
        // No tray on this desktop: no icon, and the notifier says so to the settings.
        QVERIFY(!tray.showIfAvailable());
        // A notifier built just for this question: being given a tray object is not enough, as the
        // desktop must also have a place to show it.
        QVERIFY(!FreedesktopNotifier(&tray, {}, bus->address()).hasTray());
        QCOMPARE(tray.menu()->actions().first()->text(), u"Open ORLAVI"_s);
        QCOMPARE(tray.menu()->actions().last()->text(), u"Quit"_s);
    }

    // --- the watch: what is told, and when ---

    void aLiveClassInFiveMinutesCanBeJoined() {
        // 302 seconds ahead puts the five-minute moment about two seconds from now, after the
        // watch has read the home answer and planned for it.
        startWatch(learner(), home(Json::array({liveClass(42, 5 * 60 + 2)})));
        QSignalSpy windows(watch, &NotificationWatch::windowWanted);
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 8000);
        const Note sent = notes->received().constFirst();
        QCOMPARE(sent.summary, u"Live class in 5 minutes"_s);
        QCOMPARE(sent.body, u"Fractions revision\nJSS 2 Gold · with Mr Okafor"_s);
        // The order counts: `join` is the button, and `default` is the protocol's key for a click
        // on the note itself.
        QCOMPARE(sent.actionKeys(), (QStringList{u"join"_s, u"default"_s}));
        QCOMPARE(sent.actionLabel(u"join"_s), u"Join"_s);

        notes->invoke(sent.id, u"join"_s);
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        QCOMPARE(platform_->opener().opened.constFirst(),
                 QUrl(u"https://learn.example.org/i/north-high/live/42"_s));
        QCOMPARE(windows.size(), 0); // the browser comes forward, not the window
        // Only the one home answer was read: the times come from it.
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 1);
    }

    void aClassStartingNowOpensItsPageOnAClick() {
        // The start is two seconds away, so its five-minute moment lies nearly five minutes back
        // and the start itself is the one moment left to tell.
        startWatch(learner(), home(Json::array({liveClass(43, 2)})));
        QSignalSpy links(watch, &NotificationWatch::linkWanted);
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 8000);
        // Its five-minute moment had passed at the first look: not told late.
        QCOMPARE(notes->received().constFirst().summary, u"Live class starting now"_s);
        // A click on the note leads to the list of live classes inside the program, whereas the
        // `join` button opens the room in the browser.
        notes->invoke(notes->received().constFirst().id, u"default"_s);
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.constFirst().constFirst().value<AppLink>(),
                 AppLink::toPage(u"live"_s, u"north-high"_s));
    }

    void aParentIsToldOfAChildsClass() {
        Json parent = learner();
        parent["personal_permissions"] = {"guardian.children"};
        // The home answer below names the child and lists no class. The class appears in the
        // child's own answer, so the watch must ask for child 5 to learn of it.
        server_->on("GET", "/api/v1/children/5", 200,
                    dataAnswer(Json{{"name", "Tolu Bello"}, {"live", {liveClass(44, 2, "Reading circle")}}}));
        startWatch(parent, home(Json::array(), Json::array(), Json::array({{{"id", 5}, {"name", "Tolu"}}})));
        QSignalSpy links(watch, &NotificationWatch::linkWanted);
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 8000);
        const Note sent = notes->received().constFirst();
        QCOMPARE(sent.summary, u"Tolu's live class starting now"_s);
        // A parent cannot enter the child's room: the note opens the child's page.
        QVERIFY(!sent.actionKeys().contains(u"join"_s));
        // This note's button has the key `open`, and it leads to the child with the id from the
        // home answer.
        notes->invoke(sent.id, u"open"_s);
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.constFirst().constFirst().value<AppLink>(), AppLink::toChild(5));
    }

    void workDueWithinTheHourOpensTheAssignment() {
        // One piece of work is due in 3602 seconds, so its one-hour moment comes in about two
        // seconds. The other, three days off, must stay silent for now.
        startWatch(learner(), home(Json::array(), Json::array({work(9, 3600 + 2), work(10, 3 * 86400)})));
        QSignalSpy links(watch, &NotificationWatch::linkWanted);
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 8000);
        const Note sent = notes->received().constFirst();
        QCOMPARE(sent.summary, u"Work due in 1 hour"_s);
        QCOMPARE(sent.body, u"Essay on rivers\nJSS 2 Gold · North High"_s);
        notes->invoke(sent.id, u"open"_s);
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.constFirst().constFirst().value<AppLink>(), AppLink::toAssignment(u"north-high"_s, 9));
        // Work due in three days has its reminders planned for later.
        QCOMPARE(watch->plan().pending().size(), 2);
    }

    void newAlertsAreOneNoteThatCountsUp() {
        // Both alerts are unread and the newest stands first; its title and body become the text
        // of the note.
        server_->on("GET", "/api/v1/notifications", 200,
                    alertsPage(Json::array({alert(12, "Marks released", "Algebra practice is marked."),
                                            alert(11, "Class moved", "")})));
        // The three alerts unread at sign-in are the starting point and are not news. The next
        // answer says 5, so two are new: one is named and "1 more" counted.
        startWatch(learner(3));
        QSignalSpy links(watch, &NotificationWatch::linkWanted);
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner(5)));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 5000);
        Note sent = notes->received().last();
        QCOMPARE(sent.summary, u"Marks released and 1 more"_s);
        QCOMPARE(sent.body, u"Algebra practice is marked."_s);
        QCOMPARE(session_->unread(), 5); // the badges follow the watch
        const uint first = sent.id;

        // One more: the same note, counting up.
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner(6)));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 2, 5000);
        // Counting still starts from 3, since nobody has looked: 6 minus 3 is three new alerts,
        // one named and two more.
        sent = notes->received().last();
        QCOMPARE(sent.replacesId, first);
        QCOMPARE(sent.id, first);
        QCOMPARE(sent.summary, u"Marks released and 2 more"_s);

        // Opening it is a look: the next alert counts from there.
        notes->invoke(first, u"open"_s);
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.constFirst().constFirst().value<AppLink>(), AppLink::toPage(u"notifications"_s));
        // The look moved the starting point to 6, so 7 means a single new alert, with no "more".
        // It comes as a fresh note, not as a replacement of the one that was opened.
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner(7)));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 3, 5000);
        QCOMPARE(notes->received().last().summary, u"Marks released"_s);
        QCOMPARE(notes->received().last().replacesId, 0u);
    }

    void alertsReadElsewhereTakeTheNoteAway() {
        server_->on("GET", "/api/v1/notifications", 200, alertsPage(Json::array({alert(12, "Marks", "")})));
        startWatch(learner(0));
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner(1)));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 5000);
        // The count is set on the session directly, without an answer from the service, so the
        // watch must follow the session and not just its own requests.
        session_->setUnread(0); // the alerts page marked them read
        QTRY_COMPARE(notes->closedByClient(), QList<uint>{notes->received().constFirst().id});
    }

    // The setting has three states. While it is unset, the default depends on whether child
    // profiles are used on this computer; an explicit choice wins either way.
    void alertTextsCanBeKeptOff_data() {
        QTest::addColumn<std::optional<bool>>("texts");
        QTest::addColumn<bool>("childProfilesHere");
        QTest::addColumn<QString>("summary");
        QTest::newRow("on by default") << std::optional<bool>() << false << u"Marks released"_s;
        QTest::newRow("off by default where child profiles are used")
            << std::optional<bool>() << true << u"You have new alerts"_s;
        QTest::newRow("turned off") << std::optional(false) << false << u"You have new alerts"_s;
        QTest::newRow("turned on where child profiles are used")
            << std::optional(true) << true << u"Marks released"_s;
    }
    void alertTextsCanBeKeptOff() {
        QFETCH(std::optional<bool>, texts);
        QFETCH(bool, childProfilesHere);
        QFETCH(QString, summary);
        NotificationSettings settings;
        settings.alertTexts = texts;
        settings.childProfilesHere = childProfilesHere;
        // Set before the watch starts, so the first note is already made under these settings.
        preferences->set(settings);
        server_->on("GET", "/api/v1/notifications", 200,
                    alertsPage(Json::array({alert(12, "Marks released", "Private words")})));
        startWatch(learner(0));
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner(1)));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 5000);
        QCOMPARE(notes->received().constFirst().summary, summary);
        // Hiding the title is not enough: the body must be empty too, or the alert's words would
        // still be on the screen.
        if (summary == u"You have new alerts"_s)
            QCOMPARE(notes->received().constFirst().body, QString());
    }

    void aTestsLastMinutesBringItForward() {
        startWatch(learner());
        QSignalSpy windows(watch, &NotificationWatch::windowWanted);
        QSignalSpy links(watch, &NotificationWatch::linkWanted);
        // The warning is given to the watch by hand here, with the test's title and the minutes
        // left; the next test has the real page send it.
        watch->testTimeRunningOut(u"Fractions quiz"_s, 5);
        QTRY_COMPARE(notes->received().size(), 1);
        QCOMPARE(notes->received().constFirst().summary, u"5 minutes left"_s);
        QVERIFY(notes->received().constFirst().body.startsWith(u"Fractions quiz\n"_s));
        watch->testTimeRunningOut(u"Fractions quiz"_s, 1);
        QTRY_COMPARE(notes->received().size(), 2);
        const Note last = notes->received().last();
        QCOMPARE(last.summary, u"1 minute left"_s);
        // The one-minute note takes the place of the five-minute one, so two different times are
        // never on show together.
        QCOMPARE(last.replacesId, notes->received().constFirst().id);
        QCOMPARE(last.actionLabel(u"show"_s), u"Back to the test"_s);
        notes->invoke(last.id, u"show"_s);
        QTRY_COMPARE(windows.size(), 1);
        // Asking for the window without a link leaves the test page where it is; following a link
        // could lead away from a running test.
        QCOMPARE(links.size(), 0);
    }

    // The test page says when its last minutes begin; the desktop hears of it only
    // while the test's window is behind another.
    void theTestPagesWarningsReachTheDesktop_data() {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("behind");
        QTest::addColumn<QString>("told");
        // 304 seconds passes the 300 mark after about four seconds, and 64 passes the 60 mark in
        // the same time, so each row waits for one warning.
        QTest::newRow("five minutes, behind another window") << qint64(304) << true << u"5 minutes left"_s;
        QTest::newRow("one minute, behind another window") << qint64(64) << true << u"1 minute left"_s;
        QTest::newRow("in front: the page says it") << qint64(304) << false << QString();
        // With 200 seconds the five-minute mark is already behind and the one-minute mark is far
        // beyond the few seconds this test waits.
        QTest::newRow("opened with less left: no moment passes") << qint64(200) << true << QString();
    }
    void theTestPagesWarningsReachTheDesktop() {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, behind);
        QFETCH(QString, told);
        const QString base = u"/api/v1/schools/north-high/exams/5"_s;
        // The page gets its remaining time from this answer, which is how a row's `secondsLeft`
        // reaches its clock.
        server_->on(
            "POST", base + u"/start"_s, 200,
            dataAnswer(
                Json{{"questions",
                      Json::array({{{"id", 1}, {"type", "short_text"}, {"prompt", "7 x 8?"}, {"marks", 1}}})},
                     {"seconds_left", secondsLeft},
                     {"free_navigation", true}}));
        startWatch(learner());
        QWidget window;
        window.resize(980, 660);
        auto* stack = new PageStack(&window);
        stack->resize(window.size());
        stack->setRoot(new QWidget);
        window.show();
        auto* page = new TakeExamPage(session_, u"north-high"_s,
                                      Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
        // Listening starts before the page is pushed, so a warning given as soon as it opens would
        // be caught as well.
        QSignalSpy warnings(page, &TakeExamPage::timeRunningOut);
        stack->push(page, u"Test"_s);
        QWidget other;
        if (behind) {
            other.show();
            other.activateWindow();
            // Whether the window is in front is decided by the window system a little later, so
            // this must be settled before the clock reaches the warning.
            QTRY_VERIFY(!window.isActiveWindow());
        } else {
            window.activateWindow();
            QTRY_VERIFY(window.isActiveWindow());
        }
        // Until the clock has passed the moment of the warning (or would have).
        QTRY_VERIFY_WITH_TIMEOUT(page->clockWidget() && page->secondsLeft() < secondsLeft - 6, 12000);
        // The page warns wherever its window is: the row in front also expects one signal (304 is
        // over 300) and yet no note. With 200 neither condition holds and the count is 0.
        QCOMPARE(warnings.size(), secondsLeft > 300 || (secondsLeft > 60 && secondsLeft < 100) ? 1 : 0);
        if (told.isEmpty()) {
            QCOMPARE(notes->received().size(), 0);
        } else {
            QTRY_COMPARE(notes->received().size(), 1);
            QCOMPARE(notes->received().constFirst().summary, told);
            QVERIFY(notes->received().constFirst().body.startsWith(u"Fractions quiz\n"_s));
        }
    }

    // --- when nothing is told ---

    void nothingInAChildsProfile() {
        // Two unread alerts, a class about to start and a test warning are all on offer, so
        // silence cannot come from having nothing to tell.
        Json child = learner(2, 31);
        child["acting_child_profile"] = true;
        startWatch(child, home(Json::array({liveClass(45, 2)})));
        // Opening a child's profile is itself what marks the computer as one where child profiles
        // are used, and that turns alert texts off while no choice has been made.
        QVERIFY(preferences->current().childProfilesHere);
        QVERIFY(!preferences->current().showsAlertTexts());
        watch->testTimeRunningOut(u"Fractions quiz"_s, 5);
        // Long enough for five rounds at the 300 ms pace. The empty request list shows that the
        // watch does not even ask.
        QTest::qWait(1500);
        QCOMPARE(notes->received().size(), 0);
        QCOMPARE(server_->requests().size(), 0);
    }

    void aChildsProfileOpenedHushesTheParentsPlan() {
        Json parent = learner(0, 1);
        parent["personal_permissions"] = {"guardian.children"};
        startWatch(parent, home(Json::array({liveClass(46, 3)})));
        // Waits until the parent's class is really planned; otherwise the check for an empty plan
        // below would pass without proving anything.
        QTRY_VERIFY_WITH_TIMEOUT(!watch->plan().pending().isEmpty(), 5000);
        Json child = learner(0, 31);
        child["acting_child_profile"] = true;
        signIn(child);
        // Checked with no waiting in between: the plan must be emptied by the change of user
        // itself, not at some later round.
        QVERIFY(watch->plan().pending().isEmpty());
        // The class was to start within three seconds, so its moment passes during this wait.
        QTest::qWait(3500);
        QCOMPARE(notes->received().size(), 0);
    }

    void nothingAfterSignOutAndTheNotesGo() {
        startWatch(learner(), home(Json::array({liveClass(47, 3)})));
        // Puts one note on the screen while a class is still planned, so that signing out has both
        // to clear.
        watch->testTimeRunningOut(u"Fractions quiz"_s, 5);
        QTRY_COMPARE(notes->received().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!watch->plan().pending().isEmpty(), 5000);
        server_->on("POST", "/api/v1/auth/logout", 200, dataAnswer(Json::object()));
        TestWait::done(session_->signOut());
        // Off the screen for the next person at the computer.
        QTRY_COMPARE(notes->closedByClient(), QList<uint>{notes->received().constFirst().id});
        // Forgets the sign-out request itself, leaving the list to show whether the watch goes on
        // asking afterwards.
        server_->clearRequests();
        QTest::qWait(3500);
        QCOMPARE(notes->received().size(), 1);
        QCOMPARE(server_->requests().size(), 0);
    }

    void anotherUserStartsAfresh() {
        startWatch(learner(0, 7), home(Json::array({liveClass(48, 3)})));
        QTRY_VERIFY_WITH_TIMEOUT(!watch->plan().pending().isEmpty(), 5000);
        // The second user has no classes, so any note from here on could come only from the first
        // user's plan.
        server_->on("GET", "/api/v1/home", 200, dataAnswer(home()));
        signIn(learner(0, 8));
        QVERIFY(watch->plan().pending().isEmpty());
        QTest::qWait(3500);
        QCOMPARE(notes->received().size(), 0);
    }

    void settingsTurnKindsOff() {
        NotificationSettings settings;
        settings.liveClasses = false;
        preferences->set(settings);
        // A class and a piece of work reach their moments at about the same time, which shows that
        // one kind is silenced without holding back the other.
        startWatch(learner(), home(Json::array({liveClass(49, 2)}), Json::array({work(9, 3600 + 2)})));
        QTRY_COMPARE_WITH_TIMEOUT(notes->received().size(), 1, 8000);
        QCOMPARE(notes->received().constFirst().summary, u"Work due in 1 hour"_s);
        // The work note may arrive just ahead of the class's moment, so a further second is
        // allowed for a class note to show up.
        QTest::qWait(1000);
        QCOMPARE(notesAbout(u"Live class"_s).size(), 0);

        // Turned off while the watch is running: it must take up the change without being
        // restarted, and even the urgent test warning is held back.
        settings.enabled = false;
        preferences->set(settings);
        server_->clearRequests();
        watch->testTimeRunningOut(u"Fractions quiz"_s, 1);
        QTest::qWait(1500);
        QCOMPARE(notes->received().size(), 1);
        QCOMPARE(server_->requests().size(), 0); // off as a whole: nothing is asked either
    }

    void backsOffQuietlyWhileTheServiceIsAway() {
        startWatch(learner());
        // The connection is cut without an answer, as when the network is gone. That counts as a
        // failure but says nothing about the sign-in.
        server_->on("GET", "/api/v1/me", Answer::dropped());
        server_->on("GET", "/api/v1/home", Answer::dropped());
        QTRY_VERIFY_WITH_TIMEOUT(watch->failures() >= 4, 15000);
        // Each wait twice the one before: 0.3 s, 0.6, 1.2, 2.4 ...
        QCOMPARE(watch->meWait(), 300ms * (1 << watch->failures()));
        const qsizetype asked = server_->requestsTo(u"/api/v1/me"_s).size();
        QTest::qWait(1500);
        // Dropped GETs are sent twice by Qt: at most one more try in the time a full pace would take five.
        QVERIFY2(server_->requestsTo(u"/api/v1/me"_s).size() <= asked + 2, "backed off");
        QCOMPARE(notes->received().size(), 0);
        // A missing user would mean the session had ended; losing the connection must not end it.
        QVERIFY(session_->me() != nullptr); // still signed in, nothing said

        // Counted before the service returns, so that exactly one further home request can be
        // expected. The regular pace is 60 s, so one arriving within 3 s must come from the
        // recovery.
        const qsizetype homeAsked = server_->requestsTo(u"/api/v1/home"_s).size();
        server_->on("GET", "/api/v1/me", 200, dataAnswer(learner()));
        server_->on("GET", "/api/v1/home", 200, dataAnswer(home()));
        // One good answer clears the whole count and brings back the first pace. The time allowed
        // exceeds the 10 s limit because the next try may be a full wait away.
        QTRY_COMPARE_WITH_TIMEOUT(watch->failures(), 0, 15000);
        QCOMPARE(watch->meWait(), 300ms);
        // The home answer missed while away is read as soon as the service is back,
        // not ten minutes later.
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/home"_s).size(), homeAsked + 1, 3000);
        QCOMPARE(notes->received().size(), 0);
    }
};

ORLAVI_TEST_MAIN(TestDesktopNotes)
#include "test_desktop_notes.moc"
