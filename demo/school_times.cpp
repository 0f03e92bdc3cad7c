/*
 * Converts between stored universal time and Lagos calendar days, and searches day by day for
 * period starts, deadlines and weekly lessons. Two small helpers do the conversions, and the
 * forward and backward searches build on them. The public functions pass those searches either the
 * period table of a class's hours or a single time of day. Nothing is kept between calls but the
 * constant period tables.
 */
#include "school_times.h"

#include <algorithm>

namespace demo {

using namespace std::chrono;

namespace {
// The offset goes on before the cut to whole days: 23:30 universal time on Sunday is already 00:30
// on Monday in Lagos.
sys_days lagosDay(TimePoint t) {
    return floor<days>(t + SchoolTimes::kLagosOffset);
}

TimePoint atLagosTime(sys_days day, minutes sinceMidnight) {
    return TimePoint(day) + duration_cast<seconds>(sinceMidnight) - SchoolTimes::kLagosOffset;
}

// The first of `times` (after midnight, Lagos) on a school day at or after `from`.
TimePoint nextOf(TimePoint from, const std::vector<minutes>& times) {
    // Ends only when a time matches, so `times` must not be empty, and it must ascend for the
    // first hit to be the earliest.
    for (sys_days day = lagosDay(from);; day += days(1)) {
        if (!SchoolTimes::isSchoolDay(atLagosTime(day, 12h)))
            continue;
        for (minutes time : times)
            if (atLagosTime(day, time) >= from)
                return atLagosTime(day, time);
    }
}

// The last of `times` on a school day at or before `from`.
TimePoint previousOf(TimePoint from, const std::vector<minutes>& times) {
    for (sys_days day = lagosDay(from);; day -= days(1)) {
        if (!SchoolTimes::isSchoolDay(atLagosTime(day, 12h)))
            continue;
        for (auto time = times.rbegin(); time != times.rend(); ++time)
            if (atLagosTime(day, *time) <= from)
                return atLagosTime(day, *time);
    }
}

} // namespace

ClassHours hoursOfClass(const std::string& classYear) {
    return classYear.find("Evening") != std::string::npos ? ClassHours::Evening : ClassHours::Day;
}

const std::vector<minutes>& SchoolTimes::periodStarts(ClassHours hours) {
    // Day: five periods and a break from 11:00 to 11:30; evening: two sessions.
    static const std::vector<minutes> day = {8h, 9h, 10h, 11h + 30min, 12h + 30min, 13h + 30min};
    // Ascending order matters: withinHours() reads the first and last entries, and the searches
    // take the first match.
    static const std::vector<minutes> evening = {17h, 18h + 30min};
    return hours == ClassHours::Day ? day : evening;
}

bool SchoolTimes::isSchoolDay(TimePoint t) {
    const weekday day(lagosDay(t));
    return day != Saturday && day != Sunday;
}

bool SchoolTimes::isPeriodStart(TimePoint t, ClassHours hours) {
    if (!isSchoolDay(t))
        return false;
    const auto& starts = periodStarts(hours);
    const sys_days day = lagosDay(t);
    // Compares exact moments, so a time one second past the start does not count.
    return std::any_of(starts.begin(), starts.end(),
                       [&](minutes start) { return atLagosTime(day, start) == t; });
}

bool SchoolTimes::withinHours(TimePoint t, ClassHours hours) {
    if (!isSchoolDay(t))
        return false;
    const sys_days day = lagosDay(t);
    const auto& starts = periodStarts(hours);
    // For evening classes this is 17:00 up to, but not including, 19:30.
    return t >= atLagosTime(day, starts.front()) && t < atLagosTime(day, starts.back() + 1h);
}

TimePoint SchoolTimes::nextPeriod(TimePoint from, ClassHours hours) {
    return nextOf(from, periodStarts(hours));
}

TimePoint SchoolTimes::previousPeriod(TimePoint from, ClassHours hours) {
    return previousOf(from, periodStarts(hours));
}

minutes SchoolTimes::deadlineTime(ClassHours hours) {
    return hours == ClassHours::Day ? minutes(16h) : 23h + 59min;
}

TimePoint SchoolTimes::deadline(TimePoint now, seconds fromNow, minutes timeOfDay) {
    const TimePoint target = now + fromNow;
    // Monday 10:00 plus 20 hours is Tuesday 06:00, which moves on to Tuesday 16:00 for a day
    // class.
    return fromNow >= seconds(0) ? nextOf(target, {timeOfDay}) : previousOf(target, {timeOfDay});
}

TimePoint SchoolTimes::periodAbout(TimePoint now, seconds fromNow, ClassHours hours) {
    const TimePoint target = now + fromNow;
    return fromNow >= seconds(0) ? nextPeriod(target, hours) : previousPeriod(target, hours);
}

std::vector<SchoolTimes::Occurrence> SchoolTimes::occurrences(const std::vector<WeeklyLesson>& week,
                                                              TimePoint from, TimePoint to) {
    std::vector<Occurrence> found;
    for (sys_days day = lagosDay(from); TimePoint(day) - kLagosOffset < to; day += days(1))
        for (const WeeklyLesson& lesson : week)
            if (weekday(day) == lesson.day) {
                const TimePoint start = atLagosTime(day, lesson.start);
                // The first day is taken from its midnight, so lessons before `from` have to be
                // dropped. The pointer stored below refers into `week`, which must outlive the
                // result.
                if (start >= from && start < to)
                    found.push_back({start, &lesson});
            }
    // Days come in order already, but the lessons of one day follow the order of `week`.
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    return found;
}

} // namespace demo
