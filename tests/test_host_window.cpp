// The program's one window per person: a second start hands over to the running
// one, which comes forward and is given the link the start had; a socket left by
// a crashed run is taken over; the window opens where it was last closed; and
// closing it (or quitting from the tray) asks before work not sent is lost.

#include "host/main_window.h"
#include "host/single_instance.h"
#include "learning/assignments.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/unsent_work.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AppLink)

namespace {

// Sends `message` as a stranger on the same socket could, and hangs up as a
// second start does.
bool _sendRaw(const QString& socket, const QByteArray& message) {
    QLocalSocket stranger;
    stranger.connectToServer(socket);
    if (!stranger.waitForConnected(5000))
        return false;
    stranger.write(message);
    if (!stranger.waitForBytesWritten(5000))
        return false;
    stranger.disconnectFromServer();
    return stranger.state() == QLocalSocket::UnconnectedState || stranger.waitForDisconnected(5000);
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString socket() const { return dir_.filePath(u"orlavi.socket"_s); }

private slots:
    void aSecondStartBringsTheFirstForward() {
        SingleInstance first(socket());
        QVERIFY(!first.handOverToRunning()); // nobody there: this one runs
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        SingleInstance second(socket());
        QVERIFY(second.handOverToRunning());
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 10000);

        SingleInstance third(socket());
        QVERIFY(third.handOverToRunning());
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 2, 10000);
    }

    void aSocketLeftByACrashIsTakenOver() {
        {
            // A socket file that nobody listens on any more.
            QLocalServer stale;
            stale.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(stale.listen(socket()));
            stale.close();
        }
        QFile leftover(socket());
        if (!leftover.exists()) { // the server removed its file: put one in its place
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.close();
        }
        SingleInstance next(socket());
        QVERIFY(!next.handOverToRunning());
        SingleInstance later(socket());
        QVERIFY(later.handOverToRunning()); // the new one answers from there
    }

    void aSecondStartHandsItsLinkOver() {
        SingleInstance first(socket());
        QVERIFY(!first.handOverToRunning());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QSignalSpy received(&first, &SingleInstance::linkReceived);
        QSignalSpy refused(&first, &SingleInstance::linkRefused);

        SingleInstance second(socket());
        QVERIFY(second.handOverToRunning(u"orlavi://open/invoice/3/981"_s));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        QCOMPARE(received.at(0).at(0).value<AppLink>(), AppLink::toInvoice(3, 981));
        QCOMPARE(raised.size(), 1);

        // A start given something that is not one of our links brings the window
        // forward to say so, and the address itself is not passed on.
        SingleInstance third(socket());
        QVERIFY(third.handOverToRunning(u"orlavi://open/child/3/../../submit"_s));
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 10000);
        QCOMPARE(raised.size(), 2);
        QCOMPARE(received.size(), 1);
    }

    void otherMessagesAreIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not a request") << QByteArray("open /etc/passwd\n");
        QTest::newRow("raise without its new line") << QByteArray("raise");
        QTest::newRow("raise in capitals") << QByteArray("RAISE\n");
        QTest::newRow("link with a parent segment") << QByteArray("open orlavi://open/child/3/../4\n");
        QTest::newRow("link with an encoded slash") << QByteArray("open orlavi://open/exam/a%2Fb/1\n");
        QTest::newRow("link of another scheme") << QByteArray("open https://open/child/3\n");
        QTest::newRow("link without its new line") << QByteArray("open orlavi://open/child/3");
        QTest::newRow("link with a carriage return") << QByteArray("open orlavi://open/child/3\r\n");
        QTest::newRow("two spaces") << QByteArray("open  orlavi://open/child/3\n");
        QTest::newRow("link in Latin-1") << QByteArray("open orlavi://open/exam/caf\xe9/1\n");
        QTest::newRow("link with a nul") << QByteArray("open orlavi://open/child/3\0\n", 29);
        QTest::newRow("10 kB line") << QByteArray("open orlavi://open/page/assignments?school=") +
                                           QByteArray(10240, 'a') + '\n';
        QTest::newRow("10 kB without a new line") << QByteArray(10240, 'r');
    }

    void otherMessagesAreIgnored() {
        QFETCH(QByteArray, message);
        SingleInstance running(socket());
        QVERIFY(!running.handOverToRunning());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QSignalSpy received(&running, &SingleInstance::linkReceived);
        QSignalSpy refused(&running, &SingleInstance::linkRefused);
        QVERIFY(_sendRaw(socket(), message));
        // The running instance reads it in its own time: give it that before counting.
        QTest::qWait(100);
        QCOMPARE(raised.size(), 0);
        QCOMPARE(received.size(), 0);
        QCOMPARE(refused.size(), 0);
        // Still listening and understanding the next start.
        SingleInstance next(socket());
        QVERIFY(next.handOverToRunning(u"orlavi://open/child/3"_s));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    }

    void theWindowOpensWhereItWasClosed() {
        QSettings settings(dir_.filePath(u"placement.ini"_s), QSettings::IniFormat);
        {
            MainWindow first(&settings);
            QCOMPARE(first.size(), MainWindow::firstSize);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.setGeometry(140, 90, 1100, 700);
            QTRY_COMPARE(first.geometry().size(), QSize(1100, 700));
            first.close();
        }
        MainWindow again(&settings);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry().size(), QSize(1100, 700));
        QCOMPARE(again.geometry().topLeft(), QPoint(140, 90));
    }

    void aHiddenWindowComesForward() {
        QSettings settings(dir_.filePath(u"forward.ini"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        window.showMinimized();
        window.bringForward();
        QTRY_VERIFY(window.isVisible() && !window.isMinimized());
    }

    // Closing the window ends the program, unless the user chose to keep it in the tray.
    void closingQuitsUnlessKeptInTheTray_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("as usual") << false;
        QTest::newRow("kept in the tray") << true;
    }
    void closingQuitsUnlessKeptInTheTray() {
        QFETCH(bool, keep);
        QSettings settings(dir_.filePath(u"tray.ini"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        window.setKeepsRunning([keep] { return keep; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Closed (the last window closing ends the program), or only hidden.
        QCOMPARE(window.close(), !keep);
        QVERIFY(!window.isVisible());
        if (keep) {
            window.bringForward();
            QTRY_VERIFY(window.isVisible());
            // "Quit" in the tray's menu ends it all the same.
            window.quitForGood();
            QVERIFY(!window.isVisible());
            QVERIFY(window.close()); // nothing holds it any more
        }
    }

    // Ending the program with work not sent asks first, naming it; staying is
    // the safe choice. Hidden in the tray nothing is lost, and nothing is asked.
    void endingWithWorkNotSentAsks_data() {
        QTest::addColumn<QString>("how");    // "close" or "quit" (the tray's Quit)
        QTest::addColumn<QString>("answer"); // the button pressed; "" is Escape
        QTest::addColumn<bool>("ends");
        QTest::newRow("close, then stay") << u"close"_s << u"stay"_s << false;
        QTest::newRow("close, then Escape") << u"close"_s << QString() << false;
        QTest::newRow("close, then close") << u"close"_s << u"close"_s << true;
        QTest::newRow("quit from the tray, then stay") << u"quit"_s << u"stay"_s << false;
        QTest::newRow("quit from the tray, then close") << u"quit"_s << u"close"_s << true;
    }
    void endingWithWorkNotSentAsks() {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        QSettings settings(dir_.filePath(u"unsent.ini"_s), QSettings::IniFormat);
        MainWindow window(&settings);
        window.setKeepsRunning([] { return false; });
        window.setCentralWidget(new QWidget);
        QObject owner;
        UnsentWork::add(&owner, [] {
            return UnsentWork::Lines{{u"a"_s, u"Your work for “Fractions worksheet”"_s}};
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (how == u"close"_s)
            QVERIFY(!window.close());
        else
            window.quitForGood();
        Dialog* dialog = nullptr;
        QTRY_VERIFY((dialog = Dialog::current(&window)));
        QCOMPARE(visibleTexts(dialog),
                 (QStringList{u"Close ORLAVI?"_s,
                              u"This has not been sent, and is lost when ORLAVI closes:\n• Your work for "
                              u"“Fractions worksheet”"_s,
                              u"Close ORLAVI"_s, u"Stay"_s}));
        if (answer.isEmpty())
            dialog->dismiss();
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::current(&window));
        QTRY_COMPARE(window.isVisible(), !ends);
        if (!ends) {
            // Asked again the next time (once the answer has reached the window).
            QTest::qWait(50);
            QVERIFY(!window.close());
            QTRY_VERIFY(Dialog::current(&window));
            Dialog::current(&window)->dismiss();
        }
    }

    // The real form: a draft typed on an assignment's page holds the window.
    void aTypedDraftHoldsTheWindow() {
        struct Fixture : PageFixture {
            Fixture() { setUp({.window = QSize()}); }
            ~Fixture() { tearDown(); }
        } fixture;
        fixture.server_->on("GET", "/api/v1/schools/north/assignments/5", 200,
                            dataAnswer(R"({"id": 5, "title": "Fractions worksheet", "open": true,
                                "files": [], "submission": null})"));
        QSettings settings(dir_.filePath(u"draft.ini"_s), QSettings::IniFormat);
        auto* window = new MainWindow(&settings);
        auto* stack = new PageStack;
        stack->setRoot(new QWidget);
        window->setCentralWidget(stack);
        auto* page = new AssignmentPage(fixture.session_, u"north"_s, 5);
        stack->push(page, AssignmentPage::title());
        window->show();
        QVERIFY(waitLoaded(page));
        QVERIFY(window->close()); // nothing typed: it closes
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        page->findChild<QPlainTextEdit*>(u"answer"_s)->setPlainText(u"Half a page"_s);
        QVERIFY(!window->close());
        QTRY_VERIFY(Dialog::current(window));
        QVERIFY(visibleTexts(Dialog::current(window))
                    .value(1)
                    .endsWith(u"• Your work for “Fractions worksheet”"_s));
        QTest::mouseClick(Dialog::current(window)->findChild<QPushButton*>(u"close"_s), Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
        delete window;
    }
};

ORLAVI_TEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
