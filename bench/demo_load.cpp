// Load on the demo service: 50, then 500 clients at once on this computer, each
// asking for pages as fast as it is answered (signed in, with now and then a
// fresh sign-in, which writes the most), for a bounded time. Reported per run:
// the requests and errors, the longest any client waited for an answer, the
// fewest answers one client got, the 50th, 99th percentile of the waits, and
// the service's memory and database log at the start and end. Each budget ends
// with "met" or "missed".
//
// Then two cases of one kind of client against everyone else: 300 clients
// loading the school dashboard, the heaviest page, while another user asks for
// their record; and 1,100 connections that send their request a byte at a time
// while another user asks for their record on a fresh connection.
//
//   demo_load <orlavi-demo> [seconds of the 50-client run, default 60] [of the 500-client run, default 20]
//             [of the dashboard run, default 15] [of the slow-connections run, default 15]
//
// A run of 0 seconds is left out. Every connection goes to 127.0.0.1.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs load against a freshly spawned service process and judges the figures against fixed
// budgets. main starts the service on a database in a temporary folder, signs in the accounts
// once, and hands their tokens to the runs, which go one after another against the same process,
// so memory and log carry over from run to run. Within a run, threads work until a shared
// deadline, keep their waits locally and merge them under a mutex; the totals are read after the
// joins. The verdicts combine into the exit code, and the service is stopped before its folder is
// removed.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The budgets.
constexpr double kLongestWaitSeconds = 5.0;
// Compared with the size at the end of a run, not with the growth during it, so what an earlier
// run left in the log counts too.
constexpr double kLogLimitMiB = 8.0;
// Memory may settle once every client has its worker; after that it must not grow.
constexpr double kMemoryGrowthMiB = 16.0;
// Nearly every answer, for the everyday load of 50 clients at once.
constexpr double kP99Ms = 100.0;
// Also the switch for the 99th percentile budget: run() applies kP99Ms just when its client count
// equals this number.
constexpr int kEverydayClients = 50;
// One heavy page for many must leave the light requests of others quick.
constexpr int kHeavyClients = 300;
// In milliseconds, while the two limits for waits below are in seconds; the comparisons convert
// where the measured waits need it.
constexpr double kLightWhileHeavyMs = 100.0;
constexpr double kHeavyWaitSeconds = 1.0;
// Connections that never finish their request must leave room for others.
constexpr int kSlowConnections = 1100;
constexpr double kAnsweredBesideSlowSeconds = 1.0;

// What start() fills in and the runs read. A pid of 0 means nothing was spawned, which stop()
// relies on.
struct Service {
    pid_t pid = 0;
    int port = 0;
    std::string database;
};

// Spawns the service with its standard output on a pipe and learns the port from the first line it
// prints, since port 0 leaves the choice of port to the other side. It returns false if there is
// no such line, but service.pid may be set by then, so the caller must still call stop().
bool start(const std::string& program, const std::string& folder, Service& service) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    service.database = folder + "/load.db";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The strings must outlive the spawn, because argv holds bare pointers into them. The vector
    // is complete before the first pointer is taken, so no later growth can move them.
    std::vector<std::string> args = {program, "--port", "0", "--db", service.database, "--reset"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&service.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the read loop. With it open, a service
    // that exits without printing a line would leave read() waiting for ever instead of seeing the
    // end of the stream.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string line;
    // Reading a byte at a time stops exactly at the newline. End of stream or a read error ends
    // the loop as well, and the prefix check then rejects an incomplete announcement.
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0)
        return false;
    // atoi stops at the first character that is not a digit, so the newline does no harm. Text
    // without a number gives 0, which the next line turns into a failure.
    service.port = std::atoi(line.c_str() + prefix.size());
    return service.port > 0;
}

// Asks the service to end and waits until it has, so its files are no longer in use when main
// removes the folder. The guard matters: kill() with pid 0 would signal this program's own process
// group.
void stop(const Service& service) {
    if (service.pid <= 0)
        return;
    kill(service.pid, SIGTERM);
    int status = 0;
    waitpid(service.pid, &status, 0);
}

// Resident memory from the kernel's status file, which gives it in kB: "VmRSS: 204800 kB" becomes
// 200.0 MiB. The 6 skips the label, and atof passes over the blanks. It gives 0 when the file or
// the line is not there, as for a process that has ended.
double rssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The same lookup as rssMiB for the thread count; 8 is the length of the label, and 0 again means
// that nothing was found.
int threadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
}

