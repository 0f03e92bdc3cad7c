// Signed-in start benchmark: with a token of each kind of demo account in the
// computer's credential store, the time from starting `orlavi` to its home
// dashboard painted with data, and the peak memory by then, against a minimal
// Qt Widgets window started in turns with each account's runs. The service's own share is taken
// out: `orlavi` talks to the demo service through a relay here that records
// when each request went out and when its answer came back, and the time the
// service was answering (those spans joined) is added to the allowance. Then
// one more start per account goes through every page of the sidebar after the
// home (ORLAVI_EXIT_AFTER_FIRST_FRAME=walk), for the peak memory after them.
//
//   signed_in_start <orlavi> <minimal_window> <orlavi-demo> [runs]
//
// Run it on a private session bus (dbus-run-session) with a display; it starts
// its own unlocked keyring on that bus. SIGNED_IN_TIMELINE=1 adds, per account,
// one run (not counted) that prints the app's start step by step with the
// service's requests beside it.

#include "api/api.h"
#include "child_run.h"
#include "host/platform_services.h"
#include "page_walk.h"
#include "platform/platform.h"
#include "relay.h"
#include "session/session.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kStartAllowanceMs = 40;
constexpr double kHomeMemoryRatio = 1.5;
constexpr double kWalkMemoryRatio = 1.6;

struct Figures {
    double ms = 0;
    double cpuMs = 0;
    double peakMiB = 0;
    double serviceMs = 0; // the service answering, joined
    double serviceSumMs = 0;
    size_t requests = 0;
    bool ok = false;
};

// One program as the runs see it.
struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::string marker;
    std::vector<std::string> env;
};

struct Samples {
    std::vector<double> times, cpu, peaks, busy, sums;
    size_t requests = 0;

    Figures figures() const {
        Figures f;
        f.ms = median(times);
        f.cpuMs = median(cpu);
        f.peakMiB = median(peaks);
        f.serviceMs = busy.empty() ? 0 : median(busy);
        f.serviceSumMs = sums.empty() ? 0 : median(sums);
        f.requests = requests;
        f.ok = true;
        return f;
    }
};

bool sample(const Launch& launch, Relay* relay, Samples& into) {
    const ChildRun r = runChild(launch.program, launch.args, launch.marker, launch.env);
    if (!r.ok)
        return false;
    into.times.push_back(r.ms);
    into.cpu.push_back(r.cpuMs);
    into.peaks.push_back(double(r.peakKiB) / 1024.0);
    if (relay) {
        const std::vector<Exchange> exchanges = relay->take();
        into.busy.push_back(busyMs(exchanges));
        double sum = 0;
        for (const Exchange& e : exchanges)
            sum += double(e.answered - e.sent) / 1e6;
        into.sums.push_back(sum);
        into.requests = exchanges.size();
    }
    return true;
}

Figures measure(const Launch& launch, int runs) {
    Samples samples;
    runChild(launch.program, launch.args, launch.marker, launch.env); // warm the file cache
    for (int k = 0; k < runs; ++k)
        if (!sample(launch, nullptr, samples))
            return {};
    return samples.figures();
}

// The app and the minimal window started in turns, so that a machine that
// slows down or speeds up during the run moves both alike.
std::pair<Figures, Figures> measureInTurns(const Launch& app, const Launch& baseline, int runs,
                                           Relay& relay) {
    Samples appSamples, baseSamples;
    runChild(app.program, app.args, app.marker, app.env); // warm the file cache
    relay.take();
    for (int k = 0; k < runs; ++k)
        if (!sample(baseline, nullptr, baseSamples) || !sample(app, &relay, appSamples))
            return {};
    return {appSamples.figures(), baseSamples.figures()};
}

