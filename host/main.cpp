// The `orlavi` program: reads its configuration, opens the one window and shows
// the app in it. Closing the window ends the program.

#include "app/orlavi_app.h"
#include "app/start.h"
#include "host/desktop_notes.h"
#include "host/main_window.h"
#include "host/platform_services.h"
#include "host/single_instance.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "session/session.h"
#include "shell/shell.h"
#include "ui/error_panel.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

// With ORLAVI_START_TIMELINE set, each step of the start and the app's debug
// lines go to stderr with the milliseconds since the process was started
// (ORLAVI_SPAWNED_AT_NS: the starter's CLOCK_MONOTONIC) or since main().
qint64 _timelineOrigin = -1;

qint64 _clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 _monotonicNs() {
    return _clockNs(CLOCK_MONOTONIC);
}
qint64 _threadCpuNs() {
    return _clockNs(CLOCK_THREAD_CPUTIME_ID);
}

void _mark(const char* what) {
    if (_timelineOrigin >= 0)
        std::fprintf(stderr, "timeline %8.1f ms  %s\n", double(_monotonicNs() - _timelineOrigin) / 1e6, what);
}

void _timelineMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const QByteArray text =
        (QLatin1String(context.category ? context.category : "") + u' ' + message).toUtf8();
    _mark(text.constData());
}

void _startTimeline() {
    const qint64 now = _monotonicNs();
    if (!qEnvironmentVariableIsSet("ORLAVI_START_TIMELINE"))
        return;
    bool ok = false;
    const qint64 spawned = qEnvironmentVariable("ORLAVI_SPAWNED_AT_NS").toLongLong(&ok);
    _timelineOrigin = ok && spawned > 0 && spawned <= now ? spawned : now;
    _mark("main");
}

// On the timeline: each time the window is drawn, how long that took and how
// much of it was work (the rest is waiting, as for the display server).
class PaintMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::UpdateRequest && event->type() != QEvent::Expose) || inside_)
            return QObject::eventFilter(watched, event);
        const qint64 began = _monotonicNs(), beganCpu = _threadCpuNs();
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        const char* what =
            event->type() == QEvent::Expose ? "window exposed and drawn in " : "window drawn in ";
        const QByteArray line = what + QByteArray::number(double(_monotonicNs() - began) / 1e6, 'f', 1) +
                                " ms (" +
                                QByteArray::number(double(_threadCpuNs() - beganCpu) / 1e6, 'f', 1) +
                                " ms of it on the processor)";
        _mark(line.constData());
        return true;
    }

private:
    bool inside_ = false;
};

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

// With ORLAVI_EXIT_AFTER_FIRST_FRAME=walk, once the home has painted: every other
// page of the sidebar in turn, each until it has painted with its data, then
// "walk-done" (or "walk-failed" when a page shows an error or takes over 10 s)
// and quit, for the benchmark of memory after every page.
class PageWalker : public QObject {
public:
    PageWalker(OrlaviApp* app, QObject* parent)
        : QObject(parent)
        , app_(app) {
        QCoreApplication::instance()->installEventFilter(this);
        timeout_.setSingleShot(true);
        timeout_.setInterval(10'000);
        connect(&timeout_, &QTimer::timeout, this, [this] { _finish("walk-failed"); });
        auto* shell = app->findChild<Shell*>();
        if (!shell) {
            _finish("walk-failed");
            return;
        }
        state_ = shell->state();
        for (const NavGroup& group : state_->plan().groups)
            for (const NavItem& item : group.items)
                if (item.key != state_->page())
                    keys_.append(item.key);
        _next();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (waiting_ && event->type() == QEvent::Paint && app_ && watched->isWidgetType() &&
            app_->isAncestorOf(static_cast<QWidget*>(watched)))
            _check();
        return QObject::eventFilter(watched, event);
    }

private:
    void _check() {
        for (QWidget* widget : app_->findChildren<ErrorPanel*>())
            if (widget->isVisible()) {
                _finish("walk-failed");
                return;
            }
        for (QWidget* widget : app_->findChildren<Spinner*>())
            if (widget->isVisible())
                return;
        waiting_ = false;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { _next(); });
    }

    void _next() {
        if (done_)
            return;
        if (!state_ || keys_.isEmpty()) {
            _finish(state_ ? "walk-done" : "walk-failed");
            return;
        }
        waiting_ = true;
        timeout_.start();
        state_->go(keys_.takeFirst());
    }