// The log is the file beside the database with "-wal" added to its name. The error_code overload
// keeps a missing file from throwing, and it counts as 0 MiB.
double logMiB(const Service& service) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(service.database + "-wal", ec);
    return ec ? 0.0 : double(size) / (1024.0 * 1024.0);
}

// What one signed-in account asks for.
struct Account {
    std::string token;
    std::vector<std::string> pages;
};

// Gives the token, or an empty string when there is no answer, a status other than 200 or no token
// in the data. main takes the empty string as a failed sign-in.
std::string signIn(httplib::Client& client, const std::string& email, const std::string& password) {
    const Json body = {{"email", email}, {"password", password}, {"device_name", "LOAD"}};
    const auto answer = client.Post("/api/v1/auth/login", body.dump(), "application/json");
    if (!answer || answer->status != 200)
        return "";
    return Json::parse(answer->body)["data"].value("token", "");
}

// Totals shared by the client threads of one run. The counters are atomic because they change with
// each request; everything else is written under the mutex and read without it once the threads
// are joined.
struct Figures {
    std::atomic<long> requests{0};
    std::atomic<long> errors{0};
    std::mutex mutex;
    double longestWait = 0;
    std::string longestWhat;
    // -1 means that no client has reported yet. Starting from 0 would make the minimum 0 for good,
    // and the budget asks for more than 0.
    long fewestAnswers = -1;
    std::string firstError;
    std::vector<float> waitsMs;   // every request's, all clients together
    std::vector<float> signInsMs; // the sign-ins' among them
    std::vector<float> pagesMs;   // and the rest: pages asked for while signed in

    // Called once by a client at its end, so the lock for the waits is taken once per thread and
    // not once per request, where it would slow the load being measured.
    void finished(double longest, const std::string& what, long answers, const std::vector<float>& waits,
                  const std::vector<float>& signIns, const std::vector<float>& pages) {
        std::lock_guard lock(mutex);
        waitsMs.insert(waitsMs.end(), waits.begin(), waits.end());
        signInsMs.insert(signInsMs.end(), signIns.begin(), signIns.end());
        pagesMs.insert(pagesMs.end(), pages.begin(), pages.end());
        // Must come before longestWait is raised below; after that the comparison could no longer
        // be true and the description would stay empty.
        if (longest > longestWait)
            longestWhat = what;
        longestWait = std::max(longestWait, longest);
        fewestAnswers = fewestAnswers < 0 ? answers : std::min(fewestAnswers, answers);
    }
    void failed(const std::string& what) {
        ++errors;
        std::lock_guard lock(mutex);
        if (firstError.empty())
            firstError = what;
    }
};

// One client thread: it sends its next request as soon as the last is answered, over a kept
// connection, until the deadline. The deadline is checked only between requests, so one already
// under way still finishes and is counted, and the run can last longer than asked.
void client(int port, const Account& account, int number, Clock::time_point until, Figures& figures) {
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_connection_timeout(30, 0);
    // Well above the 5 s budget, so an answer that is merely late is measured as a long wait
    // instead of being cut off as an error.
    http.set_read_timeout(30, 0);
    const httplib::Headers headers = {{"Authorization", "Bearer " + account.token}};
    double longest = 0;
    std::string longestWhat;
    long answers = 0;
    std::vector<float> waits, signIns, pages;
    waits.reserve(4096);
    // Starting at the client's own number spreads the clients over the pages and the sign-ins.
    // Client 49 signs in at its 51st request, when n reaches 99, while client 99 does so at its
    // first.
    for (long n = number; Clock::now() < until; ++n) {
        const auto asked = Clock::now();
        const bool signingIn = n % 100 == 99; // now and then a fresh sign-in: a token and an activity entry
        // The remainder plus one stays within 1 to 22: n = 99 gives owner.12 and n = 199 gives
        // owner.2.
        const std::string email = "owner." + std::to_string(1 + n % 22) + "@applicants.orlavi.test";
        const std::string what =
            signingIn ? "sign-in of " + email : account.pages[size_t(n) % account.pages.size()];
        const httplib::Result answer =
            signingIn
                ? http.Post(
                      "/api/v1/auth/login",
                      Json{{"email", email}, {"password", "people-2025"}, {"device_name", "LOAD"}}.dump(),
                      "application/json")
                : http.Get(("/api/v1" + what).c_str(), headers);
        const double waited = std::chrono::duration<double>(Clock::now() - asked).count();
        waits.push_back(float(waited * 1000.0));
        (signingIn ? signIns : pages).push_back(float(waited * 1000.0));
        if (waited > longest) {
            longest = waited;
            longestWhat = what;
        }
        ++figures.requests;
        if (!answer)
            figures.failed(what + ": " + httplib::to_string(answer.error()));
        else if (answer->status != 200)
            figures.failed(what + ": status " + std::to_string(answer->status));
        else
            ++answers;
    }
    figures.finished(longest, longestWhat, answers, waits, signIns, pages);
}

