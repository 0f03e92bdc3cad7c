// Calendar files as other programs read them: each record's file read back
// with libical and compared field by field with the answer it came from, then
// the same files read by two readers nobody here wrote (python3-icalendar, and
// khal importing them and listing the day), and the same export imported twice
// into khal without a copy.

#include "api/json.h"
#include "documents/calendar_file.h"
#include "platform/config.h"
#include "records/learning.h"
#include "support/harness.h"
#include "ui/calendar_events.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <libical/ical.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString host = u"learn.example.org"_s;
const QString slug = u"north-high"_s;
const QString school = u"North High"_s;
// A fixed moment instead of the clock, so DTSTAMP is known in advance: each row expects
// U:20270104T103000Z.
const QDateTime stamp(QDate(2027, 1, 4), QTime(10, 30), Qt::UTC);

// Selects the record type and builder in _event. The test tables carry it as an int and cast it
// back.
enum class Source { live, deadline, exam, entry };

// One event as a reader saw it, its times in the forms of tests/readers/read_ics.py.
struct Seen {
    // An empty string means the property is absent, so a row that leaves a field as {} also
    // demands that the file does not write it.
    QString uid, summary, description, url, status, transp, dtstart, dtend, duration, dtstamp;
    bool operator==(const Seen&) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints both sides with it when
// they differ. The result must come from qstrdup because QTest releases it with delete[].
char* toString(const Seen& s) {
    const QString text = QStringList{s.uid,    s.summary, s.description, s.url,      s.status,
                                     s.transp, s.dtstart, s.dtend,       s.duration, s.dtstamp}
                             .join(u" | "_s);
    return qstrdup(text.toUtf8().constData());
}

// Parses one JSON record and hands it to the builder for its type. The result is nullopt when the
// builder finds nothing to place on a calendar; the zone matters to calendar entries only.
std::optional<CalendarEvent> _event(Source source, const QByteArray& json, const QString& zone) {
    const Record record(Json::parse(json.toStdString()));
    switch (source) {
    case Source::live: {
        const LiveClass live = LiveClass::read(record);
        // A live class names its school in its own record, so its link is built from that slug: id
        // 42 at north-high gives /i/north-high/live/42. The other builders get the slug and school
        // from the constants above.
        return liveClassEvent(
            live, Config::webUrl(u"/i/"_s + live.schoolSlug + u"/live/"_s + QString::number(live.id)));
    }
    case Source::deadline:
        return deadlineEvent(Assignment::read(record), slug, school);
    case Source::exam:
        return examWindowEvent(Exam::read(record), slug, school);
    case Source::entry:
        return calendarEntryEvent(CalendarEntry::read(record), slug, school, zone);
    }
    // Each enumerator returns above, so only an int cast to a value outside the enum gets here.
    return std::nullopt;
}

// --- libical, reading back ---

struct ComponentFree {
    // Frees the component with everything inside it. Properties and child components taken from it
    // are borrowed and must not be used after that.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The value as iCalendar text, escapes included, which suits URL, STATUS, TRANSP and DURATION. The
// C string belongs to libical's temporary buffers, so it is copied into a QString at once.
QString _text(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    return p ? QString::fromUtf8(icalproperty_get_value_as_string(p)) : QString();
}

// The value with iCalendar escapes undone, so a comma written as backslash and comma compares as a
// plain comma. Free texts must be read this way to match the tables.
QString _plainText(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    const icalvalue* v = icalproperty_get_value(p);
    // Only a text value may be read with icalvalue_get_text; other value types fall back to their
    // written form.
    if (icalvalue_isa(v) == ICAL_TEXT_VALUE)
        return QString::fromUtf8(icalvalue_get_text(v));
    return _text(c, kind);
}

// Pads each part with zeros to a fixed width: 5 January 2027, 9:00 becomes 20270105T090000. The
// result holds no zone; _when adds that.
QString _stamp(icaltimetype t) {
    return u"%1%2%3T%4%5%6"_s.arg(t.year, 4, 10, QChar(u'0'))
        .arg(t.month, 2, 10, QChar(u'0'))
        .arg(t.day, 2, 10, QChar(u'0'))
        .arg(t.hour, 2, 10, QChar(u'0'))
        .arg(t.minute, 2, 10, QChar(u'0'))
        .arg(t.second, 2, 10, QChar(u'0'));
}

// Prefixes a time with how it was written: D for a date, U for UTC, F for a floating clock time, Z
// for a named zone. Two files showing the same hour in different forms therefore compare as
// different.
QString _when(icalcomponent* calendar, icalcomponent* event, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(event, kind);
    if (!p)
        return {};
    const icaltimetype t = icalvalue_get_datetimedate(icalproperty_get_value(p));
    // Must come before the zone checks: a plain date has no TZID and would otherwise read as a
    // floating midnight. The first eight characters of the stamp are the date.
    if (t.is_date)
        return u"D:"_s + _stamp(t).left(8);
    if (icaltime_is_utc(t))
        return u"U:"_s + _stamp(t) + u'Z';
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    // Neither UTC nor a TZID means the clock time holds wherever it is read.
    if (!tzid)
        return u"F:"_s + _stamp(t);
    // The zone as the file defines it (its VTIMEZONE), not as this computer does.
    const char* id = icalparameter_get_tzid(tzid);
    icaltimezone* zone = icalcomponent_get_timezone(calendar, id);
    // The marker matches no expected value, so a TZID without its VTIMEZONE fails the comparison
    // and shows which zone was undefined.
    if (!zone)
        return u"Z:"_s + QString::fromUtf8(id) + u":<undefined>"_s;
    // The conversion changes its argument in place, so it works on a copy and the local time stays
    // available for the text below.
    icaltimetype utc = t;
    icaltimezone_convert_time(&utc, zone, icaltimezone_get_utc_timezone());
    // Shows local time and UTC together, so a wrong offset in the VTIMEZONE is caught even when
    // the clock time is right: 17:30 in Lagos must give 16:30 UTC. All three values go in with one
    // arg call, so a percent sign in the zone's name cannot be taken for a placeholder.
    return u"Z:%1:%2=%3Z"_s.arg(QString::fromUtf8(id), _stamp(t), _stamp(utc));
}

// Every VEVENT of `bytes`, in order; the whole calendar in `calendar`.
QList<Seen> _readWithLibical(const QByteArray& bytes, Component* calendar = nullptr) {
    // Text that libical cannot parse gives a null component and so an empty list; callers check
    // the size before taking the first event.
    Component parsed(icalparser_parse_string(bytes.constData()));
    QList<Seen> seen;
    if (!parsed)
        return seen;
    icalcomponent* cal = parsed.get();
    // libical keeps the position of this walk inside the component itself, so the loop body must
    // not start another component walk on the same calendar.
    for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        // Filled by position, and all the fields are QString: the order must follow the
        // declaration of Seen, as the compiler would not notice two swapped values.
        seen.append({_plainText(e, ICAL_UID_PROPERTY), _plainText(e, ICAL_SUMMARY_PROPERTY),
                     _plainText(e, ICAL_DESCRIPTION_PROPERTY), _text(e, ICAL_URL_PROPERTY),
                     _text(e, ICAL_STATUS_PROPERTY), _text(e, ICAL_TRANSP_PROPERTY),
                     _when(cal, e, ICAL_DTSTART_PROPERTY), _when(cal, e, ICAL_DTEND_PROPERTY),
                     _text(e, ICAL_DURATION_PROPERTY), _when(cal, e, ICAL_DTSTAMP_PROPERTY)});
    }
    // Hands over ownership so the caller can inspect calendar-wide properties. After a failed
    // parse this is not reached and the caller's pointer stays as it was.
    if (calendar)
        *calendar = std::move(parsed);
    return seen;
}

// --- the other readers ---

QString _python() {
    // Debian's own interpreter, where python3-icalendar is installed, before
    // any other one on the path.
    if (QFileInfo(u"/usr/bin/python3"_s).isExecutable())
        return u"/usr/bin/python3"_s;
    // Empty when there is none; the process then fails to start and the test is skipped.
    return QStandardPaths::findExecutable(u"python3"_s);
}

QString _reader() {
    // The script is run from the source tree, whose path the build passes in as a string literal.
    return QStringLiteral(ORLAVI_SOURCE_DIR) + u"/tests/readers/read_ics.py"_s;
}

// khal with a calendar folder, settings and cache of its own, in `home`.
class Khal {
public:
    // The folder and the settings file have to exist before the first run, so both are made here.
    // The home directory belongs to the caller and must outlive this object.
    explicit Khal(const QString& home)
        : home_(home) {
        QDir(home).mkpath(u"calendar"_s);
        QFile config(configPath());
        // Only %1 is filled in: arg replaces a percent sign followed by a digit, so %H, %M and %Y
        // reach khal unchanged. The fixed Berlin zone makes the expected times independent of the
        // computer, and the file is flushed and closed when the constructor ends.
        if (config.open(QIODevice::WriteOnly))
            config.write(u"[calendars]\n[[school]]\npath = %1\ntype = calendar\n"
                         "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                         "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                         "longdatetimeformat = %Y-%m-%d %H:%M\n"
                         "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                         "[default]\ndefault_calendar = school\n"_s.arg(folder())
                             .toUtf8());
    }
    QString folder() const { return home_ + u"/calendar"_s; }
    QString configPath() const { return home_ + u"/khal.conf"_s; }

