/*
 * Runs two functions of Start through Qt's data-driven tests: a slot ending in _data fills a
 * table, and the slot it is named after runs once per row. configOrder offers resolveConfig a site
 * from several sources at once and compares the one it picks. siteAddresses reads an empty string
 * from siteProblem as acceptance and other text as the reason for a refusal. The environment and
 * settings are built afresh for each row and passed in, not taken from the machine.
 */
#include "app/start.h"
#include "runner/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

// Where the configuration comes from, and which site addresses may be used.
class TestStart : public QObject {
    Q_OBJECT
private slots:
    void configOrder_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("site");
        // Only the argument ends in a slash and the expected site does not, so this row also
        // checks that the slash is dropped.
        QTest::newRow("command line wins") << "https://a.example/"
                                           << "https://b.example"
                                           << "https://c.example"
                                           << "https://a.example";
        QTest::newRow("environment next") << ""
                                          << "https://b.example"
                                          << "https://c.example"
                                          << "https://b.example";
        QTest::newRow("settings next") << ""
                                       << ""
                                       << "https://c.example"
                                       << "https://c.example";
        QTest::newRow("default last") << ""
                                      << ""
                                      << "" << Start::defaultSite;
        // Spaces are not empty, so configOrder's isEmpty() checks pass them on, and resolveConfig
        // itself has to skip them to reach the setting.
        QTest::newRow("blank values skipped") << "  "
                                              << " "
                                              << "https://c.example"
                                              << "https://c.example";
    }
    void configOrder() {
        QFETCH(QString, arg);
        QFETCH(QString, env);
        QFETCH(QString, setting);
        QTemporaryDir dir;
        // Declared after dir, so it is destroyed first and can still write its file before the
        // directory is removed.
        QSettings settings(dir.filePath(QStringLiteral("o.conf")), QSettings::IniFormat);
        // An empty column leaves the key out altogether, so the row tests a missing value rather
        // than an empty one.
        if (!setting.isEmpty())
            settings.setValue(QStringLiteral("site"), setting);
        QProcessEnvironment environment;
        if (!env.isEmpty())
            environment.insert(QStringLiteral("ORLAVI_SITE"), env);
        // Set in every row, so the support address must arrive even when the site comes from
        // another source.
        environment.insert(QStringLiteral("ORLAVI_SUPPORT_EMAIL"), QStringLiteral("help@b.example"));
        const AppConfig config = Start::resolveConfig(arg.isEmpty() ? std::nullopt : std::optional(arg),
                                                      std::nullopt, environment, settings);
        QTEST(config.site, "site");
        QCOMPARE(config.supportEmail, QStringLiteral("help@b.example"));
    }

    void siteAddresses_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://learn.example.org" << true;
        QTest::newRow("https with port") << "https://learn.example.org:8443" << true;
        QTest::newRow("http elsewhere") << "http://learn.example.org" << false;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback other") << "http://127.8.0.1" << true;
        QTest::newRow("http localhost") << "http://localhost:8080" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
        QTest::newRow("http private address") << "http://192.168.1.5" << false;
        // Comparing only the start of the host would wrongly let this one through.
        QTest::newRow("http name that starts with localhost") << "http://localhost.evil.example" << false;
        QTest::newRow("other scheme") << "ftp://learn.example.org" << false;
        QTest::newRow("with a path") << "https://learn.example.org/app" << false;
        QTest::newRow("with credentials") << "https://me:pw@learn.example.org" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("not an address") << "learn.example.org" << false;
    }
    void siteAddresses() {
        QFETCH(QString, site);
        QFETCH(bool, allowed);
        const QString problem = Start::siteProblem(site);
        QCOMPARE(problem.isEmpty(), allowed);
        // A refusal must quote the address it refuses.
        if (!allowed)
            QVERIFY2(problem.contains(site), qPrintable(problem));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestStart)
#include "test_start.moc"