// Drives one run and prints its figures and verdicts. The accounts are shared out in turn, so with
// nine accounts clients 0, 9 and 18 use the same token. The threads hold references to accounts
// and figures, which is why they are all joined before anything here goes away.
bool run(const Service& service, const std::vector<Account>& accounts, int clients, int seconds) {
    const double rssStart = rssMiB(service.pid);
    const double logStart = logMiB(service);
    Figures figures;
    const auto started = Clock::now();
    const auto until = started + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(client, service.port, std::cref(accounts[size_t(i) % accounts.size()]), i, until,
                             std::ref(figures));
    // Memory once every client is at work, to tell settling from growing.
    std::this_thread::sleep_until(started + std::chrono::seconds(seconds) / 4);
    // The moment is a quarter of the run, counted in whole seconds: 15 s into a run of 60, 5 s
    // into one of 20. This reading, not the one at the start, is the base for the memory budget.
    const double rssSettled = rssMiB(service.pid);
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    const double rssEnd = rssMiB(service.pid);
    const double logEnd = logMiB(service);

    // Failed requests count too: a quick refusal must not pull the figure down unseen,
    // and the errors have their own budget.
    auto percentile = [](std::vector<float>& w, double share) {
        if (w.empty())
            return 0.0;
        // The index is rounded down: of 250 waits, a share of 0.99 gives 247.5 and so the 248th
        // smallest. The min keeps the index inside the vector even for a share of 1.
        const size_t at = std::min(w.size() - 1, size_t(share * double(w.size())));
        // Puts just this one element in its sorted place, which is cheaper than a full sort. It
        // reorders the caller's vector, which does no harm as the order of the waits is not used.
        std::nth_element(w.begin(), w.begin() + long(at), w.end());
        return double(w[at]);
    };
    const double signInP50 = percentile(figures.signInsMs, 0.50);
    const double pagesP99 = percentile(figures.pagesMs, 0.99);
    const double p50 = percentile(figures.waitsMs, 0.50);
    const double p99 = percentile(figures.waitsMs, 0.99);

    const std::string who = std::to_string(clients) + " clients";
    std::printf("%s: requests %ld in %.1f s (%.0f a second)\n", who.c_str(), figures.requests.load(), elapsed,
                double(figures.requests.load()) / elapsed);
    std::printf("%s: errors %ld%s%s\n", who.c_str(), figures.errors.load(),
                figures.firstError.empty() ? "" : ", first: ", figures.firstError.c_str());
    std::printf("%s: longest wait for an answer %.2f s (%s)\n", who.c_str(), figures.longestWait,
                figures.longestWhat.c_str());
    std::printf("%s: fewest answers to one client %ld\n", who.c_str(), figures.fewestAnswers);
    std::printf(
        "%s: wait for an answer: median %.1f ms, 99th percentile %.1f ms; pages alone: 99th percentile %.1f "
        "ms; a sign-in's median %.1f ms (%zu sign-ins)\n",
        who.c_str(), p50, p99, pagesP99, signInP50, figures.signInsMs.size());
    std::printf("%s: service memory %.1f MiB at start, %.1f MiB with every client at work, %.1f MiB at end\n",
                who.c_str(), rssStart, rssSettled, rssEnd);
    std::printf("%s: database log %.2f MiB at start, %.2f MiB at end\n", who.c_str(), logStart, logEnd);

    const bool noErrors = figures.errors == 0;
    // A client whose requests all failed has 0 answers and misses this budget, even if each
    // refusal came quickly.
    const bool noLongWait = figures.longestWait <= kLongestWaitSeconds && figures.fewestAnswers > 0;
    const bool memoryFlat = rssEnd - rssSettled <= kMemoryGrowthMiB;
    const bool logSmall = logEnd <= kLogLimitMiB;
    // True without a test for other client counts, so the larger run is not held to the everyday
    // limit; its verdict line is left out below as well.
    const bool quick = clients != kEverydayClients || p99 < kP99Ms;
    auto verdict = [](bool met) { return met ? "met" : "missed"; };
    std::printf("budget %s: no errors: %s\n", who.c_str(), verdict(noErrors));
    std::printf("budget %s: every client answered, none waiting over %.0f s: %s\n", who.c_str(),
                kLongestWaitSeconds, verdict(noLongWait));
    std::printf("budget %s: memory flat under load (at most %.0f MiB more at the end than with every client "
                "at work): %s\n",
                who.c_str(), kMemoryGrowthMiB, verdict(memoryFlat));
    std::printf("budget %s: database log under %.0f MiB: %s\n", who.c_str(), kLogLimitMiB, verdict(logSmall));
    if (clients == kEverydayClients)
        std::printf("budget %s for %.0f s: 99th percentile wait under %.0f ms: %.1f ms: %s\n", who.c_str(),
                    elapsed, kP99Ms, p99, verdict(quick));
    std::fflush(stdout);
    return noErrors && noLongWait && memoryFlat && logSmall && quick;
}

