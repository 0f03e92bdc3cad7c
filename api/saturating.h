#pragma once
// Figures the program makes from the service's numbers (sums of counts, times
// in milliseconds, a total of slices) stay within 64 bits: past the largest
// they stay at the largest (and below the smallest at the smallest) instead
// of wrapping round to a nonsense figure.
//
//   compact(Saturating::add(waitingSchools, waitingEducators));
//   endsAt = Saturating::add(now, Saturating::mul(secondsLeft, 1000));

#include <QtGlobal>

#include <limits>

namespace Saturating {

inline constexpr qint64 largest = std::numeric_limits<qint64>::max();
inline constexpr qint64 smallest = std::numeric_limits<qint64>::min();

constexpr qint64 add(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? largest : smallest;
    return sum;
}

constexpr qint64 sub(qint64 a, qint64 b) {
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? largest : smallest;
    return difference;
}

constexpr qint64 mul(qint64 a, qint64 b) {
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) == (b < 0) ? largest : smallest;
    return product;
}

// For Qt's int-sized arguments (sizes, counts of items).
constexpr int toInt(qint64 n) {
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(n);
}

} // namespace Saturating
