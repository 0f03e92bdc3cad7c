#pragma once
// The present moment, read by everything that shows or compares "now" (relative
// times, the year shown by `when`, the top bar's refresh time). Tests replace
// the source with a controllable clock (tests/support/clock.h).

#include <QDateTime>

#include <functional>

// The current local date and time from the installed source (the system clock
// unless a test has set another).
QDateTime currentTime();

// Replaces the source of currentTime(); an empty function restores the system clock.
void setTimeSource(std::function<QDateTime()> source);
