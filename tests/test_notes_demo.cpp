// The desktop notes end to end: the demo service, the program's window with the
// host's desktop notes (the tray, the notifier, the watch) as `orlavi` puts
// them together, and a recording notification server on a private session bus.
// A live class placed 5 minutes and 10 seconds ahead is told once, about ten
// seconds later, and its "Join" opens the class's room.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "host/desktop_notes.h"
#include "host/main_window.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/notification_server.h"
#include "support/session_bus.h"
#include "support/wait.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// POST to the demo service's test controls; the answer's "data".
QCoro::Task<QJsonObject> _control(QString site, QString path, QJsonObject body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(site + u"/_demo"_s + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const QByteArray bytes = QJsonDocument(body).toJson();
    QNetworkReply* reply = network.post(request, bytes);
    co_await reply;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    co_return answer.value(u"data"_s).toObject();
}

} // namespace

class TestNotesDemo : public QObject {
    Q_OBJECT

private slots:
    void aClassFiveMinutesAheadIsToldOnceAndJoins() {
        PrivateSessionBus bus;
        QVERIFY2(bus.isRunning(), qPrintable(bus.problem()));
        RecordingNotificationServer notes(bus.address());
        QVERIFY(notes.isRegistered());
        DemoService demo({u"--allow-faults"_s});
        QVERIFY(!demo.site().isEmpty());
        FakePlatform platform;
        Config::set({demo.site(), u"help@example.org"_s});

        const QJsonObject placed = TestWait::result(_control(demo.site(), u"/live-classes"_s,
                                                             {{u"email"_s, u"ada@orlavi.test"_s},
                                                              {u"starts_in_seconds"_s, 310},
                                                              {u"title"_s, u"Extra maths"_s}}));
        QVERIFY(placed.contains(u"id"_s));

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"ORLAVI.conf"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        auto* session = new Session(new Api(new QNetworkAccessManager, demo.site()), &window);
        auto* root = new OrlaviApp(session, &window);
        window.setCentralWidget(root);
        auto* desktop = new DesktopNotes(session, &window, root, bus.address());
        window.show();
        TestWait::done(session->restore()); // nothing stored: the sign-in page
        TestWait::done(session->signIn(u"ada@orlavi.test"_s, u"learner-2025"_s));
        QTRY_COMPARE_WITH_TIMEOUT(root->view(), OrlaviApp::View::signedIn, 20000);

        // The home page hands its answer over: the moment is planned at once, not read again.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop->watch()->plan().pending().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(notes.received().size(), 1, 20000);
        const RecordingNotificationServer::Note note = notes.received().constFirst();
        QCOMPARE(note.summary, u"Live class in 5 minutes"_s);
        QVERIFY2(note.body.startsWith(u"Extra maths\n"_s), qPrintable(note.body));
        QCOMPARE(note.actionLabel(u"join"_s), u"Join"_s);
        // One note: the class that was already starting in five minutes when the
        // demo began, and the one on now, were on the home page at sign-in.
        QTest::qWait(3000);
        QCOMPARE(notes.received().size(), 1);

        notes.invoke(note.id, u"join"_s);
        const QUrl room(demo.site() + u"/i/"_s + placed.value(u"school_slug"_s).toString() + u"/live/"_s +
                        QString::number(placed.value(u"id"_s).toInteger()));
        QTRY_COMPARE(platform.opener().opened, QList<QUrl>{room});
    }
};

ORLAVI_TEST_MAIN(TestNotesDemo)
#include "test_notes_demo.moc"
