// Start-up benchmark: time from process start to the first frame on screen, and
// peak memory, of `orlavi` (signed out) against a minimal Qt Widgets window in
// the same run. These machines are noisy, so the figures that count are the
// ratios; each program is started several times and the median is kept.
//
//   startup <orlavi> <minimal_window> [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    long peakKiB = 0;
    bool ok = false;
};

Run runOnce(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        return {};
    close(out[1]);
    std::string text;
    char buf[256];
    Run run;
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, size_t(n));
        if (!run.ok && text.find("first-frame") != std::string::npos) {
            run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            run.ok = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double ms;
    double peakMiB;
};

Figures measure(const std::string& program, const std::vector<std::string>& args, int runs) {
    std::vector<double> times, peaks;
    runOnce(program, args); // warm the file cache
    for (int k = 0; k < runs; ++k) {
        const Run r = runOnce(program, args);
        if (!r.ok) {
            std::fprintf(stderr, "%s did not report its first frame\n", program.c_str());
            std::exit(1);
        }
        times.push_back(r.ms);
        peaks.push_back(double(r.peakKiB) / 1024.0);
    }
    return {median(times), median(peaks)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup <orlavi> <minimal_window> [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    setenv("ORLAVI_EXIT_AFTER_FIRST_FRAME", "1", 1);
    const Figures base = measure(argv[2], {}, runs);
    const Figures app = measure(argv[1], {"--site", "http://127.0.0.1:9"}, runs);
    std::printf("start to first frame: minimal window %.1f ms, orlavi %.1f ms, ratio %.2f\n", base.ms, app.ms,
                app.ms / base.ms);
    std::printf("peak memory:          minimal window %.1f MiB, orlavi %.1f MiB, ratio %.2f\n", base.peakMiB,
                app.peakMiB, app.peakMiB / base.peakMiB);
    const double startRatio = app.ms / base.ms;
    const double memoryRatio = app.peakMiB / base.peakMiB;
    std::printf("budget start to the sign-in page's first frame, at most 1.5x a minimal window: %.2fx: %s\n",
                startRatio, startRatio <= 1.5 ? "met" : "missed");
    std::printf("budget peak memory at the sign-in page, at most 2x a minimal window: %.2fx: %s\n", memoryRatio,
                memoryRatio <= 2.0 ? "met" : "missed");
    return startRatio <= 1.5 && memoryRatio <= 2.0 ? 0 : 1;
}