// One run with the app's timeline on stderr and the service's requests beside it.
void timeline(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env,
              Relay& relay) {
    env.push_back("ORLAVI_START_TIMELINE=1");
    std::fflush(stdout);
    const ChildRun r = runChild(program, args, "home-", env);
    for (const Exchange& e : relay.take())
        std::fprintf(stderr, "service  %8.1f ms .. %8.1f ms  %s\n", double(e.sent - r.spawned) / 1e6,
                     double(e.answered - r.spawned) / 1e6, e.line.c_str());
}

bool startKeyring() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "signed_in_start: run it on a session bus of its own (dbus-run-session)\n");
        return false;
    }
    // With a password on its input the login keyring is made and unlocked, so
    // that nothing prompts.
    QProcess keyring;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(5000))
        return false;
    keyring.write("bench");
    keyring.closeWriteChannel();
    return keyring.waitForFinished(10000) && keyring.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 4) {
        std::fprintf(stderr, "usage: signed_in_start <orlavi> <minimal_window> <orlavi-demo> [runs]\n");
        return 2;
    }
    const std::string orlavi = argv[1], minimal = argv[2];
    const QString demoBinary = QString::fromLocal8Bit(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    const bool showTimeline = qEnvironmentVariableIsSet("SIGNED_IN_TIMELINE");
    if (!startKeyring()) {
        std::fprintf(stderr, "signed_in_start: the keyring did not start\n");
        return 1;
    }

    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("demo.db"));
    QProcess demo;
    demo.setStandardErrorFile(QProcess::nullDevice()); // its request log
    demo.start(demoBinary, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                            QStringLiteral("--reset")});
    int demoPort = 0;
    QByteArray out;
    while (demoPort == 0 && demo.waitForReadyRead(10000)) {
        out += demo.readAllStandardOutput();
        const auto match = QRegularExpression(QStringLiteral("listening on http://[^:]+:(\\d+)"))
                               .match(QString::fromUtf8(out));
        if (match.hasMatch())
            demoPort = match.captured(1).toInt();
    }
    if (demoPort == 0) {
        std::fprintf(stderr, "signed_in_start: the demo service did not start\n");
        return 1;
    }
    QObject::connect(&demo, &QProcess::readyReadStandardOutput, &demo,
                     [&demo] { demo.readAllStandardOutput(); });
    Relay relay(demoPort);
    if (relay.port() == 0) {
        std::fprintf(stderr, "signed_in_start: the relay could not listen\n");
        return 1;
    }
    const QString direct = QStringLiteral("http://127.0.0.1:%1").arg(demoPort);
    const std::string relayed = "http://127.0.0.1:" + std::to_string(relay.port());

    const Launch minimalWindow{minimal, {}, "first-frame", {"ORLAVI_EXIT_AFTER_FIRST_FRAME=1"}};
    const Figures first = measure(minimalWindow, runs);
    if (!first.ok) {
        std::fprintf(stderr, "signed_in_start: the minimal window did not report its first frame\n");
        return 1;
    }
    std::printf("minimal window: start to first frame %.1f ms (processor %.1f ms), peak memory %.1f MiB "
                "(median of %d; "
                "it is started again in turns with each account)\n",
                first.ms, first.cpuMs, first.peakMiB, runs);

    // The host's own credential store, as `orlavi` uses it.
    registerPlatformServices();
    bool allMet = true;
    struct Row {
        QString label;
        Figures f;
        Figures base; // the minimal window, started in turns with this account's runs
        double walkPeakMiB = 0;
    };
    std::vector<Row> rows;
    // SIGNED_IN_ACCOUNTS=ada,tunde: only those (for profiling one kind).
    const QStringList only = qEnvironmentVariable("SIGNED_IN_ACCOUNTS").split(u',', Qt::SkipEmptyParts);
    for (const PageWalk::Account& account : PageWalk::accounts()) {
        if (!only.isEmpty() && !only.contains(account.email.section(u'@', 0, 0)))
            continue;
        {
            Session session(new Api(new QNetworkAccessManager, direct));
            QCoro::waitFor(session.restore());
            try {
                QCoro::waitFor(PageWalk::signIn(&session, account, demoBinary, db));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "signed_in_start: %s could not sign in: %s\n", qPrintable(account.email),
                             e.what());
                return 1;
            }
            if (!session.me()) {
                std::fprintf(stderr, "signed_in_start: %s is not signed in\n", qPrintable(account.email));
                return 1;
            }
        }
        const std::vector<std::string> env{"ORLAVI_EXIT_AFTER_FIRST_FRAME=home"};
        const std::vector<std::string> args{"--site", relayed};
        const auto [f, base] =
            measureInTurns({orlavi, args, "home-painted", env}, minimalWindow, runs, relay);
        if (!f.ok || !base.ok) {
            std::fprintf(stderr, "signed_in_start: orlavi did not paint the home of %s\n",
                         qPrintable(account.email));
            return 1;
        }
        std::printf(
            "%-40s start to home painted %6.1f ms (processor %5.1f ms); the service answering %5.1f ms (%zu "
            "requests, %5.1f ms summed); peak memory %5.1f MiB; the minimal window in turns %5.1f ms, "
            "%.1f MiB\n",
            qPrintable(account.label), f.ms, f.cpuMs, f.serviceMs, f.requests, f.serviceSumMs, f.peakMiB,
            base.ms, base.peakMiB);
        std::fflush(stdout);
        if (showTimeline)
            timeline(orlavi, args, env, relay);
        // Then every page of the sidebar after the home, once: the peak memory by the end.
        const ChildRun walk = runChild(orlavi, args, "walk-done", {"ORLAVI_EXIT_AFTER_FIRST_FRAME=walk"});
        relay.take();
        if (!walk.ok) {
            std::fprintf(stderr, "signed_in_start: orlavi did not go through every page of %s\n",
                         qPrintable(account.email));
            return 1;
        }
        std::printf("%-40s after every page: peak memory %5.1f MiB\n", qPrintable(account.label),
                    double(walk.peakKiB) / 1024.0);
        rows.push_back({account.label, f, base, double(walk.peakKiB) / 1024.0});
    }
    demo.kill();
    demo.waitForFinished(2000);
    if (rows.empty())
        return 1;

    // One line per budget, over every kind of account.
    struct Range {
        double low = 1e9, high = -1e9;
        void add(double v) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    Range times, allowances, margins, home, walked;
    bool startMet = true, homeMet = true, walkMet = true;
    for (const Row& row : rows) {
        const double allowance = row.base.ms + row.f.serviceMs + kStartAllowanceMs;
        times.add(row.f.ms);
        allowances.add(allowance);
        margins.add(row.f.ms - row.base.ms - row.f.serviceMs);
        startMet = startMet && row.f.ms <= allowance;
        home.add(row.f.peakMiB / row.base.peakMiB);
        homeMet = homeMet && row.f.peakMiB / row.base.peakMiB <= kHomeMemoryRatio;
        walked.add(row.walkPeakMiB / row.base.peakMiB);
        walkMet = walkMet && row.walkPeakMiB / row.base.peakMiB <= kWalkMemoryRatio;
    }
    std::printf(
        "budget signed-in start to the home painted, at most the minimal window + the service + %.0f ms, "
        "every kind of account: %.0f to %.0f ms against allowances of %.0f to %.0f ms (+%.0f to +%.0f "
        "ms): %s\n",
        kStartAllowanceMs, times.low, times.high, allowances.low, allowances.high, margins.low, margins.high,
        startMet ? "met" : "missed");
    std::printf(
        "budget peak memory at the home, at most %.1fx a minimal window, every kind of account: %.2fx to "
        "%.2fx: %s\n",
        kHomeMemoryRatio, home.low, home.high, homeMet ? "met" : "missed");
    std::printf("budget peak memory after every page, at most %.1fx a minimal window, every kind of account: "
                "%.2fx to %.2fx: %s\n",
                kWalkMemoryRatio, walked.low, walked.high, walkMet ? "met" : "missed");
    allMet = startMet && homeMet && walkMet;
    return allMet ? 0 : 1;
}
