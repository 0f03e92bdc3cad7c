#pragma once
// The service's clock: the system clock plus a shift that tests may move, so that
// token expiry and "due soon" can be tried without waiting. Times travel as
// ISO 8601 texts in universal time ("2025-03-04T10:05:00Z"); the same texts are
// stored in the database, where they also sort correctly as plain text.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

using SystemClock = std::chrono::system_clock;
using TimePoint = std::chrono::sys_seconds;

class ServiceClock {
public:
    TimePoint now() const;
    int64_t unixNow() const { return now().time_since_epoch().count(); }
    // Moves the clock by `seconds` (negative moves it back); returns the total shift.
    int64_t shift(int64_t seconds) { return shift_ += seconds; }
    int64_t shifted() const { return shift_.load(); }

private:
    std::atomic<int64_t> shift_{0};
};

std::string isoTime(TimePoint t);                             // 2025-03-04T10:05:00Z
std::string isoDate(TimePoint t);                             // 2025-03-04 (the universal-time date)
std::optional<TimePoint> parseIsoTime(std::string_view text); // reads what isoTime writes

} // namespace demo