// Takes a copy, as nth_element reorders what it works on and the callers use the same waits
// several times. No waits give 0.
double percentileOf(std::vector<double> waits, double share) {
    if (waits.empty())
        return 0.0;
    const size_t at = std::min(waits.size() - 1, size_t(share * double(waits.size())));
    std::nth_element(waits.begin(), waits.begin() + long(at), waits.end());
    return waits[at];
}

// Gives 0 for no waits, which would pass as a very quick answer; the callers therefore also
// require that the vector is not empty.
double longestOf(const std::vector<double>& waits) {
    return waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end());
}

// Another user's record, asked for every `pause` until `until`; the waits in
// milliseconds, and the requests that got no answer or not a 200.
struct Probe {
    std::vector<double> waitsMs;
    long failures = 0;
    std::string firstFailure;
};

// Runs on the caller's thread and returns after the deadline. The pause follows the answer, so a
// pause of 100 ms means at most ten requests a second, and fewer when answers are slow. A failed
// request adds its wait as well as a failure.
void probe(int port, const std::string& token, bool freshConnections, std::chrono::milliseconds pause,
           Clock::time_point until, Probe& out) {
    auto kept = std::make_unique<httplib::Client>("127.0.0.1", port);
    kept->set_keep_alive(true);
    const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    while (Clock::now() < until) {
        std::unique_ptr<httplib::Client> fresh;
        httplib::Client* http = kept.get();
        // A new client has no connection yet and makes it inside Get, so the measured wait
        // includes connecting. That is the point when the question is whether the service still
        // has room for a newcomer.
        if (freshConnections) {
            fresh = std::make_unique<httplib::Client>("127.0.0.1", port);
            http = fresh.get();
        }
        http->set_connection_timeout(10, 0);
        http->set_read_timeout(10, 0);
        const auto asked = Clock::now();
        const httplib::Result answer = http->Get("/api/v1/me", headers);
        out.waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        if (!answer || answer->status != 200) {
            ++out.failures;
            if (out.firstFailure.empty())
                out.firstFailure =
                    answer ? "status " + std::to_string(answer->status) : httplib::to_string(answer.error());
        }
        std::this_thread::sleep_for(pause);
    }
}

