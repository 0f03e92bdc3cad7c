// The program's one window per person: a second start hands over to the running
// one, which comes forward; a socket left by a crashed run is taken over; the
// window opens where it was last closed.

#include "host/main_window.h"
#include "host/single_instance.h"
#include "support/harness.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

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

    void otherMessagesAreIgnored() {
        SingleInstance running(socket());
        QVERIFY(!running.handOverToRunning());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(socket());
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write("open /etc/passwd\n");
        QVERIFY(stranger.waitForBytesWritten(5000));
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(raised.size(), 0);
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
};

ORLAVI_TEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