    // Runs khal; its output, or nullopt (with the reason in `failure`) when it failed.
    std::optional<QString> run(const QStringList& arguments) {
        // Blocks until khal ends. The rest of the environment is inherited, with the entries below
        // replaced.
        QProcess khal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, data, settings and cache all point into the test's folder, so the user's own
        // calendars and khal's cache of earlier runs neither affect the result nor get changed.
        env.insert(u"HOME"_s, home_);
        env.insert(u"XDG_DATA_HOME"_s, home_ + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home_ + u"/config"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home_ + u"/cache"_s);
        // Matches the zone in the settings file. In January Berlin is one hour ahead of UTC, so an
        // event at 08:00 UTC is listed at 09:00.
        env.insert(u"TZ"_s, u"Europe/Berlin"_s);
        env.insert(u"LANG"_s, u"C.UTF-8"_s);
        khal.setProcessEnvironment(env);
        khal.start(u"khal"_s, QStringList{u"-c"_s, configPath()} + arguments);
        // A program that cannot start, a run of more than two minutes, a crash and a non-zero exit
        // code all count as failure. The exit code means something only after a normal exit, so it
        // is tested last.
        if (!khal.waitForFinished(120'000) || khal.exitStatus() != QProcess::NormalExit ||
            khal.exitCode() != 0) {
            // Holds the error output of the latest failed run. A later success does not clear it,
            // so read it only after a failure; it is empty when khal never started.
            failure = QString::fromUtf8(khal.readAllStandardError());
            return std::nullopt;
        }
        return QString::fromUtf8(khal.readAllStandardOutput());
    }
    // Batch mode asks no questions, which would otherwise leave the run waiting for input. The
    // calendar named here is the one in the settings file.
    bool import(const QString& file) {
        return run({u"import"_s, u"--batch"_s, u"-a"_s, u"school"_s, file}).has_value();
    }
    // "uid\tstart\tend\ttitle" for each event on `day`.
    QStringList list(const QDate& day) {
        // An empty day format leaves the day headings without text, and 1d limits the listing to
        // the given day. Tabs separate the columns because titles contain spaces and commas.
        const auto out = run({u"list"_s, u"--day-format"_s, QString(), u"--format"_s,
                              u"{uid}\t{start}\t{end}\t{title}"_s, day.toString(Qt::ISODate), u"1d"_s});
        // A failed run becomes one marked line instead of an empty list, which a caller could take
        // for a day without events.
        if (!out)
            return {u"<khal failed: "_s + failure + u'>'};
        QStringList lines = out->split(u'\n');
        // Drops the empty headings and the piece after the last newline, so the size of the list
        // is the number of events.
        lines.removeAll(QString());
        return lines;
    }
    // khal stores each event in an .ics file of its own, so this counts the distinct events it
    // holds.
    int filesInCalendar() const { return int(QDir(folder()).entryList({u"*.ics"_s}, QDir::Files).size()); }

    QString failure;

private:
    QString home_;
};

} // namespace

// Lets a Seen travel through a QTest column. The macro specialises a Qt template, so it stands
// outside the unnamed namespace and before the first use in a table.
Q_DECLARE_METATYPE(Seen)

class TestCalendarFile : public QObject {
    Q_OBJECT

