/*
 * Runs the demo binary as a child process: the constructor blocks until its output gives an
 * address or it exits, and the destructor stops it.
 */
#include "support/demo_service.h"

#include <QRegularExpression>
#include <QTest>

DemoService::DemoService(const QStringList& extraArguments) {
    process_.setProgram(QStringLiteral(ORLAVI_DEMO_BINARY));
    process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                      databasePath(), QStringLiteral("--reset")} +
                          extraArguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QByteArray said;
    (void)QTest::qWaitFor(
        [&] {
            said += process_.readAllStandardOutput();
            site_ = listening.match(QString::fromUtf8(said)).captured(1);
            // An early exit ends the wait too, so a failed start needn't take the full minute.
            return !site_.isEmpty() || process_.state() == QProcess::NotRunning;
        },
        60000);
}

DemoService::~DemoService() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Allows ten seconds for an orderly exit before killing the process.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}
