/*
 * Builds the text, action buttons and destination of each desktop note. The caller hands over a
 * due reminder, new alerts or a test's remaining time and gets back a Planned: the note itself,
 * plus the link or room address its actions need. Nothing is shown or opened here, and no state is
 * kept between calls. Times to go are worked out from the `now` passed in, so a reminder told late
 * still states the time really left.
 */
#include "notify/notes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Notes {

namespace {

QString _count(qint64 n, const QString& unit) {
    return QString::number(n) + u' ' + unit + (n == 1 ? u""_s : u"s"_s);
}

// The non-empty ones of `parts`, joined with " · ".
QString _joined(const QStringList& parts) {
    // Trimming is only the test for emptiness; the parts kept go in as they are. With no class
    // name and no host the result is empty, and _lines then adds no second line.
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part;
    return kept.join(u" · "_s);
}

QString _lines(const QString& first, const QString& second) {
    if (second.isEmpty())
        return first;
    return first.isEmpty() ? second : first + u'\n' + second;
}

// Whole minutes to go, counting a part minute as one (4 min 59 s reads 5).
qint64 _minutesTo(const QDateTime& now, const QDateTime& then) {
    // The lower bound of 1 keeps a moment reached or just passed from reading "0 minutes": 240 s
    // gives 4, 241 s gives 5, and 0 s or less gives 1.
    return std::max<qint64>(1, qint64(std::ceil(double(now.secsTo(then)) / 60.0)));
}

} // namespace

Planned forClass(const Reminder& reminder, const QDateTime& now) {
    const WatchedClass& watched = reminder.klass;
    const bool soon = reminder.what == Reminder::What::classSoon;
    const bool child = watched.childId != 0;
    QString whose = u"Live class"_s;
    if (child)
        whose = (watched.childName.isEmpty() ? u"Your child"_s : watched.childName) + u"'s live class"_s;
    const QString when =
        soon ? u" in "_s + _count(_minutesTo(now, reminder.start), u"minute"_s) : u" starting now"_s;

    Planned planned;
    DesktopNote& note = planned.note;
    note.kind = DesktopNote::Kind::liveClass;
    note.title = whose + when;
    const LiveClass& live = watched.live;
    note.body = _lines(live.title,
                       _joined({live.className, live.host.isEmpty() ? QString() : u"with "_s + live.host}));
    if (child) {
        // A parent cannot enter a child's room: the child's page says what it is.
        planned.link = AppLink::toChild(watched.childId);
        note.actions = {{open, u"Open"_s}, {click, u"Open"_s}};
    } else {
        // Only a school slug that passes isSlug goes into the link; otherwise the link leads to
        // the live page without a school.
        planned.link =
            AppLink::toPage(u"live"_s, AppLink::isSlug(live.schoolSlug) ? live.schoolSlug : QString());
        planned.room = liveRoomUrl(live);
        note.actions = {{join, u"Join"_s}, {click, u"Open"_s}};
    }
    return planned;
}

Planned forWork(const Reminder& reminder, const QDateTime& now) {
    const WorkItem& work = reminder.work;
    // Hours are rounded to the nearest from 90 minutes up: 5400 s is 1.5 hours and reads "2
    // hours". Below that, 3541 s to 5399 s counts as 60 to 90 minutes and reads "1 hour", while
    // 3540 s reads "59 minutes".
    const qint64 secs = now.secsTo(reminder.start);
    QString left;
    if (secs >= 90 * 60)
        left = _count(std::llround(double(secs) / 3600.0), u"hour"_s);
    else if (const qint64 minutes = _minutesTo(now, reminder.start); minutes >= 60)
        left = _count(1, u"hour"_s);
    else
        left = _count(minutes, u"minute"_s);

    Planned planned;
    DesktopNote& note = planned.note;
    note.kind = DesktopNote::Kind::workDue;
    note.title = u"Work due in "_s + left;
    note.body = _lines(work.title, _joined({work.className, work.school}));
    note.actions = {{open, u"Open"_s}, {click, u"Open"_s}};
    // One assignment's page needs both a positive id and a usable slug; lacking either, the note
    // opens the assignments list.
    if (work.id > 0 && AppLink::isSlug(work.schoolSlug))
        planned.link = AppLink::toAssignment(work.schoolSlug, work.id);
    else
        planned.link =
            AppLink::toPage(u"assignments"_s, AppLink::isSlug(work.schoolSlug) ? work.schoolSlug : QString());
    return planned;
}

Planned forAlerts(const NewestAlert& newest, qint64 count, bool showTexts) {
    Planned planned;
    DesktopNote& note = planned.note;
    note.kind = DesktopNote::Kind::alerts;
    // A blank title falls back to the general wording too, and the body is then left out with it.
    // With a count of 3 the title ends in "and 2 more", since the newest is already named.
    if (showTexts && !newest.title.trimmed().isEmpty()) {
        note.title = newest.title;
        if (count > 1)
            note.title += u" and %1 more"_s.arg(count - 1);
        note.body = newest.body;
    } else {
        note.title = u"You have new alerts"_s;
    }
    note.actions = {{open, u"Open"_s}, {click, u"Open"_s}};
    planned.link = AppLink::toPage(u"notifications"_s);
    return planned;
}

Planned forTest(const QString& title, int minutesLeft) {
    Planned planned;
    DesktopNote& note = planned.note;
    note.kind = DesktopNote::Kind::testTime;
    note.title = _count(minutesLeft, u"minute"_s) + u" left"_s;
    note.body =
        _lines(title, u"Your answers are saved as you go. The test is handed in when the time is up."_s);
    // The link stays unset on purpose of the "show" action: the window comes forward as it is,
    // with the test still on it.
    note.actions = {{show, u"Back to the test"_s}, {click, u"Back to the test"_s}};
    return planned;
}

} // namespace Notes
