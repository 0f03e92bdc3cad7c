// The `orlavi` program: reads its configuration, opens the one window and shows
// the app in it. Closing the window ends the program.

#include "ui/theme.h"
#include "screens/orlavi_app.h"
#include "screens/start.h"
#include "host/main_window.h"
#include "host/platform_services.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// For the start-up benchmark: with ORLAVI_EXIT_AFTER_FIRST_FRAME set, print one
// line once the window's first frame is on screen and quit.
class FirstFrameReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !done_) {
            done_ = true;
            QTimer::singleShot(0, this, [] {
                std::printf("first-frame\n");
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORLAVI"));
    QApplication::setOrganizationName(QStringLiteral("ORLAVI"));
    QApplication::setApplicationVersion(QStringLiteral(ORLAVI_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("ORLAVI"));
    QApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ORLAVI desktop: the online school platform's desktop app."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption siteOption(
        QStringLiteral("site"),
        QStringLiteral("The platform's site address, such as https://learn.example.org "
                       "(else $ORLAVI_SITE, else the settings file, else %1).")
            .arg(QLatin1String(Start::defaultSite)),
        QStringLiteral("address"));
    const QCommandLineOption emailOption(
        QStringLiteral("support-email"),
        QStringLiteral("The support e-mail address for the help link (else $ORLAVI_SUPPORT_EMAIL, else the "
                       "settings file, else %1).")
            .arg(QLatin1String(Start::defaultSupportEmail)),
        QStringLiteral("address"));
    const QCommandLineOption caFileOption(
        QStringLiteral("ca-file"),
        QStringLiteral("A certificate authority (PEM or DER file) to trust besides the system's, for a "
                       "self-hosted site (else $ORLAVI_CA_FILE, else the settings file, else none)."),
        QStringLiteral("file"));
    parser.addOption(siteOption);
    parser.addOption(emailOption);
    parser.addOption(caFileOption);
    parser.process(app);

    QSettings settings;
    const AppConfig config = Start::resolveConfig(
        parser.isSet(siteOption) ? std::optional(parser.value(siteOption)) : std::nullopt,
        parser.isSet(emailOption) ? std::optional(parser.value(emailOption)) : std::nullopt,
        QProcessEnvironment::systemEnvironment(), settings,
        parser.isSet(caFileOption) ? std::optional(parser.value(caFileOption)) : std::nullopt);

    Brand::apply(app);

    QString problem = Start::siteProblem(config.site);
    if (problem.isEmpty())
        problem = Start::caFileProblem(config.caFile);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "orlavi: %s\n", qPrintable(problem));
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("ORLAVI"), problem, QMessageBox::Close);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, &app, [] { QApplication::exit(2); });
        box->open();
        return QApplication::exec();
    }
    // One window per person: a second start brings the first one's window forward.
    SingleInstance instance;
    if (!qEnvironmentVariableIsSet("ORLAVI_EXIT_AFTER_FIRST_FRAME") && instance.handOverToRunning()) {
        std::printf("ORLAVI is already open; its window was brought forward.\n");
        return 0;
    }

    Config::set(config);
    registerPlatformServices();

    MainWindow window(&settings);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringForward);
    auto* root = new OrlaviApp(Start::makeSession(&window), &window);
    window.setCentralWidget(root);
    window.show();
    if (qEnvironmentVariableIsSet("ORLAVI_EXIT_AFTER_FIRST_FRAME"))
        window.windowHandle()->installEventFilter(new FirstFrameReporter(&window));
    return QApplication::exec();
}
