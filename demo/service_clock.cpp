/*
 * Reads the shifted clock and converts between time points and the fixed-width texts that the
 * database stores and compares.
 */
#include "service_clock.h"

#include <cstdio>

namespace demo {

using namespace std::chrono;

TimePoint ServiceClock::now() const {
    // Fractions are dropped, so times have whole seconds, as the texts do.
    return floor<seconds>(SystemClock::now()) + seconds(shift_.load());
}

std::string isoTime(TimePoint t) {
    // Rounding down, not towards zero, keeps the time of day positive even before 1970.
    const auto day = floor<days>(t);
    const year_month_day date(day);
    const hh_mm_ss clock(t - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", int(date.year()) % 10000,
                  unsigned(date.month()), unsigned(date.day()), unsigned(clock.hours().count()) % 24,
                  unsigned(clock.minutes().count()) % 60, unsigned(clock.seconds().count()) % 60);
    return text;
}

std::string isoDate(TimePoint t) {
    return isoTime(t).substr(0, 10);
}

std::optional<TimePoint> parseIsoTime(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string owned(text);
    if (std::sscanf(owned.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 ||
        tail != 'Z')
        return std::nullopt;
    const year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    // Refuses dates such as 02-30. Second 60 is accepted and carries over: 10:05:60 becomes
    // 10:06:00.
    if (!date.ok() || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

} // namespace demo
