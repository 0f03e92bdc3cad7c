/*
 * Keeps a failure count and lock end per key, all under one mutex; success forgets the key.
 */
#include "attempt_limiter.h"

namespace demo {

bool AttemptLimiter::locked(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    return found != entries_.end() && found->second.lockedUntil > now;
}

void AttemptLimiter::failed(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[key];
    if (entry.lockedUntil != 0 && entry.lockedUntil <= now)
        entry = Entry{}; // the last lock is over: count afresh
    // With a limit of 5 and 60 seconds, a fifth failure at 100 locks until 160; at 160 the key is
    // free.
    if (++entry.failures >= maxFailures_)
        entry.lockedUntil = now + lockSeconds_;
}

void AttemptLimiter::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

} // namespace demo
