#pragma once
// A lock handed on in the order it was asked for. Every request takes the one
// database lock; with hundreds of clients at once a plain mutex lets the threads
// that happen to be running take it again and again while others wait for
// seconds, where this one serves each in turn.

#include <condition_variable>
#include <deque>
#include <mutex>

namespace demo {

class FairMutex {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        if (!held_ && waiting_.empty()) {
            held_ = true;
            return;
        }
        Waiter me;
        waiting_.push_back(&me);
        me.turn.wait(guard, [&] { return me.granted; });
    }

    void unlock() {
        std::lock_guard guard(mutex_);
        if (waiting_.empty()) {
            held_ = false;
            return;
        }
        Waiter* next = waiting_.front();
        waiting_.pop_front();
        next->granted = true; // held_ stays set: the lock passes straight to the next in line
        next->turn.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable turn;
        bool granted = false;
    };
    std::mutex mutex_;
    bool held_ = false;
    std::deque<Waiter*> waiting_;
};

using DatabaseLock = std::unique_lock<FairMutex>;

} // namespace demo
