// Start-up benchmark: time from process start to the first frame on screen, and
// peak memory, of `orlavi` (signed out) against a minimal Qt Widgets window in
// the same run. These machines are noisy, so the figures that count are the
// ratios; each program is started several times and the median is kept.
//
//   startup <orlavi> <minimal_window> [runs]

#include "child_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Figures {
    double ms;
    double peakMiB;
};

Figures measure(const std::string& program, const std::vector<std::string>& args, int runs) {
    std::vector<double> times, peaks;
    runChild(program, args, "first-frame"); // warm the file cache
    for (int k = 0; k < runs; ++k) {
        const ChildRun r = runChild(program, args, "first-frame");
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
    std::printf("budget peak memory at the sign-in page, at most 2x a minimal window: %.2fx: %s\n",
                memoryRatio, memoryRatio <= 2.0 ? "met" : "missed");
    return startRatio <= 1.5 && memoryRatio <= 2.0 ? 0 : 1;
}
