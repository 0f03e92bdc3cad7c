#pragma once
// Starting a program under measurement: the time from its start to a line it
// prints on standard output, and its processor time and peak memory once it ends.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

inline int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct ChildRun {
    double ms = 0;    // start to the marker line
    double cpuMs = 0; // user and system time of the whole run
    long peakKiB = 0;
    bool ok = false; // the marker was seen
    int64_t spawned = 0;
};

// Starts `program` with `env` added to this process's environment (and
// ORLAVI_SPAWNED_AT_NS, the start on the monotonic clock) and waits for it to end.
inline ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                         const std::string& marker, std::vector<std::string> env = {}) {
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

    ChildRun run;
    run.spawned = monotonicNs();
    env.push_back("ORLAVI_SPAWNED_AT_NS=" + std::to_string(run.spawned));
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawnError != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, size_t(n));
        if (!run.ok && text.find(marker) != std::string::npos) {
            run.ms = double(monotonicNs() - run.spawned) / 1e6;
            run.ok = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
