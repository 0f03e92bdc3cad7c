#pragma once
// The service's workers. The HTTP server hands each connection to one worker for
// as long as the connection lasts, so a fixed handful of workers is taken by the
// first few slow or kept-alive clients while everybody else waits. This pool
// starts another worker whenever every worker is busy, up to a high limit, and
// lets the extra ones go again once they have been idle for a while.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace demo {

class WorkerPool : public httplib::TaskQueue {
public:
    struct Limits {
        std::size_t kept = 8;    // workers that stay however quiet it is
        std::size_t most = 1024; // beyond this, connections wait their turn
        std::chrono::seconds idle{30};
    };

    explicit WorkerPool(Limits limits);
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // Workers now, for tests and measurements.
    std::size_t workers() const;

private:
    void work();
    // Threads of workers that have stopped, to be joined away from the lock.
    std::vector<std::thread> takeFinished();

    const Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable jobsReady_;
    std::deque<std::function<void()>> jobs_;
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace demo
