// The desktop notes' watch left alone: signed in to the demo service as a
// learner (the one with live classes, work due and alerts), the watch on with
// the program's own timing, the host's notifier speaking to a notification
// server on a private session bus. Measured over a stretch of wall-clock time:
// the processor time of the whole program as a share of one core, and the
// requests it sent, per minute; against the same program signed in with no
// watch, measured the same way in the same run.
//
//   notes_idle [seconds of the watched stretch, default 600] [seconds of the baseline, default 60]
//
// Budgets: under 0.1 % of one core, and at most 2 requests a minute on average.

#include "api/api.h"
#include "host/desktop_notifier.h"
#include "notify/watch.h"
#include "platform/config.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "session/session.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/notification_server.h"
#include "support/session_bus.h"
#include "support/wait.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kCpuBudgetPercent = 0.1;
constexpr double kRequestsPerMinute = 2.0;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void run(qint64 milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Idle {
    double percent = 0;
    double requestsPerMinute = 0;
    int requests = 0;
};

Idle measure(int seconds, const int& requests) {
    run(1000); // whatever signing in set off has settled
    const int before = requests;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    run(qint64(seconds) * 1000);
    const double used = cpuSeconds() - cpuBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Idle idle;
    idle.percent = 100.0 * used / elapsed;
    idle.requests = requests - before;
    idle.requestsPerMinute = double(idle.requests) * 60.0 / elapsed;
    return idle;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const int baselineSeconds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 60;

    PrivateSessionBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "notes_idle: %s\n", qPrintable(bus.problem()));
        return 1;
    }
    RecordingNotificationServer server(bus.address());
    DemoService demo;
    if (demo.site().isEmpty()) {
        std::fprintf(stderr, "notes_idle: the demo service did not start\n");
        return 1;
    }
    FakePlatform platform;
    Config::set({demo.site(), u"help@example.org"_s});
    QTemporaryDir icons;
    Platform::setNotifier(new FreedesktopNotifier(nullptr, icons.path(), bus.address()));
    Platform::setNotificationPreferences(new NotificationPreferences);

    auto* network = new QNetworkAccessManager;
    int requests = 0;
    QObject::connect(network, &QNetworkAccessManager::finished, network, [&requests] { ++requests; });
    Session session(new Api(network, demo.site()));
    try {
        TestWait::done(session.signIn(u"ada@orlavi.test"_s, u"learner-2025"_s));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "notes_idle: could not sign in: %s\n", e.what());
        return 1;
    }

    const Idle baseline = measure(baselineSeconds, requests);
    auto* watch = new NotificationWatch(&session);
    const Idle watched = measure(seconds, requests);
    const qsizetype notes = server.received().size();
    delete watch;

    std::printf("signed in, no watch, over %d s: %.4f %% of one core, %d requests\n", baselineSeconds,
                baseline.percent, baseline.requests);
    std::printf("signed in, the watch on, over %d s: %.4f %% of one core, %d requests (%.2f a minute), %lld "
                "notes shown\n",
                seconds, watched.percent, watched.requests, watched.requestsPerMinute, (long long)notes);
    const bool cpuMet = watched.percent < kCpuBudgetPercent;
    const bool requestsMet = watched.requestsPerMinute <= kRequestsPerMinute;
    std::printf("budget the notes' watch idle for %d s, under %.1f %% of one core: %.4f %%: %s\n", seconds,
                kCpuBudgetPercent, watched.percent, cpuMet ? "met" : "missed");
    std::printf("budget the notes' watch idle for %d s, at most %.0f requests a minute: %.2f: %s\n", seconds,
                kRequestsPerMinute, watched.requestsPerMinute, requestsMet ? "met" : "missed");
    Platform::setNotifier(nullptr);
    return cpuMet && requestsMet ? 0 : 1;
}
