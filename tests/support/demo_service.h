#pragma once
// orlavi-demo on a free loopback port with a fresh database, for as long as it lives.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DemoService {
public:
    // `extraArguments` go after the port and database ("--allow-faults").
    explicit DemoService(const QStringList& extraArguments = {});
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // "http://127.0.0.1:<port>"; empty when the service did not start within a minute.
    const QString& site() const { return site_; }
    QString databasePath() const { return dir_.filePath(QStringLiteral("demo.db")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString site_;
};
