#pragma once
// Slows password guessing down without locking anyone out. Each wrong password
// makes the next attempts from the same address, and on the same account, wait a
// little longer before they are checked; the wait stops growing at a few seconds,
// so the owner, who types the right password, is always let in. Failures are
// forgotten a while after the last one, and a right password clears its
// account's count (not its address's: a guesser cannot wipe their slate by
// signing in to an account of their own).

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace demo {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Delay = std::chrono::milliseconds;

    struct Policy {
        int freeFailures = 3;     // wrong passwords that cost nothing
        Delay firstDelay{100};    // after them, doubling with each further one
        Delay longestDelay{4000}; // and never longer than this
        std::chrono::minutes forgetAfter{15};
        std::size_t maxWaitingPerAddress = 1; // attempts waiting at once from one address
        std::size_t maxWaiting = 64;          // attempts waiting at once in all
        std::size_t maxTracked = 100000;      // addresses and accounts remembered
    };

    SignInThrottle();
    explicit SignInThrottle(Policy policy);

    // How long an attempt from `address` on `account` waits before its password is
    // checked.
    Delay delayFor(const std::string& address, const std::string& account, Clock::time_point now);
    void failed(const std::string& address, const std::string& account, Clock::time_point now);
    void succeeded(const std::string& account);

    // Holds a place among the attempts that wait; false when the address (or the
    // service) already has as many waiting as it may.
    bool startWaiting(const std::string& address);
    void stopWaiting(const std::string& address);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    using Book = std::map<std::string, Failures>;

    Delay delayOf(const Book& book, const std::string& key, Clock::time_point now) const;
    void count(Book& book, const std::string& key, Clock::time_point now);

    const Policy policy_;
    std::mutex mutex_;
    Book byAddress_;
    Book byAccount_;
    std::map<std::string, std::size_t> waiting_;
    std::size_t waitingTotal_ = 0;
};

} // namespace demo
