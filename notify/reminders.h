#pragma once
// When to remind of what: live classes 5 minutes before they start and as they
// start, work due 24 hours and 1 hour before its deadline. The plan is made
// from the times already known (the home answer), never by asking for them.
//
//   ReminderPlan plan;
//   plan.update(upcoming, now);                  // after every answer read
//   for (const Reminder& r : plan.takeDue(now))  // when the timer set for plan.next() fires
//       ...tell r...
//
// Moments already past when the program first learns of them after signing in
// are not told (the home page shows them then); for a class or a piece of work
// that turns up later, a moment just past is told at once while it still means
// something (a class not started yet, work not yet due).

#include "records/shapes.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// A live class the user takes, teaches or, for a parent, a child takes.
struct WatchedClass {
    LiveClass live;
    QString childName; // the child whose class it is; empty for the user's own
    qint64 childId = 0;
};

// What the home answer (and a parent's children) said is coming.
struct Upcoming {
    QList<WatchedClass> classes;
    QList<WorkItem> due; // work still to hand in
};

struct Reminder {
    enum class What { classSoon, classNow, dueTomorrow, dueSoon };

    What what = What::classSoon;
    QString key;  // the thing and the moment: each is told once
    QString item; // the thing: a later note about it replaces the earlier one
    QDateTime at;
    QDateTime until; // told after this, it would be wrong or useless
    QDateTime start; // the class's start or the work's deadline
    WatchedClass klass;
    WorkItem work;

    bool isClass() const { return what == What::classSoon || what == What::classNow; }
};

class ReminderPlan {
public:
    static constexpr std::chrono::minutes classSoon{5};
    static constexpr std::chrono::minutes classNowFor{2}; // "starting now" stays true this long
    static constexpr std::chrono::hours dueTomorrow{24};
    static constexpr std::chrono::hours dueSoon{1};

    // The reminders of `upcoming`, in place of those planned before.
    void update(const Upcoming& upcoming, const QDateTime& now);
    // The reminders whose moment has come (up to a second early), taken out of
    // the plan; those past their use are dropped.
    QList<Reminder> takeDue(const QDateTime& now);
    // The earliest moment planned.
    std::optional<QDateTime> next() const;
    const QList<Reminder>& pending() const { return pending_; }
    // Forgets everything: the next update is a first look again.
    void clear();

private:
    bool firstLook_ = true;
    QList<Reminder> pending_;
    QSet<QString> told_; // told, or passed before they could be
};

// An ISO 8601 time of the service ("2025-03-04T10:05:00Z"); invalid when absent
// or unreadable. Without an offset it is the computer's local time.
QDateTime serviceTime(const std::optional<QString>& text);