// `clients` clients load the school dashboard as fast as they are answered while
// another user asks for their record ten times a second.
bool heavyPageRun(const Service& service, const std::string& staffToken, const std::string& otherToken,
                  int clients, int seconds) {
    const std::string page = "/api/v1/schools/greenfield-academy/dashboard";
    const auto started = Clock::now();
    const auto until = started + std::chrono::seconds(seconds);
    // Guards pageWaits and firstError; errors is atomic and needs no lock.
    std::mutex mutex;
    std::vector<double> pageWaits;
    std::atomic<long> errors{0};
    std::string firstError;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            httplib::Client http("127.0.0.1", service.port);
            http.set_keep_alive(true);
            http.set_connection_timeout(30, 0);
            http.set_read_timeout(30, 0);
            const httplib::Headers headers = {{"Authorization", "Bearer " + staffToken}};
            std::vector<double> waits;
            while (Clock::now() < until) {
                const auto asked = Clock::now();
                const httplib::Result answer = http.Get(page.c_str(), headers);
                waits.push_back(std::chrono::duration<double>(Clock::now() - asked).count());
                if (!answer || answer->status != 200) {
                    ++errors;
                    std::lock_guard lock(mutex);
                    if (firstError.empty())
                        firstError = answer ? "status " + std::to_string(answer->status)
                                            : httplib::to_string(answer.error());
                }
            }
            // Each thread merges its own waits once, after its last request, so the loop above
            // takes the lock only on an error.
            std::lock_guard lock(mutex);
            pageWaits.insert(pageWaits.end(), waits.begin(), waits.end());
        });
    // Once every client is at it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Filled by this thread alone, so it needs no lock. The probing ends at the same deadline as
    // the page clients, which keeps the load on for as long as it asks.
    Probe other;
    probe(service.port, otherToken, false, std::chrono::milliseconds(100), until, other);
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    const std::string who = std::to_string(clients) + " clients on the school dashboard";
    std::printf("%s: %zu answers in %.1f s (%.0f a second), errors %ld%s%s\n", who.c_str(), pageWaits.size(),
                elapsed, double(pageWaits.size()) / elapsed, errors.load(),
                firstError.empty() ? "" : ", first: ", firstError.c_str());
    const double pageLongest = longestOf(pageWaits);
    std::printf("%s: the dashboard's wait: median %.3f s, 99th percentile %.3f s, longest %.3f s\n",
                who.c_str(), percentileOf(pageWaits, 0.5), percentileOf(pageWaits, 0.99), pageLongest);
    const double otherLongest = longestOf(other.waitsMs);
    std::printf(
        "%s: another user's record (%zu asked, %ld not answered%s%s): median %.1f ms, 99th percentile "
        "%.1f ms, longest %.1f ms\n",
        who.c_str(), other.waitsMs.size(), other.failures,
        other.firstFailure.empty() ? "" : ", first: ", other.firstFailure.c_str(),
        percentileOf(other.waitsMs, 0.5), percentileOf(other.waitsMs, 0.99), otherLongest);
    // A single failed request misses this budget, and so does a probe that never got to ask, whose
    // longest wait would read 0.
    const bool lightQuick =
        other.failures == 0 && !other.waitsMs.empty() && otherLongest <= kLightWhileHeavyMs;
    const bool heavyServed = errors == 0 && !pageWaits.empty() && pageLongest <= kHeavyWaitSeconds;
    auto verdict = [](bool met) { return met ? "met" : "missed"; };
    std::printf("budget %s: another user's record within %.0f ms: %.1f ms: %s\n", who.c_str(),
                kLightWhileHeavyMs, otherLongest, verdict(lightQuick));
    std::printf("budget %s: every dashboard within %.0f s: %.2f s: %s\n", who.c_str(), kHeavyWaitSeconds,
                pageLongest, verdict(heavyServed));
    std::fflush(stdout);
    return lightQuick && heavyServed;
}

// Connections that send the start of a request and then one byte a second,
// never finishing; each one the service closes is opened again at once.
class SlowConnections {
public:
    // A descriptor of -1 marks a slot without a socket. Nothing is opened until run().
    SlowConnections(int port, int count)
        : port_(port)
        , fds_(size_t(count), -1) {}
    ~SlowConnections() {
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }

