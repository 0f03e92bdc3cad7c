/*
 * Keeps failed sign-ins in two books, one by address and one by account, and answers with the
 * longer of the two waits. A caller asks delayFor before checking a password and reports the
 * outcome through failed or succeeded, passing the time in itself. startWaiting and stopWaiting
 * separately bound how many attempts wait at once, and each granted start needs one stop. One
 * mutex guards all of this; delayOf and count rely on their callers to hold it.
 */
#include "sign_in_throttle.h"

#include <algorithm>

namespace demo {

SignInThrottle::SignInThrottle()
    : SignInThrottle(Policy{}) {}

SignInThrottle::SignInThrottle(Policy policy)
    : policy_(policy) {}

SignInThrottle::Delay SignInThrottle::delayOf(const Book& book, const std::string& key,
                                              Clock::time_point now) const {
    auto found = book.find(key);
    if (found == book.end() || now - found->second.last > policy_.forgetAfter)
        return Delay(0);
    const int beyond = found->second.count - policy_.freeFailures;
    if (beyond <= 0)
        return Delay(0);
    // With the default policy the 4th failure gives 100 ms, the 5th 200 and the 9th 3200; the 10th
    // doubles to 6400 and is cut to 4000. Stopping at the limit also keeps a huge count from
    // overflowing the delay.
    Delay delay = policy_.firstDelay;
    for (int i = 1; i < beyond && delay < policy_.longestDelay; ++i)
        delay *= 2;
    return std::min(delay, policy_.longestDelay);
}

SignInThrottle::Delay SignInThrottle::delayFor(const std::string& address, const std::string& account,
                                               Clock::time_point now) {
    std::lock_guard lock(mutex_);
    return std::max(delayOf(byAddress_, address, now), delayOf(byAccount_, account, now));
}

void SignInThrottle::count(Book& book, const std::string& key, Clock::time_point now) {
    auto found = book.find(key);
    if (found == book.end()) {
        // Stale entries are swept out only when a new key meets a full book.
        if (book.size() >= policy_.maxTracked)
            std::erase_if(book,
                          [&](const auto& entry) { return now - entry.second.last > policy_.forgetAfter; });
        if (book.size() >= policy_.maxTracked)
            return; // full of recent guessing: the ones already counted keep their waits
        found = book.emplace(key, Failures{}).first;
    }
    Failures& failures = found->second;
    if (now - failures.last > policy_.forgetAfter)
        failures.count = 0;
    ++failures.count;
    failures.last = now;
}

void SignInThrottle::failed(const std::string& address, const std::string& account, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    count(byAddress_, address, now);
    count(byAccount_, account, now);
}

void SignInThrottle::succeeded(const std::string& account) {
    std::lock_guard lock(mutex_);
    byAccount_.erase(account);
}

bool SignInThrottle::startWaiting(const std::string& address) {
    std::lock_guard lock(mutex_);
    std::size_t& mine = waiting_[address];
    if (mine >= policy_.maxWaitingPerAddress || waitingTotal_ >= policy_.maxWaiting) {
        // The lookup above inserted a zero for a new address; a refusal must not leave it behind.
        if (mine == 0)
            waiting_.erase(address);
        return false;
    }
    ++mine;
    ++waitingTotal_;
    return true;
}

void SignInThrottle::stopWaiting(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto found = waiting_.find(address);
    // An address with no place held changes nothing, so the total cannot drop below zero.
    if (found == waiting_.end())
        return;
    --waitingTotal_;
    if (--found->second == 0)
        waiting_.erase(found);
}

} // namespace demo
