// orlavi-tour: signs in to a fresh demo service as every kind of account and
// saves a picture of every page it can reach, at 1280×820, 1366×768, 1440×900
// and 980×660, with an index of what each picture shows.
//
//   orlavi-tour --demo build/demo/orlavi-demo [--out DIR] [--scale 2]

#include "bus_stop.h"
#include "tour_steps.h"

#include "app/orlavi_app.h"
#include "platform/config.h"
#include "session/session.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Starts the service, learns its address from its output, runs the tour against it and stops it.
// The result is 0 only when the service started and the tour counted no failures.
QCoro::Task<int> _run(QString demoBinary, QString outDir) {
    // Declared before the process, so it is destroyed after it and the database folder outlasts
    // the service.
    QTemporaryDir dbDir;
    const QString db = dbDir.filePath(QStringLiteral("tour.db"));
    QProcess demo;
    // Keeps error output out of the text searched for the address, and available for the message
    // when the start fails.
    demo.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system choose a free port, which is why the address must be read back.
    demo.start(demoBinary, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                            QStringLiteral("--reset"), QStringLiteral("--allow-faults")});
    QString site;
    QByteArray out;
    // 200 tries of 50 ms allow about 10 seconds. Each read returns only what is new, so the output
    // is gathered in `out`.
    for (int tries = 0; tries < 200 && site.isEmpty(); ++tries) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        out += demo.readAllStandardOutput();
        const auto match =
            QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(QString::fromUtf8(out));
        if (match.hasMatch())
            site = match.captured(1);
        // Tested after the output is read, so a service that has exited ends the wait early
        // without losing what it printed.
        if (demo.state() == QProcess::NotRunning)
            break;
    }
    if (site.isEmpty()) {
        std::fprintf(stderr, "orlavi-tour: the demo service did not start: %s\n",
                     demo.readAllStandardError().constData());
        co_return 1;
    }
    QDir().mkpath(outDir);
    Tour tour(site, demoBinary, db, outDir);
    const int failures = co_await tour.run();
    // Written whatever the number of failures, so the pictures that were taken still get their
    // index.
    tour.writeIndex();
    demo.kill();
    // Gives the killed process up to 2 seconds to end before its database folder is removed.
    demo.waitForFinished(2000);
    std::printf("%s\n", qPrintable(QDir(outDir).absolutePath()));
    co_return failures == 0 ? 0 : 1;
}

QCoro::Task<> _main(QString demoBinary, QString outDir) {
    const int code = co_await _run(demoBinary, outDir);
    // exit() has no effect before exec() has started. That cannot happen here, since _run() awaits
    // a timer at least once before it returns.
    QApplication::exit(code);
}

} // namespace

// "--scale 2": the whole tour at that screen scale (pictures at twice the pixels).
// It must be known before the application starts.
void _applyScale(int argc, char** argv) {
    // Stops one short of the end, so that argv[i + 1] is an argument.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--scale") == 0) {
            bool ok = false;
            const double scale = QByteArray(argv[i + 1]).toDouble(&ok);
            // "--scale 2" sets the factor to 2; "--scale 5" or a word leaves the environment as it
            // was.
            if (ok && scale >= 1 && scale <= 4)
                qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        }
}

int main(int argc, char** argv) {
    // Offscreen is only the default: a platform already set in the environment is kept. Qt reads
    // it while constructing QApplication, so it must be set before.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    _applyScale(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlavi-tour"));
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("The orlavi-demo program."),
                                        QStringLiteral("path"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("dir"));
    // Declared so that the parser accepts it and lists it in the help; _applyScale() has already
    // used the value.
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Screen scale, 1 to 4 (pictures at that many pixels per point)."),
        QStringLiteral("factor"), QStringLiteral("1"));
    parser.addOption(demoOption);
    parser.addOption(outOption);
    parser.addOption(scaleOption);
    const QCommandLineOption busOption(
        QStringLiteral("stop-at-pages"),
        QStringLiteral("No pictures: stop at each page for a reader of the accessibility tree "
                       "(a line on standard output, then wait for one on standard input)."));
    parser.addOption(busOption);
    parser.process(app);
    if (!parser.isSet(demoOption)) {
        std::fprintf(stderr, "orlavi-tour: --demo is required\n");
        return 2;
    }
    // Without --out the folder is named after the current time to the second, under the working
    // directory, so runs started at different seconds stay apart.
    const QString out = parser.isSet(outOption)
                            ? parser.value(outOption)
                            : QStringLiteral("tour-out/") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Must come before _main(), which starts working as soon as it is called.
    if (parser.isSet(busOption))
        BusStop::enable();
    // Returns at its first wait; the rest runs inside exec(), which returns the code handed to
    // exit().
    _main(parser.value(demoOption), out);
    return QApplication::exec();
}
