/*
 * Starts a private dbus-daemon from a configuration written into a temporary folder and takes the
 * address it prints as the sign that it runs. The constructor does the whole start and blocks
 * until that line arrives, the process ends or ten seconds pass. When the program is missing, the
 * file cannot be written or no output comes, the address stays empty and problem_ holds the
 * reason.
 */
#include "support/session_bus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

PrivateSessionBus::PrivateSessionBus() {
    const QString program = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (program.isEmpty() || !dir_.isValid()) {
        problem_ = u"dbus-daemon is needed (Debian: dbus)"_s;
        return;
    }
    // A session bus that starts no services: no servicedir, no activation.
    const QString config = dir_.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        problem_ = u"cannot write the bus's configuration"_s;
        return;
    }
    file.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(dir_.path())
            .toUtf8());
    // Closing flushes the configuration to disk, which has to happen before the daemon reads it.
    file.close();
    daemon_.setProgram(program);
    // --nofork keeps the daemon a direct child, so that daemon_ can watch and terminate it.
    daemon_.setArguments({u"--config-file="_s + config, u"--nofork"_s, u"--print-address"_s});
    daemon_.start();
    QDeadlineTimer deadline(10'000);
    QByteArray out;
    // Output may come in pieces, so it is gathered until a line break shows that the address is
    // whole.
    while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() != QProcess::NotRunning) {
        daemon_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += daemon_.readAllStandardOutput();
    }
    address_ = QString::fromUtf8(out).trimmed();
    if (address_.isEmpty())
        problem_ = u"dbus-daemon did not start: "_s + QString::fromUtf8(daemon_.readAllStandardError());
}

PrivateSessionBus::~PrivateSessionBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}
