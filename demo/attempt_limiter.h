#pragma once
// Counts wrong passwords, PINs and codes per account or sign-in, and holds further
// tries back for a while once there were too many, so a PIN cannot be guessed by
// trying them all.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace demo {

class AttemptLimiter {
public:
    AttemptLimiter(int maxFailures, int64_t lockSeconds)
        : maxFailures_(maxFailures)
        , lockSeconds_(lockSeconds) {}

    bool locked(const std::string& key, int64_t now);
    void failed(const std::string& key, int64_t now);
    void succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        int64_t lockedUntil = 0;
    };
    const int maxFailures_;
    const int64_t lockSeconds_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

} // namespace demo
