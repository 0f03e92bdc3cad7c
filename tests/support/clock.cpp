/*
 * Feeds a test-controlled time to the program through a time source that reads one shared
 * QDateTime, which set() and advance() overwrite until the destructor uninstalls it.
 */
#include "support/clock.h"

#include "ui/now.h"

#include <memory>

namespace {
// Shared with the installed source, so set/advance take effect at once.
std::shared_ptr<QDateTime>& _now() {
    static std::shared_ptr<QDateTime> now;
    return now;
}
} // namespace

TestClock::TestClock(QDateTime now) {
    _now() = std::make_shared<QDateTime>(std::move(now));
    // The lambda keeps its own pointer, so later changes must assign through _now(), not replace
    // it.
    setTimeSource([held = _now()] { return *held; });
}

TestClock::~TestClock() {
    setTimeSource({});
    _now().reset();
}

void TestClock::set(QDateTime now) {
    *_now() = std::move(now);
}
void TestClock::advance(qint64 seconds) {
    *_now() = _now()->addSecs(seconds);
}
QDateTime TestClock::now() const {
    return *_now();
}
