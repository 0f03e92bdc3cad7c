/*
 * Plans when each class and piece of work is to be told, and hands the reminders out when their
 * moment comes. update rebuilds the pending list from the latest answer, next gives the moment to
 * set a timer for, and takeDue removes what is due. The set of told keys outlives each rebuild, so
 * reading the same answer again does not repeat a reminder. clear empties that set and makes the
 * next update a first look.
 */
#include "notify/reminders.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QDateTime serviceTime(const std::optional<QString>& text) {
    if (!text)
        return {};
    // The form with milliseconds is tried first, then the plain one. Both failing leaves an
    // invalid time, on which _addClass and _addWork skip the item.
    QDateTime t = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    return t;
}

namespace {

QString _stamp(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

void _addClass(QList<Reminder>& out, const WatchedClass& watched) {
    const LiveClass& live = watched.live;
    if (live.status == u"cancelled"_s || live.status == u"ended"_s)
        return;
    const QDateTime start = serviceTime(live.startsAt);
    if (!start.isValid())
        return;
    // The start is part of the identity, so a class moved to another time gets new keys and is
    // told again. Stamping in UTC gives the same moment one key whatever offset it was written
    // with.
    const QString item = u"class:%1:%2:%3"_s.arg(live.schoolSlug, QString::number(live.id), _stamp(start));
    Reminder soon;
    soon.what = Reminder::What::classSoon;
    soon.item = item;
    soon.key = item + u":soon"_s;
    soon.start = start;
    // The two spans meet without overlapping: for a start at 10:00, "soon" holds from 9:55 until
    // 10:00 and "now" from 10:00 until 10:02.
    soon.at = start.addSecs(-std::chrono::seconds(ReminderPlan::classSoon).count());
    soon.until = start;
    soon.klass = watched;
    out.append(soon);
    Reminder now = soon;
    now.what = Reminder::What::classNow;
    now.key = item + u":now"_s;
    now.at = start;
    now.until = start.addSecs(std::chrono::seconds(ReminderPlan::classNowFor).count());
    out.append(now);
}

void _addWork(QList<Reminder>& out, const WorkItem& work) {
    if (work.handedIn)
        return;
    const QDateTime due = serviceTime(work.dueAt);
    if (!due.isValid())
        return;
    const QString item = u"work:%1:%2:%3"_s.arg(work.schoolSlug, QString::number(work.id), _stamp(due));
    const qint64 soonSecs = std::chrono::seconds(ReminderPlan::dueSoon).count();
    Reminder tomorrow;
    tomorrow.what = Reminder::What::dueTomorrow;
    tomorrow.item = item;
    tomorrow.key = item + u":24h"_s;
    tomorrow.start = due;
    // For work due on Friday at 10:00 this is Thursday 10:00, and the reminder holds until Friday
    // 9:00, when the hour's reminder takes over.
    tomorrow.at = due.addSecs(-std::chrono::seconds(ReminderPlan::dueTomorrow).count());
    // Within the last hour the hour's reminder says it better.
    tomorrow.until = due.addSecs(-soonSecs);
    tomorrow.work = work;
    out.append(tomorrow);
    Reminder soon = tomorrow;
    soon.what = Reminder::What::dueSoon;
    soon.key = item + u":1h"_s;
    soon.at = due.addSecs(-soonSecs);
    soon.until = due;
    out.append(soon);
}

} // namespace

void ReminderPlan::update(const Upcoming& upcoming, const QDateTime& now) {
    QList<Reminder> all;
    for (const WatchedClass& watched : upcoming.classes)
        _addClass(all, watched);
    for (const WorkItem& work : upcoming.due)
        _addWork(all, work);

    QList<Reminder> pending;
    for (const Reminder& r : all) {
        // The key leaves out the child, so a class listed twice is planned once, as first listed.
        if (told_.contains(r.key) ||
            std::any_of(pending.cbegin(), pending.cend(), [&](const Reminder& p) { return p.key == r.key; }))
            continue;
        if (r.at > now) {
            pending.append(r);
            continue;
        }
        // The moment has passed: at the first look the page shows it; a thing
        // that turned up since, or one whose timer came late (the computer
        // slept), is told while that still holds.
        if (!firstLook_ && now < r.until)
            pending.append(r);
        else
            told_.insert(r.key);
    }
    // Of the moments passed for one thing, only the latest is worth telling.
    for (qsizetype i = pending.size() - 1; i >= 0; --i) {
        // Going from the end keeps the indexes still to visit right after a removal. `r` refers
        // into the list, so its key must be stored before removeAt.
        const Reminder& r = pending.at(i);
        if (r.at > now)
            continue;
        const bool later = std::any_of(pending.cbegin(), pending.cend(), [&](const Reminder& other) {
            return other.item == r.item && other.at > r.at && other.at <= now;
        });
        if (later) {
            told_.insert(r.key);
            pending.removeAt(i);
        }
    }
    // Replacing the whole list also drops reminders for things no longer in the answer, such as a
    // cancelled class or work handed in.
    pending_ = std::move(pending);
    firstLook_ = false;
}

QList<Reminder> ReminderPlan::takeDue(const QDateTime& now) {
    const QDateTime soon = now.addSecs(1);
    QList<Reminder> due;
    for (qsizetype i = 0; i < pending_.size();) {
        const Reminder& r = pending_.at(i);
        // The second of leeway lets a timer that fires slightly early still find its reminder,
        // instead of leaving it for another round.
        if (r.at > soon) {
            ++i;
            continue;
        }
        // Marked as told even when it is too late to return, so the next update does not plan it
        // again. The index stays put after the removal because the next entry moves into its
        // place.
        told_.insert(r.key);
        if (now < r.until)
            due.append(r);
        pending_.removeAt(i);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Reminder& a, const Reminder& b) { return a.at < b.at; });
    return due;
}

// Empty when nothing is pending. The moment may already have passed, as update also keeps late
// reminders that still hold, so a timer set from it must cope with a wait of zero or less.
std::optional<QDateTime> ReminderPlan::next() const {
    std::optional<QDateTime> earliest;
    for (const Reminder& r : pending_)
        if (!earliest || r.at < *earliest)
            earliest = r.at;
    return earliest;
}

void ReminderPlan::clear() {
    firstLook_ = true;
    pending_.clear();
    told_.clear();
}
