/*
 * Writes a list of events as the bytes of one iCalendar file through libical. calendarFile takes
 * the lock and makes a Writer for that single call. The Writer turns each event with a valid start
 * into a VEVENT, noting the named zones met on the way, and then puts a VTIMEZONE for each of
 * those zones ahead of the events. Component owns a libical component until release hands it to
 * the calendar, which frees it with itself. Events without a valid start are left out silently.
 */
#include "documents/calendar_file.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <libical/ical.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray productId = "-//ORLAVI//ORLAVI desktop " ORLAVI_VERSION "//EN";

// libical keeps its built-in zones in one shared table.
QMutex libicalLock;

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Starting from the null date marks the value as date-only, so it is written without a time of
// day.
icaltimetype _date(QDate date) {
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

// No zone is set here, so on its own the value is a floating time. _utc and _time add the zone
// where there is one.
icaltimetype _clock(QDate date, QTime time) {
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return t;
}

// The UTC zone on the value is what makes libical write the closing Z.
icaltimetype _utc(const QDateTime& at) {
    const QDateTime utc = at.toUTC();
    icaltimetype t = _clock(utc.date(), utc.time());
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

// A point on one line for comparing ends: whole days and clock times by their
// date and time, instants by theirs.
QDateTime _comparable(const EventTime& t) {
    switch (t.kind) {
    case EventTime::Kind::day:
        return QDateTime(t.date, QTime(0, 0), Qt::UTC);
    case EventTime::Kind::clock:
        // UTC here is only a label that lets two wall-clock times be compared without
        // daylight-saving gaps; nothing is converted. _end compares only values of the same kind,
        // so these never meet real instants.
        return QDateTime(t.date, t.time, Qt::UTC);
    case EventTime::Kind::instant:
        return t.utc;
    case EventTime::Kind::none:
        break;
    }
    return {};
}

// Where the event's clock times are read: the named zone when libical knows it
// and can define it.
icaltimezone* _zoneOf(const CalendarEvent& event) {
    if (event.timeZone.isEmpty())
        return nullptr;
    const QByteArray id = event.timeZone.toUtf8();
    if (id == "UTC")
        return icaltimezone_get_utc_timezone();
    icaltimezone* zone = icaltimezone_get_builtin_timezone(id.constData());
    // With a null result, _time writes clock times with neither a zone name nor a Z, so they
    // float.
    return zone && icaltimezone_get_component(zone) ? zone : nullptr;
}

// Meant for one file: zones_ gathers what _event meets, and every event gets the same stamp. The
// libical lock must be held while it works.
class Writer {
public:
    Writer(const QString& siteHost, const QDateTime& stamp)
        : host_(siteHost)
        , stamp_(_utc(stamp)) {}

    QByteArray write(const QList<CalendarEvent>& events) {
        Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(productId.constData()));
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
        // The events are built before anything is added, because building them fills zones_, and
        // held here until the zones are in place.
        std::vector<Component> vevents;
        for (const CalendarEvent& event : events)
            if (event.start.isValid())
                vevents.push_back(_event(event));
        // The zones first, as calendar programs expect to meet them before their use.
        for (auto& [id, zone] : zones_)
            icalcomponent_add_component(calendar.get(), _timezone(id, zone).release());
        for (Component& vevent : vevents)
            icalcomponent_add_component(calendar.get(), vevent.release());
        // The _r form returns a buffer that the caller must free; the byte array copies it first.
        char* text = icalcomponent_as_ical_string_r(calendar.get());
        QByteArray bytes(text);
        icalmemory_free_buffer(text);
        return bytes;
    }

private:
    // The zone pointer is borrowed from libical's table and must not be freed here.
    struct UsedZone {
        icaltimezone* zone = nullptr;
        QDate earliest;
    };

    Component _event(const CalendarEvent& event) {
        Component vevent(icalcomponent_new(ICAL_VEVENT_COMPONENT));
        icalcomponent* e = vevent.get();
        // The temporary byte array lives only until the end of the statement, which is enough
        // because libical copies the text.
        icalcomponent_add_property(e, icalproperty_new_uid(calendarUid(event, host_).toUtf8().constData()));
        icalcomponent_add_property(e, icalproperty_new_dtstamp(stamp_));

        icaltimezone* zone = _zoneOf(event);
        icalcomponent_add_property(e, _time(ICAL_DTSTART_PROPERTY, event.start, zone, event.timeZone));
        if (const auto end = _end(event))
            icalcomponent_add_property(e, _time(ICAL_DTEND_PROPERTY, *end, zone, event.timeZone));
        else if (event.start.kind != EventTime::Kind::day)
            // A moment, such as a deadline. Without an end it lasts no time, yet
            // some programs give it an hour (from the due time on); a zero
            // length said outright is read the same everywhere.
            icalcomponent_add_property(e, icalproperty_new_duration(icaldurationtype_null_duration()));
        // Only clock times in a named zone refer to a VTIMEZONE; days have no zone, and UTC needs
        // no definition. Tracking starts alone is enough, since _end drops any end that isn't
        // later than its start.
        if (zone && zone != icaltimezone_get_utc_timezone() && event.start.kind == EventTime::Kind::clock) {
            UsedZone& used = zones_[event.timeZone];
            used.zone = zone;
            if (!used.earliest.isValid() || event.start.date < used.earliest)
                used.earliest = event.start.date;
        }

        icalcomponent_add_property(e, icalproperty_new_summary(event.summary.toUtf8().constData()));
        if (!event.description.isEmpty())
            icalcomponent_add_property(e,
                                       icalproperty_new_description(event.description.toUtf8().constData()));
        if (event.url.isValid() && !event.url.isEmpty())
            icalcomponent_add_property(e, icalproperty_new_url(event.url.toEncoded().constData()));
        if (event.cancelled)
            icalcomponent_add_property(e, icalproperty_new_status(ICAL_STATUS_CANCELLED));
        icalcomponent_add_property(
            e, icalproperty_new_transp(event.free ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
        return vevent;
    }

    // DTEND as written: the day after the last one for day events (iCalendar's
    // end is exclusive), the end itself for timed ones when it comes later.
    static std::optional<EventTime> _end(const CalendarEvent& event) {
        const EventTime& start = event.start;
        if (start.kind == EventTime::Kind::day) {
            // Days from 4 to 6 March end on 7 March. A missing or earlier end counts as a single
            // day, so 4 March alone ends on 5 March.
            const QDate last = event.end.kind == EventTime::Kind::day && event.end.date > start.date
                                   ? event.end.date
                                   : start.date;
            return EventTime::day(last.addDays(1));
        }
        // An end of another kind than its start can't be compared with it, so it is dropped as if
        // none were given.
        if (event.end.kind != start.kind || !event.end.isValid())
            return std::nullopt;
        if (_comparable(event.end) <= _comparable(start))
            return std::nullopt;
        return event.end;
    }

    static icalproperty* _time(icalproperty_kind kind, const EventTime& t, icaltimezone* zone,
                               const QString& zoneId) {
        icaltimetype value{};
        bool named = false;
        switch (t.kind) {
        case EventTime::Kind::day:
            value = _date(t.date);
            break;
        case EventTime::Kind::instant:
            value = _utc(t.utc);
            break;
        case EventTime::Kind::clock:
        case EventTime::Kind::none:
            value = _clock(t.date, t.time);
            // UTC goes on the value itself, giving a Z, because iCalendar doesn't allow a TZID on
            // UTC times.
            if (zone == icaltimezone_get_utc_timezone())
                value.zone = zone;
            else
                named = zone != nullptr;
            break;
        }
        icalproperty* p =
            kind == ICAL_DTSTART_PROPERTY ? icalproperty_new_dtstart(value) : icalproperty_new_dtend(value);
        // Clock times name their zone by its plain IANA id, which calendar
        // programs know, and which the VTIMEZONE in the file defines.
        if (named)
            icalproperty_add_parameter(p, icalparameter_new_tzid(zoneId.toUtf8().constData()));
        // The property is returned unowned; the caller must add it to a component, which then
        // frees it.
        return p;
    }

    // The zone's definition under its plain id, from a little before its first use on.
    static Component _timezone(const QString& id, const UsedZone& used) {
        // Works on a clone, since the component belongs to libical's shared table and the changes
        // below would otherwise alter it for later files.
        Component vtimezone(icalcomponent_new_clone(icaltimezone_get_component(used.zone)));
        // This id must equal the TZID that _time puts on the events, or they would point at no
        // definition.
        icalproperty* tzid = icalcomponent_get_first_property(vtimezone.get(), ICAL_TZID_PROPERTY);
        if (tzid)
            icalproperty_set_tzid(tzid, id.toUtf8().constData());
        // For a first use on 4 March 2025 the definition is cut at 4 March 2024. The null end sets
        // no limit on later rules.
        const icaltimetype from = _utc(QDateTime(used.earliest.addYears(-1), QTime(0, 0), Qt::UTC));
        icaltimezone_truncate_vtimezone(vtimezone.get(), from, icaltime_null_time(), 1);
        return vtimezone;
    }

    QString host_;
    icaltimetype stamp_;
    std::map<QString, UsedZone> zones_;
};

// Encoding turns an "@" inside a part into %40, so the one before the host stays the only one
// added here; "-" and "." pass unchanged. The result is plain ASCII, which makes fromLatin1 exact.
QString _part(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Checks only the fields that the kind uses, so leftovers in the others don't matter. Writer
// relies on this to skip events with no usable start.
bool EventTime::isValid() const {
    switch (kind) {
    case Kind::day:
        return date.isValid();
    case Kind::clock:
        return date.isValid() && time.isValid();
    case Kind::instant:
        return utc.isValid();
    case Kind::none:
        break;
    }
    return false;
}

// Built from the event's identity alone, not its times or summary, so an event exported again
// after a change keeps its UID. Kind exam, id 12 and school north give "exam-12.north@" followed
// by the host.
QString calendarUid(const CalendarEvent& event, const QString& siteHost) {
    QString uid = _part(event.kind) + u'-' + _part(event.id);
    if (!event.school.isEmpty())
        uid += u'.' + _part(event.school);
    return uid + u'@' + siteHost;
}

QByteArray calendarFile(const QList<CalendarEvent>& events, const QString& siteHost, const QDateTime& stamp) {
    // Held until the bytes are made, because the Writer looks up and reads libical's shared zones
    // throughout.
    QMutexLocker locked(&libicalLock);
    return Writer(siteHost, stamp).write(events);
}
