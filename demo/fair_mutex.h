#pragma once
// A lock handed on in the order it was asked for, light work first. Every
// request takes the one database lock; with hundreds of clients at once a plain
// mutex lets the threads that happen to be running take it again and again
// while others wait for seconds, where this one serves each in turn. Requests
// for the heavy pages (dashboards, the console's lists) wait in a line of their
// own, so that a crowd on one of them does not hold up someone signing in or
// opening their record: the light line goes first, and after a few light turns
// the heavy line gets one, so it is never left waiting.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace demo {

class FairMutex {
public:
    // While one lives, the locks its thread takes are heavy work's.
    class HeavyWork {
    public:
        HeavyWork() { heavy() = true; }
        ~HeavyWork() { heavy() = false; }
        HeavyWork(const HeavyWork&) = delete;
        HeavyWork& operator=(const HeavyWork&) = delete;
    };

    void lock() {
        std::unique_lock guard(mutex_);
        if (!held_ && light_.empty() && heavy_.empty()) {
            held_ = true;
            return;
        }
        Waiter me;
        (heavy() ? heavy_ : light_).push_back(&me);
        me.turn.wait(guard, [&] { return me.granted; });
    }

    void unlock() {
        std::lock_guard guard(mutex_);
        const bool heavysTurn = !heavy_.empty() && (light_.empty() || lightTurns_ >= kLightTurnsPerHeavy);
        if (light_.empty() && heavy_.empty()) {
            held_ = false;
            return;
        }
        std::deque<Waiter*>& line = heavysTurn ? heavy_ : light_;
        lightTurns_ = heavysTurn ? 0 : lightTurns_ + 1;
        Waiter* next = line.front();
        line.pop_front();
        next->granted = true; // held_ stays set: the lock passes straight to the next in line
        next->turn.notify_one();
    }

    // Threads waiting now, for tests.
    std::size_t waiting() {
        std::lock_guard guard(mutex_);
        return light_.size() + heavy_.size();
    }

private:
    static constexpr int kLightTurnsPerHeavy = 8;
    static bool& heavy() {
        thread_local bool flag = false;
        return flag;
    }

    struct Waiter {
        std::condition_variable turn;
        bool granted = false;
    };
    std::mutex mutex_;
    bool held_ = false;
    int lightTurns_ = 0;
    std::deque<Waiter*> light_, heavy_;
};

using DatabaseLock = std::unique_lock<FairMutex>;

} // namespace demo
