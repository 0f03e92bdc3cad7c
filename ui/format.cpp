/*
 * Turns time stamps and numbers into short English texts. One strict parser reads the stamps and
 * keeps the date, the time and the zone offset apart. parseTime moves its result into local time,
 * and the relative and calendar texts build on that; dayText takes the date straight from the
 * parser, so no zone can shift it. Unreadable input travels up as nullopt and ends as an empty
 * string.
 */
#include "ui/format.h"

#include "ui/now.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A time stamp as the service wrote it: its date and time, and its zone offset
// in seconds when it named one.
struct Stamp {
    QDate date;
    QTime time;
    std::optional<int> offset;
};

std::optional<Stamp> _parse(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Groups 1 to 3 are the date, 4 to 7 the time down to the fraction, 8 the zone. The zone sits
    // inside the optional time part, so a bare date followed by a zone does not match.
    static const QRegularExpression iso(
        uR"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)"
        uR"(\s*([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)"_s);
    const auto m = iso.match(text->trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    Stamp stamp;
    stamp.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!stamp.date.isValid())
        return std::nullopt;
    stamp.time = QTime(0, 0);
    if (m.hasCaptured(4)) {
        // Cut or padded to three digits, never rounded: ".5" gives 500 ms and ".123987" gives 123.
        const int ms = m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
        stamp.time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                           m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        // The pattern checks digits, not ranges, so an hour of 24 or a second of 60 is refused
        // here.
        if (!stamp.time.isValid())
            return std::nullopt;
    }
    if (m.hasCaptured(8)) {
        const QString zone = m.captured(8);
        if (zone.compare(u"Z"_s, Qt::CaseInsensitive) == 0) {
            stamp.offset = 0;
        } else {
            const QString digits = zone.mid(1).remove(u':');
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            // The sign covers hours and minutes together: "+05:30" gives 19800 seconds and
            // "-03:30" gives -12600.
            stamp.offset = (zone.startsWith(u'-') ? -1 : 1) * (hours * 3600 + minutes * 60);
        }
    }
    return stamp;
}

const QStringList& _shortDays() {
    static const QStringList names{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
    return names;
}

const QStringList& _shortMonths() {
    static const QStringList names{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                   u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    return names;
}

QString _year(int year) {
    return u"%1"_s.arg(year, 4, 10, QChar(u'0'));
}

// "1 minute", "5 hours": the number and the unit, plural unless the number is 1.
QString _phrase(qint64 n, const QString& unit) {
    return u"%1 %2%3"_s.arg(n).arg(unit, n == 1 ? QString() : u"s"_s);
}

} // namespace

std::optional<QDateTime> parseTime(const std::optional<QString>& text) {
    const auto stamp = _parse(text);
    if (!stamp)
        return std::nullopt;
    if (!stamp->offset)
        return QDateTime(stamp->date, stamp->time, Qt::LocalTime);
    return QDateTime(stamp->date, stamp->time, Qt::OffsetFromUTC, *stamp->offset).toLocalTime();
}

QString relative(const std::optional<QString>& text) {
    const auto t = parseTime(text);
    if (!t)
        return {};
    const qint64 d = currentTime().msecsTo(*t);
    const bool past = d < 0;
    // Whole minutes, rounded down, choose the unit; hours and days are then rounded to the
    // nearest, halves up. So 59 seconds ago is "just now", 90 minutes ago "2 hours ago", and 1439
    // minutes ago still "24 hours ago".
    const qint64 m = std::llabs(d) / 60000;

    QString phrase;
    if (m < 1)
        return past ? u"just now"_s : u"now"_s;
    if (m < 60)
        phrase = _phrase(m, u"minute"_s);
    else if (m < 1440)
        phrase = _phrase(std::llround(double(m) / 60.0), u"hour"_s);
    else
        phrase = _phrase(std::llround(double(m) / 1440.0), u"day"_s);
    return past ? phrase + u" ago"_s : u"in "_s + phrase;
}

QString when(const std::optional<QString>& text, bool time) {
    const auto t = parseTime(text);
    if (!t)
        return {};
    const QDate date = t->date();
    QString result =
        u"%1 %2 %3"_s.arg(shortDayName(date.dayOfWeek())).arg(date.day()).arg(shortMonthName(date.month()));
    // Both years are taken after the move to local time, which matters around New Year.
    if (date.year() != currentTime().date().year())
        result += u' ' + _year(date.year());
    if (time)
        result += u", "_s + clock(*t);
    return result;
}

QString clock(const QDateTime& t) {
    const int hour = t.time().hour();
    // Hours 0 and 12 both show as 12; 15 shows as 3.
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    return u"%1:%2 %3"_s.arg(dial).arg(two(t.time().minute()), hour < 12 ? u"am"_s : u"pm"_s);
}

QString two(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString dayText(const std::optional<QString>& text) {
    // "2025-03-04T23:30:00Z" gives "4 Mar 2025" even where the local date is already the 5th.
    const auto stamp = _parse(text);
    if (!stamp)
        return {};
    return u"%1 %2 %3"_s.arg(stamp->date.day())
        .arg(shortMonthName(stamp->date.month()), _year(stamp->date.year()));
}

QString monthName(int n) {
    static const QStringList names{u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                   u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                   u"September"_s, u"October"_s,  u"November"_s, u"December"_s};
    // Checked first, because at() must not be given an index outside the list.
    return n >= 1 && n <= 12 ? names.at(n - 1) : QString();
}

QString shortDayName(int dayOfWeek) {
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? _shortDays().at(dayOfWeek - 1) : QString();
}

QString shortMonthName(int month) {
    return month >= 1 && month <= 12 ? _shortMonths().at(month - 1) : QString();
}

QString fileSize(qint64 bytes) {
    // A size below nothing reads as nothing.
    bytes = std::max<qint64>(0, bytes);
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    // Dividing by powers of two is exact, so "halves up" is exact too.
    if (bytes < 1024 * 1024)
        return u"%1 KB"_s.arg(qint64(std::floor(double(bytes) / 1024.0 + 0.5)));
    // Counted in whole tenths, so that rounding carries over: 2.96 MB becomes 30 tenths and reads
    // "3.0 MB". There is no larger unit: 5 GB reads "5120.0 MB".
    const auto tenths = qint64(std::floor(double(bytes) / (1024.0 * 1024.0) * 10.0 + 0.5));
    return u"%1.%2 MB"_s.arg(tenths / 10).arg(tenths % 10);
}