    void _finish(const char* line) {
        if (std::exchange(done_, true))
            return;
        waiting_ = false;
        QTimer::singleShot(0, this, [line] {
            std::printf("%s\n", line);
            std::fflush(stdout);
            QApplication::exit(0);
        });
    }

    QPointer<OrlaviApp> app_;
    QPointer<ShellState> state_;
    QStringList keys_;
    QTimer timeout_;
    bool waiting_ = false;
    bool done_ = false;
};

// With ORLAVI_EXIT_AFTER_FIRST_FRAME=home: print "home-painted" once the signed-in
// home page has painted with its data (no spinner left on show), or
// "home-failed" when the start ends anywhere else or the page shows an error, and quit.
class HomePaintedReporter : public QObject {
public:
    HomePaintedReporter(OrlaviApp* app, bool walk, QObject* parent)
        : QObject(parent)
        , app_(app)
        , walk_(walk) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && app_ && watched->isWidgetType())
            _check(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void _check(QWidget* painted) {
        using View = OrlaviApp::View;
        switch (app_->view()) {
        case View::starting:
            return;
        case View::offline:
        case View::code:
        case View::signedOut:
            _finish("home-failed");
            return;
        case View::signedIn:
            break;
        }
        // Every page shows a spinner from its start until its answer is in.
        for (QWidget* widget : app_->findChildren<ErrorPanel*>())
            if (widget->isVisible()) {
                _finish("home-failed");
                return;
            }
        for (QWidget* widget : app_->findChildren<Spinner*>())
            if (widget->isVisible())
                return;
        if (app_->isAncestorOf(painted))
            _finish("home-painted");
    }

    void _finish(const char* line) {
        done_ = true;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this, line] {
            _mark(line);
            if (walk_ && line == std::string_view("home-painted")) {
                new PageWalker(app_, parent());
                return;
            }
            std::printf("%s\n", line);
            std::fflush(stdout);
            QApplication::exit(0);
        });
    }

    QPointer<OrlaviApp> app_;
    bool walk_;
    bool done_ = false;
};

// The program's options. Made for the window's start, and for help and the
// version, which are printed before any window is made.
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption site{
        QStringLiteral("site"),
        QStringLiteral("The platform's site address, such as https://learn.example.org "
                       "(else $ORLAVI_SITE, else the settings file, else %1).")
            .arg(QLatin1String(Start::defaultSite)),
        QStringLiteral("address")};
    const QCommandLineOption email{
        QStringLiteral("support-email"),
        QStringLiteral("The support e-mail address for the help link (else $ORLAVI_SUPPORT_EMAIL, else the "
                       "settings file, else %1).")
            .arg(QLatin1String(Start::defaultSupportEmail)),
        QStringLiteral("address")};
    const QCommandLineOption caFile{
        QStringLiteral("ca-file"),
        QStringLiteral("A certificate authority (PEM or DER file) to trust besides the system's, for a "
                       "self-hosted site (else $ORLAVI_CA_FILE, else the settings file, else none)."),
        QStringLiteral("file")};

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("ORLAVI desktop: the online school platform's desktop app."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(site);
        parser.addOption(email);
        parser.addOption(caFile);
        parser.addPositionalArgument(
            QStringLiteral("URL"),
            QStringLiteral("A link to a page of the program, such as orlavi://open/page/assignments; the "
                           "window already open opens it when there is one."),
            QStringLiteral("[URL]"));
    }
};

// Whether the command line asks for help or the version, which print and end.
bool _asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return false;
        for (const char* flag : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (argument == flag)
                return true;
    }
    return false;
}

void _nameProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("ORLAVI"));
    QCoreApplication::setOrganizationName(QStringLiteral("ORLAVI"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORLAVI_VERSION));
}

} // namespace

