/*
 * Keeps one replaceable clock in a function-local static; while that is empty, the system clock
 * gives the time.
 */
#include "ui/now.h"

namespace {
std::function<QDateTime()>& _source() {
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime currentTime() {
    const auto& source = _source();
    return source ? source() : QDateTime::currentDateTime();
}

void setTimeSource(std::function<QDateTime()> source) {
    _source() = std::move(source);
}
