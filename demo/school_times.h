#pragma once
// When schools hold their classes: on school days (Monday to Friday), day
// classes within school hours and evening classes in the evening, at the start
// of a period. Times are kept in Lagos time (one hour ahead of universal time,
// all year) and stored in universal time like every other time.

#include "service_clock.h"

#include <chrono>
#include <string>
#include <vector>

namespace demo {

enum class ClassHours { Day, Evening };

// Evening classes say so in their class year ("Evening class").
ClassHours hoursOfClass(const std::string& classYear);

// One lesson in a class's week: the day, the start (after midnight, Lagos time) and the subject.
struct WeeklyLesson {
    std::chrono::weekday day;
    std::chrono::minutes start;
    std::string subject;
};

class SchoolTimes {
public:
    static constexpr std::chrono::hours kLagosOffset{1};

    // The starts of the periods of a school day, after midnight in Lagos.
    static const std::vector<std::chrono::minutes>& periodStarts(ClassHours hours);

    static bool isSchoolDay(TimePoint t);
    // Whether a lesson may start at `t`: a school day, at a period of the class's hours.
    static bool isPeriodStart(TimePoint t, ClassHours hours);
    // Whether `t` is on a school day, from the first period's start to an hour after the last's.
    static bool withinHours(TimePoint t, ClassHours hours);

    // The first period start at or after `from`, and the last one at or before it.
    static TimePoint nextPeriod(TimePoint from, ClassHours hours);
    static TimePoint previousPeriod(TimePoint from, ClassHours hours);

    // The time of day at which teachers set deadlines: after school for day
    // classes, just before midnight for evening classes.
    static std::chrono::minutes deadlineTime(ClassHours hours);
    // A deadline about `fromNow` away from `now`: on a school day at `timeOfDay`,
    // the first such time after the moment asked for or the last one before it,
    // so that it stays on the side of `now` asked for.
    static TimePoint deadline(TimePoint now, std::chrono::seconds fromNow, std::chrono::minutes timeOfDay);
    // A start at a period of the class's hours about `fromNow` away, on the side of `now` asked for.
    static TimePoint periodAbout(TimePoint now, std::chrono::seconds fromNow, ClassHours hours);

    // Every lesson of the week that starts in [from, to), oldest first.
    struct Occurrence {
        TimePoint start;
        const WeeklyLesson* lesson;
    };
    static std::vector<Occurrence> occurrences(const std::vector<WeeklyLesson>& week, TimePoint from,
                                               TimePoint to);
};

} // namespace demo