    QTemporaryDir files_;

    // The cases: a record of the service, what it is, the school's zone (for
    // calendar entries), and the event as it must read.
    void _cases() {
        // Three tests share this table. QFETCH looks columns up by these names and types, and each
        // row must stream its values in this order. The source is an int because the enum is not
        // registered as a metatype.
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day"); // a day khal lists it on
        // Start and end as khal prints them in Berlin time, separated by a tab; all-day events
        // show dates alone.
        QTest::addColumn<QString>("khalTimes");
        QTest::addColumn<Seen>("expected");

        // DTEND of an all-day event is exclusive, so one day on the 18th ends on the 19th in the
        // file while khal still shows the 18th as its last day. The UID has no @ and is therefore
        // compared as a prefix.
        QTest::newRow("all-day holiday")
            << int(Source::entry)
            << QByteArray(
                   R"({"date": "2027-01-18", "cat": "holiday", "title": "Founders\u0027 Day", "label": "Holiday"})")
            << u"Africa/Lagos"_s << QDate(2027, 1, 18) << u"2027-01-18\t2027-01-18"_s
            << Seen{u"holiday-"_s,
                    u"Founders' Day"_s,
                    u"Holiday\nSchool: North High"_s,
                    {},
                    {},
                    u"TRANSPARENT"_s,
                    u"D:20270118"_s,
                    u"D:20270119"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // The record's end is the last day itself, so 2 April becomes a DTEND of 3 April. The day
        // asked of khal lies in the middle of the term, so the event must span it and not just sit
        // on its first day.
        QTest::newRow("multi-day term")
            << int(Source::entry)
            << QByteArray(
                   R"({"date": "2027-01-04", "end": "2027-04-02", "cat": "term", "title": "Second term",
                              "label": "Term"})")
            << QString() << QDate(2027, 2, 10) << u"2027-01-04\t2027-04-02"_s
            << Seen{u"term-"_s,
                    u"Second term"_s,
                    u"Term\nSchool: North High"_s,
                    {},
                    {},
                    u"TRANSPARENT"_s,
                    u"D:20270104"_s,
                    u"D:20270403"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // The event covers the whole time the test is open, from 08:00 UTC on the 12th to 16:00
        // UTC on the 14th. The 40 minutes allowed appear in the description only and do not
        // shorten it.
        QTest::newRow("timed test window")
            << int(Source::exam)
            << QByteArray(
                   R"({"id": 31, "title": "Algebra quiz", "kind": "test", "class": "JSS 2 Gold",
                              "subject": "Mathematics", "duration_minutes": 40,
                              "opens_at": "2027-01-12T08:00:00Z", "closes_at": "2027-01-14T16:00:00Z"})")
            << QString() << QDate(2027, 1, 13) << u"2027-01-12 09:00\t2027-01-14 17:00"_s
            << Seen{u"exam-31.north-high@learn.example.org"_s,
                    u"Test: Algebra quiz"_s,
                    u"Class: JSS 2 Gold\nSubject: Mathematics\nTime allowed: 40 minutes\n"
                    u"Start it any time while it is open.\nSchool: North High"_s,
                    {},
                    {},
                    u"OPAQUE"_s,
                    u"U:20270112T080000Z"_s,
                    u"U:20270114T160000Z"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // The offset in the answer is turned into UTC: 09:00+01:00 is 08:00Z, and 45 minutes later
        // is 08:45Z.
        QTest::newRow("live class")
            << int(Source::live)
            << QByteArray(
                   R"({"id": 42, "school_slug": "north-high", "school": "North High", "title": "Mathematics",
                              "status": "scheduled", "starts_at": "2027-01-05T09:00:00+01:00",
                              "duration_minutes": 45, "class": "JSS 2 Gold", "host": "Mrs Okafor"})")
            << QString() << QDate(2027, 1, 5) << u"2027-01-05 09:00\t2027-01-05 09:45"_s
            << Seen{u"live-42.north-high@learn.example.org"_s,
                    u"Live class: Mathematics"_s,
                    u"Class: JSS 2 Gold\nTeacher: Mrs Okafor\nSchool: North High\n"
                    u"Join the class: https://learn.example.org/i/north-high/live/42"_s,
                    u"https://learn.example.org/i/north-high/live/42"_s,
                    {},
                    u"OPAQUE"_s,
                    u"U:20270105T080000Z"_s,
                    u"U:20270105T084500Z"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // With no school, class or host in the record those description lines are missing
        // altogether, not left blank. STATUS is expected here and is absent for the scheduled
        // class above.
        QTest::newRow("cancelled live class")
            << int(Source::live)
            << QByteArray(
                   R"({"id": 43, "school_slug": "north-high", "title": "Physics", "status": "cancelled",
                              "starts_at": "2027-01-06T14:00:00Z", "duration_minutes": 30})")
            << QString() << QDate(2027, 1, 6) << u"2027-01-06 15:00\t2027-01-06 15:30"_s
            << Seen{u"live-43.north-high@learn.example.org"_s,
                    u"Live class: Physics"_s,
                    u"Join the class: https://learn.example.org/i/north-high/live/43"_s,
                    u"https://learn.example.org/i/north-high/live/43"_s,
                    u"CANCELLED"_s,
                    u"OPAQUE"_s,
                    u"U:20270106T140000Z"_s,
                    u"U:20270106T143000Z"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // A due date without a time fills that whole day, with the exclusive end on the next one,
        // and is transparent so it does not mark the day as busy.
        QTest::newRow("deadline without a time")
            << int(Source::deadline)
            << QByteArray(
                   R"({"id": 7, "title": "Essay on rivers", "due_at": "2027-01-20", "allow_late": true})")
            << QString() << QDate(2027, 1, 20) << u"2027-01-20\t2027-01-20"_s
            << Seen{u"assignment-7.north-high@learn.example.org"_s,
                    u"Due: Essay on rivers"_s,
                    u"Late work accepted\nSchool: North High\n"
                    u"Hand in: https://learn.example.org/i/north-high/assignments/7"_s,
                    u"https://learn.example.org/i/north-high/assignments/7"_s,
                    {},
                    u"TRANSPARENT"_s,
                    u"D:20270120"_s,
                    u"D:20270121"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // A deadline is a moment, so it has a start, no DTEND and a duration of zero: 17:00+01:00
        // is 16:00Z. khal lists the same time as start and end.
        QTest::newRow("deadline at a time")
            << int(Source::deadline)
            << QByteArray(R"({"id": 8, "title": "Map of the Niger", "due_at": "2027-01-21T17:00:00+01:00"})")
            << QString() << QDate(2027, 1, 21) << u"2027-01-21 17:00\t2027-01-21 17:00"_s
            << Seen{u"assignment-8.north-high@learn.example.org"_s,
                    u"Due: Map of the Niger"_s,
                    u"School: North High\nHand in: https://learn.example.org/i/north-high/assignments/8"_s,
                    u"https://learn.example.org/i/north-high/assignments/8"_s,
                    {},
                    u"TRANSPARENT"_s,
                    u"U:20270121T160000Z"_s,
                    {},
                    u"PT0S"_s,
                    u"U:20270104T103000Z"_s};
        // Commas, semicolons, backslashes and new lines are escaped, letters
        // beyond ASCII kept whole (also where a long line is folded).
        const QString names = u"Ọmọ́dé Adébáyọ̀, Ṣàngó; Chúkwúdì Ọ̀kọ̀nkwọ́ — Ìfẹ́olúwa Ọláìtán"_s;
        // Two layers of escaping: the C++ literal yields JSON, whose parser then turns the escaped
        // n into a line break and the doubled backslash into a single one.
        const QByteArray escapes =
            (u"{\"date\": \"2027-01-15\", \"cat\": \"event\", \"title\": \"Parents' evening, "
             u"Year 9; bring "
             u"reports\", "
             u"\"label\": \"Meeting\", \"time\": \"17:30\", \"endTime\": \"19:00\", \"class\": \""_s +
             names + u"\", \"desc\": \"Hall A\\nHall B, upstairs; room 2\\\\3\"}"_s)
                .toUtf8();
        // What must remain once the JSON and iCalendar escapes are undone, in the order label,
        // class, description, school. The literal's doubled backslash is one character, as in the
        // decoded record.
        const QString escapedDescription =
            u"Meeting\nClass: "_s + names + u"\nHall A\nHall B, upstairs; room 2\\3\nSchool: North High"_s;
        // Lagos is one hour ahead of UTC, so 17:30 to 19:00 is 16:30 to 18:00 UTC. Berlin has the
        // same offset in January, which is why khal shows the clock times unchanged.
        QTest::newRow("texts iCalendar escapes, on the school's clock")
            << int(Source::entry) << escapes << u"Africa/Lagos"_s << QDate(2027, 1, 15)
            << u"2027-01-15 17:30\t2027-01-15 19:00"_s
            << Seen{u"event-"_s,
                    u"Parents' evening, Year 9; bring reports"_s,
                    escapedDescription,
                    {},
                    {},
                    u"OPAQUE"_s,
                    u"Z:Africa/Lagos:20270115T173000=20270115T163000Z"_s,
                    u"Z:Africa/Lagos:20270115T190000=20270115T180000Z"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // The same record as above with an empty zone: the times carry neither a TZID nor a Z, and
        // khal places them on its local clock.
        QTest::newRow("no zone in the answer: floating clock times")
            << int(Source::entry) << escapes << QString() << QDate(2027, 1, 15)
            << u"2027-01-15 17:30\t2027-01-15 19:00"_s
            << Seen{u"event-"_s,
                    u"Parents' evening, Year 9; bring reports"_s,
                    escapedDescription,
                    {},
                    {},
                    u"OPAQUE"_s,
                    u"F:20270115T173000"_s,
                    u"F:20270115T190000"_s,
                    {},
                    u"U:20270104T103000Z"_s};
        // The event becomes all-day and the unreadable words open the description, so nothing the
        // school wrote is lost. Unlike a holiday it stays opaque.
        QTest::newRow("a time that cannot be read: the day, the time in the text")
            << int(Source::entry)
            << QByteArray(
                   R"({"date": "2027-01-22", "cat": "event", "title": "Sports day", "time": "after lunch"})")
            << u"Africa/Lagos"_s << QDate(2027, 1, 22) << u"2027-01-22\t2027-01-22"_s
            << Seen{u"event-"_s,
                    u"Sports day"_s,
                    u"after lunch\nSchool: North High"_s,
                    {},
                    {},
                    u"OPAQUE"_s,
                    u"D:20270122"_s,
                    u"D:20270123"_s,
                    {},
                    u"U:20270104T103000Z"_s};
    }

    // The file of the row's record.
    QByteArray _file() {
        // Reads the current row, so this works only inside a test whose table has these three
        // columns.
        QFETCH(int, source);
        QFETCH(QByteArray, json);
        QFETCH(QString, zone);
        const auto event = _event(Source(source), json, zone);
        // No event gives empty bytes, which readBackWithLibical checks for before it parses.
        if (!event)
            return {};
        return calendarFile({*event}, host, stamp);
    }

    // Calendar entries without an id of their own have a UID made from what
    // they are: the table gives its start.
    static void _compare(Seen seen, const Seen& expected) {
        // An expected UID without an @ is only a prefix. The start and the school-and-host tail
        // are checked, then the expected value is put in place so that the remaining fields can be
        // compared in one go. A failed check returns from this function only, but the test is
        // still marked as failed.
        if (!expected.uid.contains(u'@')) {
            QVERIFY2(seen.uid.startsWith(expected.uid) &&
                         seen.uid.endsWith(u".north-high@learn.example.org"_s),
                     qPrintable(seen.uid));
            seen.uid = expected.uid;
        }
        QCOMPARE(seen, expected);
    }

    QString _save(const QByteArray& bytes) {
        // Named after the row, so all-day holiday becomes all-day-holiday.ics. Tests sharing a row
        // name overwrite each other's file, which is fine as each saves just before reading.
        const QString path =
            files_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".ics"_s);
        QFile file(path);
        // QVERIFY cannot be used in a function that returns a value, so a failed or short write
        // ends the whole run.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // QTest runs this before any row. The expected links start with this address, so it has to be
    // set before an event is built.
    void initTestCase() {
        Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
        QVERIFY(files_.isValid());
    }

    void readBackWithLibical_data() { _cases(); }
    void readBackWithLibical() {
        QFETCH(Seen, expected);
        QFETCH(QString, zone);
        const QByteArray bytes = _file();
        QVERIFY(!bytes.isEmpty());
        // iCalendar lines end in CR LF; this checks the first and last line together with their
        // endings.
        QVERIFY2(bytes.startsWith("BEGIN:VCALENDAR\r\n") && bytes.endsWith("END:VCALENDAR\r\n"),
                 bytes.constData());
        // Splitting at LF leaves the CR on each piece, and the empty piece after the last line
        // passes.
        for (const QByteArray& line : bytes.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData());   // 75 octets and the CR
        // A fold inside a multi-byte letter would leave invalid UTF-8, which decoding replaces
        // with another character, so the round trip would give different bytes.
        QVERIFY(QString::fromUtf8(bytes).toUtf8() == bytes); // no character cut by folding

        Component calendar;
        const QList<Seen> seen = _readWithLibical(bytes, &calendar);
        QCOMPARE(seen.size(), 1);
        _compare(seen.first(), expected);
        QCOMPARE(_text(calendar.get(), ICAL_VERSION_PROPERTY), u"2.0"_s);
        QCOMPARE(_text(calendar.get(), ICAL_METHOD_PROPERTY), u"PUBLISH"_s);
        QVERIFY(_plainText(calendar.get(), ICAL_PRODID_PROPERTY).contains(u"ORLAVI"_s));
        // A zone that the times use is defined in the file itself.
        const bool zoned = expected.dtstart.startsWith(u"Z:"_s);
        // Start and end both name the zone, yet it must be defined just once. Dates, UTC times and
        // floating times must bring no zone definition at all.
        QCOMPARE(icalcomponent_count_components(calendar.get(), ICAL_VTIMEZONE_COMPONENT), zoned ? 1 : 0);
        if (zoned)
            QVERIFY(icalcomponent_get_timezone(calendar.get(), zone.toUtf8().constData()));
    }

    void readByPythonIcalendar_data() { _cases(); }
    void readByPythonIcalendar() {
        QFETCH(Seen, expected);
        const QString path = _save(_file());
        QProcess python;
        python.start(_python(), {_reader(), path});
        // A missing interpreter skips the test instead of failing it, since it says nothing about
        // the file.
        if (!python.waitForStarted())
            QSKIP("python3 cannot be run (Debian: python3-icalendar)");
        QVERIFY(python.waitForFinished(60'000));
        // Exit code 3 is how the reader script reports the missing module; any other non-zero code
        // is a real failure, shown with the script's error output.
        if (python.exitCode() == 3)
            QSKIP("python3-icalendar is not installed");
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // The script prints one JSON object per event on a line of its own. Trimming removes the
        // final newline, which would otherwise count as a second, empty line.
        const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(lines.first()).object();
        // A key that is missing or null reads as an empty string, the same form an absent property
        // has in the tables.
        const Seen seen{o[u"uid"].toString(),     o[u"summary"].toString(), o[u"description"].toString(),
                        o[u"url"].toString(),     o[u"status"].toString(),  o[u"transp"].toString(),
                        o[u"dtstart"].toString(), o[u"dtend"].toString(),   o[u"duration"].toString(),
                        o[u"dtstamp"].toString()};
        _compare(seen, expected);
    }

    void importedIntoKhal_data() { _cases(); }
    void importedIntoKhal() {
        QFETCH(Seen, expected);
        QFETCH(QDate, day);
        QFETCH(QString, khalTimes);
        if (QStandardPaths::findExecutable(u"khal"_s).isEmpty())
            QSKIP("khal is not installed");
        const QString path = _save(_file());
        // A new home for each row, so the listing can hold nothing but the event just imported.
        QTemporaryDir home;
        Khal khal(home.path());
        QVERIFY2(khal.import(path), qPrintable(khal.failure));
        const QStringList listed = khal.list(day);
        QCOMPARE(listed.size(), 1);
        const QStringList fields = listed.first().split(u'\t');
        QCOMPARE(fields.size(), 4);
        // Works for both kinds of expected UID, the complete ones and the prefixes, because a
        // string also starts with itself.
        QVERIFY2(fields[0].startsWith(expected.uid), qPrintable(fields[0]));
        // The two time columns are joined again with the tab that the split removed, to match the
        // form in the table.
        QCOMPARE(fields[1] + u'\t' + fields[2], khalTimes);
        QCOMPARE(fields[3], expected.summary);
    }

    // A month of many kinds in one file: every event read by each reader, and
    // importing the same export again (as after a change) leaves one of each.
    void monthImportedTwiceHasNoCopies() {
        if (QStandardPaths::findExecutable(u"khal"_s).isEmpty())
            QSKIP("khal is not installed");
        const QList<CalendarEntry> entries = readAll<CalendarEntry>(asList(JsonRef(Json::parse(R"([
            {"date": "2027-01-04", "end": "2027-04-02", "cat": "term", "title": "Second term"},
            {"date": "2027-01-05", "cat": "live", "title": "Mathematics", "time": "09:00", "endTime": "09:45",
             "label": "Live class", "class": "JSS 2 Gold"},
            {"date": "2027-01-05", "cat": "assignment", "title": "Essay due", "time": "17:00", "label": "Work due"},
            {"date": "2027-01-18", "cat": "holiday", "title": "Founders\u0027 Day"}])"))));
        // Four entries must give four events. The entries have no ids, so their UIDs are made from
        // their contents.
        const QList<CalendarEvent> events = calendarMonthEvents(entries, slug, school, u"Africa/Lagos"_s);
        QCOMPARE(events.size(), 4);
        const QByteArray first = calendarFile(events, host, stamp);
        // The same month exported later, its live class moved by half an hour.
        QList<CalendarEvent> moved = events;
        // Relies on the events keeping the order of the entries, which makes index 1 the live
        // class. Only its times change, from 09:00–09:45 to 09:30–10:15; its id stays, so the UID
        // does too.
        moved[1].start.time = QTime(9, 30);
        moved[1].end.time = QTime(10, 15);
        // The second export is stamped a day later, as a real one would be.
        const QByteArray second = calendarFile(moved, host, stamp.addDays(1));

        QTemporaryDir home;
        Khal khal(home.path());
        QVERIFY2(khal.import(_saveAs(u"first.ics"_s, first)), qPrintable(khal.failure));
        // The same bytes under another file name: khal has to recognise the events by their UIDs,
        // not by where they came from.
        QVERIFY2(khal.import(_saveAs(u"again.ics"_s, first)), qPrintable(khal.failure));
        QCOMPARE(khal.filesInCalendar(), 4);
        QVERIFY2(khal.import(_saveAs(u"changed.ics"_s, second)), qPrintable(khal.failure));
        // Still four: the moved class must replace its earlier copy, not stand beside it.
        QCOMPARE(khal.filesInCalendar(), 4);
        const QStringList day = khal.list(QDate(2027, 1, 5));
        QCOMPARE(day.size(), 3); // the term, the class, the work due
        // The title is the last column, so the leading tab ties the match to its beginning. The
        // count is checked before the line itself is taken.
        QCOMPARE(day.filter(u"\tMathematics"_s).size(), 1);
        QVERIFY2(day.filter(u"\tMathematics"_s).first().contains(u"2027-01-05 09:30\t2027-01-05 10:15"_s),
                 qPrintable(day.join(u'\n')));
        QCOMPARE(_readWithLibical(second).size(), 4);
    }

    // Kind, id and school each take part in the UID: changing only the school or only the kind
    // must change it.
    void uidsTellEventsApart() {
        CalendarEvent a{.kind = u"live"_s, .id = u"42"_s, .school = u"north-high"_s};
        CalendarEvent otherSchool = a;
        otherSchool.school = u"riverside"_s;
        CalendarEvent otherKind = a;
        otherKind.kind = u"exam"_s;
        // Characters with a meaning in the UID or outside plain names are percent-encoded: a space
        // becomes %20, @ becomes %40 and a slash %2F. The only bare @ is then the one before the
        // host.
        CalendarEvent odd{.kind = u"live"_s, .id = u"4 2@x"_s, .school = u"a/b"_s};
        QCOMPARE(calendarUid(a, host), u"live-42.north-high@learn.example.org"_s);
        QCOMPARE(calendarUid(otherSchool, host), u"live-42.riverside@learn.example.org"_s);
        QCOMPARE(calendarUid(otherKind, host), u"exam-42.north-high@learn.example.org"_s);
        QCOMPARE(calendarUid(odd, host), u"live-4%202%40x.a%2Fb@learn.example.org"_s);
        // An entry without an id keeps its UID when the month it is exported from changes.
        const auto term = [](const char* date) {
            return calendarEntryEvent(
                CalendarEntry::read(Record(
                    Json{{"date", date}, {"end", "2027-04-02"}, {"cat", "term"}, {"title", "Second term"}})),
                slug, school, {});
        };
        // Title, category and end are equal and only the start differs, so equal ids show that the
        // start plays no part in them.
        QCOMPARE(term("2027-01-04")->id, term("2027-02-01")->id);
    }

    void fileNames_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("live class")
            << int(Source::live)
            << QByteArray(R"({"title": "Mathematics", "starts_at": "2027-01-05T09:00:00+01:00"})")
            << u"Mathematics live class 2027-01-05.ics"_s;
        // Without a title the name starts with the kind itself, capitalised.
        QTest::newRow("untitled live class")
            << int(Source::live) << QByteArray(R"({"starts_at": "2027-01-05T09:00:00+01:00"})")
            << u"Live class 2027-01-05.ics"_s;
        QTest::newRow("deadline") << int(Source::deadline)
                                  << QByteArray(R"({"title": "Essay on rivers", "due_at": "2027-01-20"})")
                                  << u"Essay on rivers due 2027-01-20.ics"_s;
        // A record of kind quiz is also called a test in the file name; the row below shows exam
        // as the other word.
        QTest::newRow("test window") << int(Source::exam)
                                     << QByteArray(R"({"title": "Algebra quiz", "kind": "quiz",
                                                       "opens_at": "2027-01-12T08:00:00Z"})")
                                     << u"Algebra quiz test 2027-01-12.ics"_s;
        // With no opening time the date in the name comes from the closing time.
        QTest::newRow("exam closing only")
            << int(Source::exam) << QByteArray(R"({"title": "Finals", "kind": "exam",
                                                             "closes_at": "2027-06-30T15:00:00Z"})")
            << u"Finals exam 2027-06-30.ics"_s;
    }
    void fileNames() {
        QFETCH(int, source);
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        const Record record(Json::parse(json.toStdString()));
        switch (Source(source)) {
        case Source::live:
            QCOMPARE(liveClassFileName(LiveClass::read(record)), name);
            break;
        case Source::deadline:
            QCOMPARE(deadlineFileName(Assignment::read(record)), name);
            break;
        // Takes the exam rows; this table has no calendar entries.
        default:
            QCOMPARE(examWindowFileName(Exam::read(record)), name);
        }
        QCOMPARE(calendarMonthFileName(QDate(2027, 1, 1)), u"Calendar January 2027.ics"_s);
    }

    // Each kind of record with its time missing, null or unreadable, including a 30 February that
    // has the right form but does not exist.
    void nothingToPlaceGivesNoEvent_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("live class without a start") << int(Source::live) << QByteArray(R"({"id": 1})");
        QTest::newRow("live class with an unreadable start")
            << int(Source::live) << QByteArray(R"({"id": 1, "starts_at": "soon"})");
        QTest::newRow("no deadline") << int(Source::deadline) << QByteArray(R"({"id": 1, "due_at": null})");
        QTest::newRow("test without times") << int(Source::exam) << QByteArray(R"({"id": 1})");
        QTest::newRow("entry without a date") << int(Source::entry) << QByteArray(R"({"title": "x"})");
        QTest::newRow("entry with an impossible date")
            << int(Source::entry) << QByteArray(R"({"date": "2027-02-30", "title": "x"})");
    }
    void nothingToPlaceGivesNoEvent() {
        QFETCH(int, source);
        QFETCH(QByteArray, json);
        // The result must be nullopt, not an event with an empty or invented date. The zone is
        // left empty because no row gets as far as using it.
        QVERIFY(!_event(Source(source), json, {}));
    }

    // Ends that cannot be written as given are left out rather than written wrong.
    void endsBeforeTheirStartAreLeftOut() {
        // The closing time is a day before the opening. The event is kept with its start, and
        // DTEND has to be missing from the file, which reads back as an empty string.
        const auto exam =
            examWindowEvent(Exam::read(Record(Json::parse(R"({"id": 1, "opens_at": "2027-01-12T08:00:00Z",
                                                                 "closes_at": "2027-01-11T08:00:00Z"})"))),
                            slug, school);
        QVERIFY(exam);
        const QList<Seen> seen = _readWithLibical(calendarFile({*exam}, host, stamp));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().dtstart, u"U:20270112T080000Z"_s);
        QCOMPARE(seen.first().dtend, QString());
    }

    // A zone name that is not known gives the same result as no zone: 08:00 stays 08:00 as a
    // floating time, with no TZID and no zone definition.
    void unknownZoneFloats() {
        const auto entry =
            calendarEntryEvent(CalendarEntry::read(Record(
                                   Json::parse(R"({"date": "2027-01-15", "title": "x", "time": "08:00"})"))),
                               slug, school, u"Mars/Olympus_Mons"_s);
        const QByteArray bytes = calendarFile({*entry}, host, stamp);
        QCOMPARE(_readWithLibical(bytes).first().dtstart, u"F:20270115T080000"_s);
        QVERIFY(!bytes.contains("VTIMEZONE"));
    }

private:
    // Like _save but with a name of the caller's choosing, for the test that writes several files
    // without a row. It stands outside the private slots because QTest would run a slot as a test.
    QString _saveAs(const QString& name, const QByteArray& bytes) {
        const QString path = files_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// The moc file is included after the class because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
ORLAVI_TEST_MAIN(TestCalendarFile)
#include "test_calendar_file.moc"
