/*
 * Turns a live class, an assignment, a test or an entry of the school's calendar into a
 * CalendarEvent, and names the files for them. Each of the four event builders reads its dates
 * first and gives nullopt when it finds none to start from, so callers must test the result. A
 * bare date makes a day event, a text parseTime reads makes an instant, and an entry's clock text
 * makes a clock time on its date. The file names read the records for themselves and leave the day
 * out when there is none.
 */
#include "ui/calendar_events.h"

#include "api/saturating.h"
#include "platform/config.h"
#include "ui/format.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString fileEnding = u".ics"_s;

// "2027-01-05": a calendar date as the service writes it, alone.
std::optional<QDate> _dateOnly(const std::optional<QString>& text) {
    // A date with a time after it, such as 2027-01-05T09:00, does not fit, so deadlineEvent goes
    // on to parseTime and keeps the hour.
    static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (!text || !shape.match(*text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(*text, Qt::ISODate);
    // The pattern looks at digits alone: 2027-02-30 fits it and is turned away here.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// "09:00", "9:00", "09:00:30": a time of day written as text.
std::optional<QTime> _clockTime(const std::optional<QString>& text) {
    static const QRegularExpression shape(u"^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"_s);
    if (!text)
        return std::nullopt;
    const auto match = shape.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    // Without seconds the third capture is empty and toInt gives 0, so "9:00" becomes 09:00:00.
    // "25:00" fits the pattern but is no time of day, and yields nothing.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// The lines that are not empty, one under another.
QString _lines(QStringList lines) {
    lines.removeAll(QString());
    return lines.join(u'\n');
}

// An empty value gives an empty line, which _lines drops, so no label stands without its value.
QString _labelled(const QString& label, const QString& value) {
    return value.isEmpty() ? QString() : label + value;
}

QString _ymdOf(const QDate& date) {
    return date.toString(Qt::ISODate);
}

QString _examKind(const Exam& exam) {
    return exam.kind == u"exam"_s ? u"Exam"_s : u"Test"_s;
}

// An entry without an id of its own is told apart by what it is: its category,
// its title and its last day (its first one is the month's first for an entry
// that began before it).
QString _entryKey(const CalendarEntry& entry) {
    if (!entry.id.isEmpty())
        return entry.id;
    const QString end = entry.end.isEmpty() ? entry.date : entry.end;
    // The line breaks keep the facts apart: "ab" with "c" would otherwise hash the same as "a"
    // with "bc".
    const QByteArray facts = (entry.cat + u'\n' + entry.title + u'\n' + end).toUtf8();
    // Sixteen hex digits keep 64 bits of the hash. Entries that agree in all three facts get the
    // same key, and a changed title gives a new one.
    return u"h"_s +
           QString::fromLatin1(QCryptographicHash::hash(facts, QCryptographicHash::Sha256).toHex().left(16));
}

// "<title> <what> <day>.ics", or "<fallback> <day>.ics" for an untitled record.
QString _fileName(const QString& title, const QString& what, const QString& fallback,
                  const std::optional<QDate>& day) {
    // simplified() trims the title and makes each run of white space one space, so a title of
    // blanks alone counts as untitled.
    const QString name = title.simplified().isEmpty() ? fallback : title.simplified() + u' ' + what;
    return day ? name + u' ' + _ymdOf(*day) + fileEnding : name + fileEnding;
}

// A bare date is taken as written; a moment gives the day in the time zone of the QDateTime that
// parseTime returns.
std::optional<QDate> _localDay(const std::optional<QString>& text) {
    if (const auto date = _dateOnly(text))
        return date;
    if (const auto t = parseTime(text))
        return t->date();
    return std::nullopt;
}

} // namespace

std::optional<CalendarEvent> liveClassEvent(const LiveClass& live, const QUrl& room) {
    const auto starts = parseTime(live.startsAt);
    if (!starts)
        return std::nullopt;
    CalendarEvent event;
    event.kind = u"live"_s;
    event.id = QString::number(live.id);
    event.school = live.schoolSlug;
    event.summary = u"Live class: "_s + (live.title.isEmpty() ? u"Live class"_s : live.title);
    event.url = room;
    event.description =
        _lines({_labelled(u"Class: "_s, live.className), _labelled(u"Teacher: "_s, live.host),
                _labelled(u"School: "_s, live.school), _labelled(u"Join the class: "_s, room.toString())});
    event.cancelled = live.status == u"cancelled"_s;
    event.start = EventTime::instant(*starts);
    // A duration too long for a date has no end.
    const QDateTime ends = starts->addSecs(Saturating::mul(live.durationMinutes, 60));
    // A class of 45 minutes from 09:00 adds 2700 seconds and ends at 09:45. A duration of 0 or
    // less leaves the event with a start alone.
    if (live.durationMinutes > 0 && ends.isValid() && ends > *starts)
        event.end = EventTime::instant(ends);
    return event;
}

std::optional<CalendarEvent> deadlineEvent(const Assignment& assignment, const QString& slug,
                                           const QString& schoolName) {
    const auto due = assignment.dueAt;
    CalendarEvent event;
    // The bare date is tried first, so "2027-01-05" becomes a whole day whatever parseTime would
    // make of it.
    if (const auto day = _dateOnly(due))
        event.start = EventTime::day(*day);
    else if (const auto at = parseTime(due))
        event.start = EventTime::instant(*at);
    else
        return std::nullopt;
    event.kind = u"assignment"_s;
    event.id = QString::number(assignment.id);
    event.school = slug;
    event.summary = u"Due: "_s + assignment.title;
    event.free = true;
    // toPercentEncoding writes a slash as %2F, so the slug stays one segment of the path.
    const QString slugPart = QString::fromUtf8(QUrl::toPercentEncoding(slug));
    event.url = Config::webUrl(u"/i/"_s + slugPart + u"/assignments/"_s + event.id);
    event.description =
        _lines({_labelled(u"Class: "_s, assignment.className),
                assignment.allowLate ? u"Late work accepted"_s : QString(),
                _labelled(u"School: "_s, schoolName), _labelled(u"Hand in: "_s, event.url.toString())});
    return event;
}

std::optional<CalendarEvent> examWindowEvent(const Exam& exam, const QString& slug,
                                             const QString& schoolName) {
    const auto opens = parseTime(exam.opensAt);
    const auto closes = parseTime(exam.closesAt);
    if (!opens && !closes)
        return std::nullopt;
    CalendarEvent event;
    event.kind = u"exam"_s;
    event.id = QString::number(exam.id);
    event.school = slug;
    event.summary = _examKind(exam) + u": "_s + exam.title;
    // With only a closing time the event stands at the closing: 17:00 and no opening gives a start
    // of 17:00 and no end.
    event.start = EventTime::instant(opens ? *opens : *closes);
    if (opens && closes)
        event.end = EventTime::instant(*closes);
    // The time allowed is not the length of the window, so it goes into the text and leaves the
    // end alone: a 40-minute test open from 08:00 to 18:00 stays a ten-hour event.
    const qint64 minutes = exam.durationMinutes;
    event.description =
        _lines({_labelled(u"Class: "_s, exam.className), _labelled(u"Subject: "_s, exam.subject),
                minutes > 0 ? u"Time allowed: "_s + QString::number(minutes) + u" minutes"_s : QString(),
                opens && closes ? u"Start it any time while it is open."_s : QString(),
                _labelled(u"School: "_s, schoolName)});
    return event;
}

std::optional<CalendarEvent> calendarEntryEvent(const CalendarEntry& entry, const QString& slug,
                                                const QString& schoolName, const QString& timeZone) {
    const auto date = _dateOnly(entry.date);
    if (!date)
        return std::nullopt;
    const auto lastDay = _dateOnly(entry.end);
    // An `end` that is missing, unreadable or earlier than the date counts as the date itself, so
    // endDay is never before the first day.
    const QDate endDay = lastDay && *lastDay > *date ? *lastDay : *date;

    CalendarEvent event;
    event.kind = entry.cat.isEmpty() ? u"event"_s : entry.cat;
    event.id = _entryKey(entry);
    event.school = slug;
    event.summary = entry.title;
    // An assignment's entry is marked free, as deadlineEvent marks the event it makes.
    event.free = entry.cat == u"holiday"_s || entry.cat == u"term"_s || entry.cat == u"assignment"_s;

    // A time the program cannot read stays in the text, on a day event.
    QString unreadTime;
    const auto starts = _clockTime(entry.time);
    if (starts) {
        event.start = EventTime::clock(*date, *starts);
        event.timeZone = timeZone;
        // The end time belongs to the last day: 09:00 on 5 January with an end of 17:00 on 7
        // January is one event across three days.
        if (const auto ends = _clockTime(entry.endTime))
            event.end = EventTime::clock(endDay, *ends);
    } else {
        event.start = EventTime::day(*date);
        // A day event's end is its last day itself, equal to the start for a single day, and not
        // the day after as in an iCalendar DTEND.
        event.end = EventTime::day(endDay);
        if (entry.time && !entry.time->isEmpty()) {
            // "after lunch" with an end time of "15:00" is told as "after lunch–15:00".
            unreadTime = *entry.time;
            if (entry.endTime)
                unreadTime += u"–"_s + *entry.endTime;
        }
    }
    event.description = _lines({entry.label, unreadTime, _labelled(u"Class: "_s, entry.className), entry.desc,
                                _labelled(u"School: "_s, schoolName)});
    return event;
}

QList<CalendarEvent> calendarMonthEvents(const QList<CalendarEntry>& entries, const QString& slug,
                                         const QString& schoolName, const QString& timeZone) {
    QList<CalendarEvent> events;
    events.reserve(entries.size());
    // An entry that cannot be placed is skipped and the rest go on, so the list may be shorter
    // than `entries`, or empty.
    for (const CalendarEntry& entry : entries)
        if (auto event = calendarEntryEvent(entry, slug, schoolName, timeZone))
            events.append(std::move(*event));
    return events;
}

QString liveClassFileName(const LiveClass& live) {
    return _fileName(live.title, u"live class"_s, u"Live class"_s, _localDay(live.startsAt));
}

QString deadlineFileName(const Assignment& assignment) {
    return _fileName(assignment.title, u"due"_s, u"Work due"_s, _localDay(assignment.dueAt));
}

QString examWindowFileName(const Exam& exam) {
    // Falls back on the closing when the opening gives no day, as examWindowEvent does for its
    // start.
    auto opens = _localDay(exam.opensAt);
    if (!opens)
        opens = _localDay(exam.closesAt);
    // The kind is in lower case after a title and keeps its capital when it stands alone: "Algebra
    // test 2027-01-05.ics", but "Test 2027-01-05.ics".
    return _fileName(exam.title, _examKind(exam).toLower(), _examKind(exam), opens);
}

QString calendarMonthFileName(const QDate& month) {
    return u"Calendar "_s + monthName(month.month()) + u' ' + QString::number(month.year()) + fileEnding;
}
