// The program's command line where there is no display, as over SSH or in a
// script: help and the version are printed and the program ends, without a
// window and without a display to open one on.

#include "support/harness.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHostCommandLine : public QObject {
    Q_OBJECT
private slots:
    void textOnlyNeedsNoDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << QStringList{u"--help"_s} << u"--site <address>"_s;
        QTest::newRow("-h") << QStringList{u"-h"_s} << u"--support-email <address>"_s;
        QTest::newRow("--help-all") << QStringList{u"--help-all"_s} << u"--ca-file <file>"_s;
        QTest::newRow("--version") << QStringList{u"--version"_s} << u"ORLAVI " ORLAVI_VERSION ""_s;
        QTest::newRow("-v") << QStringList{u"-v"_s} << u"ORLAVI " ORLAVI_VERSION ""_s;
        QTest::newRow("after another option")
            << QStringList{u"--site"_s, u"https://learn.example.org"_s, u"--version"_s}
            << u"ORLAVI " ORLAVI_VERSION ""_s;
    }
    void textOnlyNeedsNoDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display of any kind, and no platform named: what a shell over SSH has.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORLAVI_HOST_BINARY), arguments);
        QVERIFY(program.waitForFinished(20000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(err));
        QVERIFY2(out.contains(printed), qPrintable(out + err));
    }
};

ORLAVI_TEST_MAIN(TestHostCommandLine)
#include "test_host_command_line.moc"