    // Holds all the connections from one thread with non-blocking sockets. Each pass waits for
    // events, sends request starts that are still due, reopens closed slots and, once a second,
    // adds a byte to each connection.
    void run(Clock::time_point until) {
        for (size_t i = 0; i < fds_.size(); ++i)
            open(i);
        auto nextByte = Clock::now() + std::chrono::seconds(1);
        // Entry i belongs to slot i. The entries are refilled on each pass because open() changes
        // descriptors; poll() skips negative ones and reports no events for them. Its limit of 100
        // ms keeps the deadline and the next byte from being noticed much too late.
        std::vector<pollfd> polled(fds_.size());
        while (Clock::now() < until) {
            for (size_t i = 0; i < fds_.size(); ++i)
                polled[i] = {fds_[i], POLLIN, 0};
            ::poll(polled.data(), polled.size(), 100);
            flushPending();
            for (size_t i = 0; i < fds_.size(); ++i)
                if (fds_[i] < 0 || (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    if (fds_[i] >= 0) {
                        char buffer[512];
                        if (::recv(fds_[i], buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                            ++answered_; // the service answered a request that never ended
                        // Counted only for a slot that had a socket. A slot whose opening failed
                        // comes here too and is tried again, but was already counted in
                        // failedToOpen_.
                        ++closed_;
                    }
                    open(i);
                }
            if (Clock::now() >= nextByte) {
                for (int fd : fds_)
                    if (fd >= 0)
                        ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // Moves on from the planned time, not from now, so late passes do not add up and
                // the rate stays at one byte a second.
                nextByte += std::chrono::seconds(1);
            }
        }
    }

    // These counters are plain numbers written by the thread in run(), so read them only after
    // that thread is joined.
    long closedByService() const { return closed_; }
    long failedToOpen() const { return failedToOpen_; }

private:
    // Replaces the socket in slot i, closing the old one first. A non-blocking connect normally
    // reports EINPROGRESS, which is not a failure; any other error leaves the slot at -1 for the
    // next pass.
    void open(size_t i) {
        if (fds_[i] >= 0)
            ::close(fds_[i]);
        fds_[i] = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fds_[i] < 0 || (::connect(fds_[i], reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                            errno != EINPROGRESS)) {
            ++failedToOpen_;
            if (fds_[i] >= 0)
                ::close(fds_[i]);
            fds_[i] = -1;
            return;
        }
        // Sent once connected; a connection still being made takes it when it is.
        pending_.push_back(i);
        flushPending();
    }
    void flushPending() {
        // Ends inside a header value, with no line break after it. The bytes sent later only
        // lengthen that value, so the header section never finishes. The send leaves out the
        // terminating zero of the string.
        static const char start[] = "GET /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        std::vector<size_t> still;
        for (size_t i : pending_)
            if (fds_[i] >= 0 && ::send(fds_[i], start, sizeof start - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno == EAGAIN)
                still.push_back(i);
        // Keeps just the slots whose send reported EAGAIN, to be tried again. Slots sent to,
        // closed or failing otherwise drop out; a broken connection shows up in poll().
        pending_.swap(still);
    }

    int port_;
    std::vector<int> fds_;
    std::vector<size_t> pending_;
    long closed_ = 0, answered_ = 0, failedToOpen_ = 0;
};

// Uses three threads: one holds the slow connections, one samples the service's thread count, and
// this one probes with fresh connections. slow is declared before its thread and outlives it, as
// the thread is joined here.
bool slowConnectionsRun(const Service& service, const std::string& otherToken, int connections, int seconds) {
    const auto started = Clock::now();
    const auto until = started + std::chrono::seconds(seconds);
    SlowConnections slow(service.port, connections);
    std::thread dripper([&] { slow.run(until); });
    // Gives the connections time to open, so the probe meets a service that is already occupied.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Written by the watcher alone and read after its join, so it needs no atomic; done does,
    // since it is set while the watcher still runs.
    int mostThreads = 0;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            mostThreads = std::max(mostThreads, threadsOf(service.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    Probe other;
    probe(service.port, otherToken, true, std::chrono::milliseconds(250), until, other);
    dripper.join();
    done = true;
    watcher.join();

    const std::string who = std::to_string(connections) + " slow connections";
    const double longest = longestOf(other.waitsMs);
    std::printf(
        "%s: closed by the service %ld times, %ld could not connect; the service's threads at most %d\n",
        who.c_str(), slow.closedByService(), slow.failedToOpen(), mostThreads);
    std::printf(
        "%s: another user's record on a fresh connection (%zu asked, %ld not answered%s%s): median %.1f "
        "ms, 99th percentile %.1f ms, longest %.1f ms\n",
        who.c_str(), other.waitsMs.size(), other.failures,
        other.firstFailure.empty() ? "" : ", first: ", other.firstFailure.c_str(),
        percentileOf(other.waitsMs, 0.5), percentileOf(other.waitsMs, 0.99), longest);
    // The waits are in milliseconds and the limit in seconds, hence the factor of 1000.
    const bool served =
        other.failures == 0 && !other.waitsMs.empty() && longest <= kAnsweredBesideSlowSeconds * 1000;
    std::printf("budget %s: another user's record within %.0f s: %.2f s: %s\n", who.c_str(),
                kAnsweredBesideSlowSeconds, longest / 1000.0, served ? "met" : "missed");
    std::fflush(stdout);
    return served;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: demo_load <orlavi-demo> [seconds of the 50-client run] [of the 500-client run] [of the "
            "dashboard run] [of the slow-connections run]\n");
        return 2;
    }
    // A missing argument takes the fallback, 0 or text that is not a number leaves the run out,
    // and 1 is raised to 2. The slow-connections run spends its first second before probing, so a
    // single second would leave nothing to measure.
    auto secondsOf = [&](int index, int fallback) {
        const int given = argc > index ? std::atoi(argv[index]) : fallback;
        return given <= 0 ? 0 : std::max(2, given);
    };
    const int everydaySeconds = secondsOf(2, 60);
    const int peakSeconds = secondsOf(3, 20);
    const int heavySeconds = secondsOf(4, 15);
    const int slowSeconds = secondsOf(5, 15);
    // Writing to a connection the service has closed would otherwise end this program. Set before
    // start(), because an ignored signal stays ignored in the spawned program.
    std::signal(SIGPIPE, SIG_IGN);

    // A writable array, since mkdtemp replaces the X's in place; folder points into it.
    char folderTemplate[] = "/tmp/orlavi-demo-load-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    Service service;
    if (!folder || !start(argv[1], folder, service)) {
        std::fprintf(stderr, "demo_load: the demo service did not start\n");
        stop(service);
        return 1;
    }

    httplib::Client setup("127.0.0.1", service.port);
    setup.set_read_timeout(60, 0);
    const std::vector<std::string> learner = {"/home", "/me", "/schools/greenfield-academy/live",
                                              "/sessions"};
    const std::vector<std::string> parent = {"/home", "/children", "/me", "/sessions"};
    const std::vector<std::string> other = {"/home", "/me", "/sessions"};
    // The order matters: the runs below take accounts[0] as Ada and accounts[5] as Funmi. A failed
    // sign-in ends the program rather than skipping the entry, so the positions hold.
    std::vector<Account> accounts;
    for (const auto& [email, password, pages] :
         std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
             {"ada@orlavi.test", "learner-2025", learner},
             {"kemi@orlavi.test", "kemi-learns-2025", {"/home", "/me", "/schools/riverside-college/live"}},
             {"ngozi@orlavi.test", "parent-2025", parent},
             {"daniel@orlavi.test", "teacher-2025", other},
             {"halima@orlavi.test", "teacher-2025", other},
             {"funmi@orlavi.test", "school-admin-2025", other},
             {"chidi@orlavi.test", "two-schools-2025", other},
             {"grace@orlavi.test", "educator-2025", other},
             {"zainab@orlavi.test", "support-2025", other},
         }) {
        Account account{signIn(setup, email, password), pages};
        if (account.token.empty()) {
            std::fprintf(stderr, "demo_load: %s could not sign in\n", email.c_str());
            stop(service);
            return 1;
        }
        accounts.push_back(std::move(account));
    }

    // In the lines below the run stands before "&& met", so a later run still takes place after an
    // earlier one has missed its budget.
    bool met = true;
    if (everydaySeconds > 0)
        met = run(service, accounts, kEverydayClients, everydaySeconds) && met;
    if (peakSeconds > 0)
        met = run(service, accounts, 500, peakSeconds) && met;
    // Ada asks for her record while Funmi's dashboard is loaded by everyone else.
    if (heavySeconds > 0)
        met = heavyPageRun(service, accounts[5].token, accounts[0].token, kHeavyClients, heavySeconds) && met;
    if (slowSeconds > 0)
        met = slowConnectionsRun(service, accounts[0].token, kSlowConnections, slowSeconds) && met;
    stop(service);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // 1 stands for a missed budget as well as for a failed start or sign-in; 2 is kept for wrong
    // usage.
    return met ? 0 : 1;
}
