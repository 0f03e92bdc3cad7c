/*
 * Runs queued jobs on threads that start on demand and retire when idle. enqueue adds a job and,
 * when too few workers are idle, starts a thread in work; a retiring worker lists its own id, and
 * a later enqueue joins it. One mutex guards the queue, counters and thread lists, but is released
 * while jobs run.
 */
#include "worker_pool.h"

namespace demo {

WorkerPool::WorkerPool(Limits limits)
    : limits_(limits) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

std::vector<std::thread> WorkerPool::takeFinished() {
    std::vector<std::thread> finished;
    for (const std::thread::id& id : finished_) {
        auto found = threads_.find(id);
        finished.push_back(std::move(found->second));
        threads_.erase(found);
    }
    finished_.clear();
    return finished;
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        finished = takeFinished();
        jobs_.push_back(std::move(job));
        // With 1 idle worker and 2 jobs queued, 1 < 2 starts another worker, unless the limit is
        // reached.
        if (idle_ >= jobs_.size() || workers_ >= limits_.most) {
            jobsReady_.notify_one();
        } else {
            ++workers_;
            ++idle_; // waiting for a job until it takes one
            std::thread worker([this] { work(); });
            // The new worker blocks on the mutex until this entry exists, so takeFinished can find
            // its id.
            threads_.emplace(worker.get_id(), std::move(worker));
        }
    }
    for (std::thread& thread : finished)
        thread.join();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool woken =
            jobsReady_.wait_for(lock, limits_.idle, [this] { return stopping_ || !jobs_.empty(); });
        // With 8 kept, a ninth worker that times out leaves; the next one sees 8 and stays.
        if (stopping_ || (!woken && workers_ > limits_.kept))
            break;
        if (jobs_.empty())
            continue;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        --idle_;
        lock.unlock();
        job();
        job = nullptr; // whatever it holds goes before the worker counts as idle
        lock.lock();
        ++idle_;
    }
    --idle_;
    --workers_;
    finished_.push_back(std::this_thread::get_id());
}

void WorkerPool::shutdown() {
    std::map<std::thread::id, std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        // Moved out so the joins run without the lock, which exiting workers need; a second call
        // finds nothing to join.
        threads.swap(threads_);
        finished_.clear();
        jobsReady_.notify_all();
    }
    for (auto& [id, thread] : threads)
        thread.join();
}

std::size_t WorkerPool::workers() const {
    std::lock_guard lock(mutex_);
    return workers_;
}

} // namespace demo
