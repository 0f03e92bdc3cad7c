#pragma once
// A controllable "now" for tests: while a TestClock lives, currentTime() (and so
// every formatting function and anything else reading the present) answers its
// time. Restores the system clock when it goes.
//
//   TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
//   clock.advance(90);   // seconds

#include <QDateTime>

class TestClock {
public:
    explicit TestClock(QDateTime now);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void set(QDateTime now);
    void advance(qint64 seconds);
    QDateTime now() const;
};
