#pragma once
// iCalendar files (RFC 5545) of live classes, deadlines, test windows and a
// school's month, for the user's own calendar program. The pages say what an
// event is in these neutral values; libical writes the file, with its
// escaping, line folding and time zone definitions.
//
//   CalendarEvent live{.kind = u"live"_s, .id = u"42"_s, .school = u"north-high"_s,
//                      .summary = u"Mathematics"_s,
//                      .start = EventTime::instant(startsUtc), .end = EventTime::instant(endsUtc)};
//   const QByteArray ics = calendarFile({live}, u"learn.example.org"_s);
//
// Blocking work (a time zone's definition is read from the system's zone
// files): run it off the interface thread.

#include "orlavi_export.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QUrl>

// One end of an event: a whole day, an instant, or a time of day on a clock
// (that of the event's time zone, or the reader's own when it has none).
struct EventTime {
    enum class Kind { none, day, instant, clock };
    Kind kind = Kind::none;
    QDate date;    // day, clock
    QTime time;    // clock
    QDateTime utc; // instant

    static EventTime day(QDate date) { return {Kind::day, date, {}, {}}; }
    static EventTime instant(const QDateTime& at) { return {Kind::instant, {}, {}, at.toUTC()}; }
    static EventTime clock(QDate date, QTime time) { return {Kind::clock, date, time, {}}; }

    bool isValid() const;
    bool operator==(const EventTime&) const = default;
};

struct CalendarEvent {
    // What it is ("live", "assignment", "exam", or a calendar category) and
    // what tells it from the others of its kind at its school (the record's
    // id). With the site's host they make the event's UID, so that importing
    // the same event again updates it instead of adding a copy.
    QString kind;
    QString id;
    QString school; // the school's slug
    QString summary;
    QString description;
    QUrl url;
    bool cancelled = false;
    bool free = false; // takes no time: a deadline, a holiday, a term

    // A day event runs from start's day to end's day, both included (no end:
    // one day). A timed one starts at `start` and ends at `end` (no end: it is
    // a moment, such as a deadline). An end that is not after the start, or of
    // another kind, is left out.
    EventTime start;
    EventTime end;
    // The IANA time zone ("Africa/Lagos") that clock times are read in; empty
    // or unknown here: floating, the same clock time wherever the reader is.
    QString timeZone;
};

// The event's UID: "<kind>-<id>.<school>@<site host>" ("live-42.north-high@learn.example.org").
ORLAVI_EXPORT QString calendarUid(const CalendarEvent& event, const QString& siteHost);

// One VCALENDAR (METHOD:PUBLISH) with a VEVENT per event whose start is valid,
// in the order given, and a VTIMEZONE for each zone the clock times use.
// `stamp` is the DTSTAMP of every event.
ORLAVI_EXPORT QByteArray calendarFile(const QList<CalendarEvent>& events, const QString& siteHost,
                                      const QDateTime& stamp = QDateTime::currentDateTimeUtc());