int main(int argc, char** argv) {
    _startTimeline();
    if (_timelineOrigin >= 0) {
        qInstallMessageHandler(_timelineMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("orlavi.*.debug=true"));
    }
    // Help and the version are printed without a window, so they work where
    // there is no display (over SSH, in a script): they need no QApplication.
    if (_asksOnlyForText(argc, argv)) {
        QCoreApplication core(argc, argv);
        _nameProgram();
        CommandLine line;
        line.parser.process(core); // prints and ends the program
    }
    QApplication app(argc, argv);
    _mark("QApplication made");
    _nameProgram();
    QApplication::setApplicationDisplayName(QStringLiteral("ORLAVI"));
    QApplication::setQuitOnLastWindowClosed(true);

    CommandLine line;
    QCommandLineParser& parser = line.parser;
    parser.process(app);
    const QStringList links = parser.positionalArguments();
    if (links.size() > 1) {
        std::fprintf(stderr, "orlavi: give one link at most\n");
        return 2;
    }
    // As given: the window (this one or the one already open) says when it is not a link of ours.
    const QString link = links.isEmpty() ? QString() : links.front();

    QSettings settings;
    const AppConfig config = Start::resolveConfig(
        parser.isSet(line.site) ? std::optional(parser.value(line.site)) : std::nullopt,
        parser.isSet(line.email) ? std::optional(parser.value(line.email)) : std::nullopt,
        QProcessEnvironment::systemEnvironment(), settings,
        parser.isSet(line.caFile) ? std::optional(parser.value(line.caFile)) : std::nullopt);

    QString problem = Start::siteProblem(config.site);
    if (problem.isEmpty())
        problem = Start::caFileProblem(config.caFile);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "orlavi: %s\n", qPrintable(problem));
        Brand::apply(app);
        auto* box =
            new QMessageBox(QMessageBox::Critical, QStringLiteral("ORLAVI"), problem, QMessageBox::Close);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, &app, [] { QApplication::exit(2); });
        box->open();
        return QApplication::exec();
    }
    // One window per person: a second start brings the first one's window
    // forward and hands it the link it was given.
    SingleInstance instance;
    if (!qEnvironmentVariableIsSet("ORLAVI_EXIT_AFTER_FIRST_FRAME") && instance.handOverToRunning(link)) {
        std::printf("ORLAVI is already open; its window was brought forward.\n");
        return 0;
    }

    // Loaded beside the rest of the start, from here on where every way on
    // waits for them before any text is shown (and before the program ends).
    Brand::startLoadingFonts();
    Config::set(config);
    registerPlatformServices();
    // What the user chose to be told, kept beside the rest of the settings.
    Platform::setNotificationPreferences(new NotificationPreferences(settings.fileName()));
    // The stored sign-in is read (on the keyring's thread) and checked with
    // the service while the window is built and painted.
    Session* session = Start::makeSession(nullptr);
    _mark("session started");

    Brand::applyStyle(app);
    _mark("style applied");

    MainWindow window(&settings);
    session->setParent(&window);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringForward);
    auto* root = new OrlaviApp(session, &window);
    window.setCentralWidget(root);
    QObject::connect(&instance, &SingleInstance::linkReceived, root, &OrlaviApp::open);
    QObject::connect(&instance, &SingleInstance::linkRefused, root, &OrlaviApp::refuseLink);
    _mark("window built");
    window.show();
    _mark("window shown");
    // The first view shows no text; everything after it does.
    Brand::applyFonts(app);
    _mark("fonts loaded and applied");
    // The tray icon and the desktop notes, once the window's first frame is on its
    // way: nothing is planned before the user record has come back anyway.
    QTimer::singleShot(0, &window, [session, &window, root] {
        new DesktopNotes(session, &window, root);
        _mark("desktop notes started");
    });
    // A link given at start opens once the user is signed in.
    if (!link.isEmpty()) {
        if (const std::optional<AppLink> parsed = AppLink::parse(link))
            root->open(*parsed);
        else
            root->refuseLink();
    }
    if (_timelineOrigin >= 0) {
        auto* marker = new PaintMarker(&window);
        window.installEventFilter(marker);
        window.windowHandle()->installEventFilter(marker);
    }
    const QString exitAfter = qEnvironmentVariable("ORLAVI_EXIT_AFTER_FIRST_FRAME");
    if (exitAfter == QLatin1String("home") || exitAfter == QLatin1String("walk"))
        new HomePaintedReporter(root, exitAfter == QLatin1String("walk"), &window);
    else if (qEnvironmentVariableIsSet("ORLAVI_EXIT_AFTER_FIRST_FRAME"))
        window.windowHandle()->installEventFilter(new FirstFrameReporter(&window));
    return QApplication::exec();
}
