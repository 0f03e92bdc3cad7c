// Formatting of times and numbers, run in Europe/Berlin and Asia/Kolkata (a
// half-hour offset). "Now" is 12:00:00 local time on Tuesday 4 March 2025.

#include "runner/test_registry.h"
#include "support/clock.h"
#include "ui/format.h"

#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The literal stamps in the tables are measured from this instant. Local time makes it the same
// wall-clock noon in both zones, so stamps without a zone need one expectation only. Its year also
// matters: `when` leaves out 2025 and prints other years.
const QDateTime noon(QDate(2025, 3, 4), QTime(12, 0), Qt::LocalTime);

// A local time stamp as the service writes one without a zone.
QString localStamp(const QDateTime& t) {
    // The pattern writes no offset, so the reader of the stamp has to take it as local time.
    return t.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// Picks the expected text for stamps that carry an offset. Any zone but Kolkata counts as Berlin
// here, which holds only because zoneIsOneOfTheTwo fails a run elsewhere.
bool inKolkata() {
    return QTimeZone::systemTimeZoneId() == "Asia/Kolkata";
}

} // namespace

// The slots share their names with the functions they test, so the calls need the leading `::`;
// without it the member would be found first. Qt Test builds a table before init() runs for its
// rows, so the tables count from `noon` and not from the clock.
class TestFormat : public QObject {
    Q_OBJECT

    std::unique_ptr<TestClock> clock_;

private slots:
    // Runs before each table row as well as each plain test, so the time advanced in
    // relativeFollowsTheClock does not reach the next test.
    void init() { clock_ = std::make_unique<TestClock>(noon); }
    // Assigning in init() would build the new clock before destroying the old one. Resetting here
    // keeps two from existing at once.
    void cleanup() { clock_.reset(); }

    void zoneIsOneOfTheTwo() {
        // The table below has expectations for both zones; running elsewhere would
        // test nothing about them.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        QVERIFY2(zone == "Europe/Berlin" || zone == "Asia/Kolkata", zone.constData());
    }

    // Minutes are cut off, while hours and days round half up. 59 min 59 s stays 59 minutes, 89
    // min is 1 hour and 90 min is 2. Days begin at 1440 min: 1439 min still reads as 24 hours,
    // 2159 / 1440 is just under 1.5 and gives 1 day, and 2160 / 1440 is 1.5 and gives 2.
    void relative_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("expected");
        auto minutes = [](qint64 m) { return localStamp(noon.addSecs(m * 60)); };
        QTest::newRow("30 s before") << u"2025-03-04T11:59:30"_s << u"just now"_s;
        // Less than a minute ahead reads "now", as does no difference at all; only the past side
        // says "just now".
        QTest::newRow("40 s ahead") << u"2025-03-04T12:00:40"_s << u"now"_s;
        QTest::newRow("this instant") << localStamp(noon) << u"now"_s;
        QTest::newRow("1 minute before") << u"2025-03-04T11:59:00"_s << u"1 minute ago"_s;
        QTest::newRow("59 min 59 s before") << u"2025-03-04T11:00:01"_s << u"59 minutes ago"_s;
        QTest::newRow("89 min before") << u"2025-03-04T10:31:00"_s << u"1 hour ago"_s;
        QTest::newRow("90 min before") << u"2025-03-04T10:30:00"_s << u"2 hours ago"_s;
        QTest::newRow("2 minutes ahead") << minutes(2) << u"in 2 minutes"_s;
        QTest::newRow("1439 min ahead") << minutes(1439) << u"in 24 hours"_s;
        QTest::newRow("1440 min ahead") << minutes(1440) << u"in 1 day"_s;
        QTest::newRow("2159 min ahead") << minutes(2159) << u"in 1 day"_s;
        QTest::newRow("2160 min ahead") << minutes(2160) << u"in 2 days"_s;
        QTest::newRow("a year before") << u"2024-03-04T12:00:00"_s << u"365 days ago"_s;
        // The digits are converted to UTC before the Z is written. Noon in Berlin is 11:00 UTC, so
        // the stamp ends in 10:55:00Z; in Kolkata it ends in 06:25:00Z.
        QTest::newRow("UTC, 5 min before")
            << noon.toUTC().addSecs(-300).toString(u"yyyy-MM-ddTHH:mm:ssZ"_s) << u"5 minutes ago"_s;
        // 19800 s is 5 h 30 min. In Berlin noon becomes 16:30+05:30, and three hours on the stamp
        // reads 19:30+05:30.
        QTest::newRow("+05:30, 3 hours ahead")
            << noon.toOffsetFromUtc(19800).addSecs(3 * 3600).toString(Qt::ISODate) << u"in 3 hours"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("not a date") << u"yesterday"_s << QString();
    }
    void relative() {
        QFETCH(QString, stamp);
        QFETCH(QString, expected);
        QCOMPARE(::relative(stamp), expected);
    }

    void relativeOfNothing() { QCOMPARE(::relative(std::nullopt), QString()); }

    // The stamp stays fixed while the clock moves, so the second answer is right only if "now" is
    // read again on each call.
    void relativeFollowsTheClock() {
        const QString stamp = u"2025-03-04T12:00:00"_s;
        QCOMPARE(::relative(stamp), u"now"_s);
        clock_->advance(3 * 3600);
        QCOMPARE(::relative(stamp), u"3 hours ago"_s);
    }

    void when_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("afternoon") << u"2025-03-04T15:05:00"_s << true << u"Tue 4 Mar, 3:05 pm"_s;
        QTest::newRow("date only") << u"2025-03-04T15:05:00"_s << false << u"Tue 4 Mar"_s;
        QTest::newRow("past year, after midnight")
            << u"2024-03-04T00:07:00"_s << true << u"Mon 4 Mar 2024, 12:07 am"_s;
        QTest::newRow("half past noon") << u"2025-03-04T12:30:00"_s << true << u"Tue 4 Mar, 12:30 pm"_s;
        QTest::newRow("a bare date is local midnight") << u"2025-03-09"_s << true << u"Sun 9 Mar, 12:00 am"_s;
        // The fraction is dropped, not rounded: rounding up would move the text to midnight on 1
        // January 2026.
        QTest::newRow("space and fractions")
            << u"2025-12-31 23:59:59.999999"_s << true << u"Wed 31 Dec, 11:59 pm"_s;
        QTest::newRow("next year") << u"2026-01-01T09:00:00"_s << false << u"Thu 1 Jan 2026"_s;
        // 23:30 UTC is 00:30 the next day in Berlin (+1 h) and 05:00 the next day in Kolkata
        // (+5:30), so the weekday and date change too.
        QTest::newRow("UTC moves into the zone")
            << u"2025-03-04T23:30:00Z"_s << true
            << (inKolkata() ? u"Wed 5 Mar, 5:00 am"_s : u"Wed 5 Mar, 12:30 am"_s);
        QTest::newRow("half-hour offset")
            << u"2025-03-04T17:30:00+05:30"_s << true
            << (inKolkata() ? u"Tue 4 Mar, 5:30 pm"_s : u"Tue 4 Mar, 1:00 pm"_s);
        // 10:00 at -02:00 is 12:00 UTC, the same instant as 17:30+05:30 in the row above, so both
        // rows expect the same texts.
        QTest::newRow("compact offset") << u"2025-03-04T10:00:00-0200"_s << true
                                        << (inKolkata() ? u"Tue 4 Mar, 5:30 pm"_s : u"Tue 4 Mar, 1:00 pm"_s);
        QTest::newRow("empty") << QString() << true << QString();
        // An impossible date gives an empty text; it is not rolled over into March.
        QTest::newRow("no such day") << u"2025-02-30T10:00:00"_s << true << QString();
        QTest::newRow("no such hour") << u"2025-03-04T25:00:00"_s << true << QString();
        QTest::newRow("trailing words") << u"2025-03-04T10:00:00 tomorrow"_s << true << QString();
    }
    void when() {
        QFETCH(QString, stamp);
        QFETCH(bool, time);
        QFETCH(QString, expected);
        QCOMPARE(::when(stamp, time), expected);
    }

    // The date is taken as written, with no move into the local zone. 23:30Z on 4 March is already
    // 5 March in both zones, yet the text keeps the 4th.
    void dayText_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << u"2025-03-04"_s << u"4 Mar 2025"_s;
        QTest::newRow("late UTC evening stays on its date") << u"2025-03-04T23:30:00Z"_s << u"4 Mar 2025"_s;
        // This instant is 15:15 UTC on 4 March, so converting it would print the 4th in both
        // zones.
        QTest::newRow("early with an offset stays on its date")
            << u"2025-03-05T00:15:00+09:00"_s << u"5 Mar 2025"_s;
        QTest::newRow("year always shown") << u"2025-12-25"_s << u"25 Dec 2025"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("not a date") << u"soon"_s << QString();
    }
    void dayText() {
        QFETCH(QString, stamp);
        QFETCH(QString, expected);
        QCOMPARE(::dayText(stamp), expected);
    }

    // Hours 0 and 12 both print as 12, and seconds are cut off: 9:05:59 is still 9:05.
    void clock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << QTime(0, 0) << u"12:00 am"_s;
        QTest::newRow("morning") << QTime(9, 5, 59) << u"9:05 am"_s;
        QTest::newRow("noon") << QTime(12, 0) << u"12:00 pm"_s;
        QTest::newRow("last minute") << QTime(23, 59) << u"11:59 pm"_s;
    }
    void clock() {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(::clock(QDateTime(QDate(2025, 3, 4), time)), expected);
    }

    // The functions are called while the table is built, so one test body can compare the results
    // of four different functions.
    void numbers_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two 7") << two(7) << u"07"_s;
        QTest::newRow("two 0") << two(0) << u"00"_s;
        QTest::newRow("two 12") << two(12) << u"12"_s;
        // Two digits are the least, not the most: longer numbers are left whole.
        QTest::newRow("two 123") << two(123) << u"123"_s;
        QTest::newRow("month 1") << monthName(1) << u"January"_s;
        QTest::newRow("month 9") << monthName(9) << u"September"_s;
        QTest::newRow("month 12") << monthName(12) << u"December"_s;
        QTest::newRow("size 0") << fileSize(0) << u"0 B"_s;
        QTest::newRow("size 1023") << fileSize(1023) << u"1023 B"_s;
        QTest::newRow("size 1024") << fileSize(1024) << u"1 KB"_s;
        QTest::newRow("size 1536 (half up)") << fileSize(1536) << u"2 KB"_s;
        // 2560 / 1024 is exactly 2.5. Rounding halves to even would give 2 here, though it would
        // also give 2 for the 1.5 above.
        QTest::newRow("size 2560 (half up)") << fileSize(2560) << u"3 KB"_s;
        // The unit is chosen from the byte count before rounding: one byte short of 1 MB is
        // 1023.999 KB, which rounds to 1024 KB.
        QTest::newRow("size 1048575") << fileSize(1048575) << u"1024 KB"_s;
        QTest::newRow("size 1048576") << fileSize(1048576) << u"1.0 MB"_s;
        QTest::newRow("size 5.5 million") << fileSize(5500000) << u"5.2 MB"_s;
        // 1310720 / 1048576 is exactly 1.25, a tie that has to go up to 1.3.
        QTest::newRow("size 1.25 MB (half up)") << fileSize(1310720) << u"1.3 MB"_s;
        // The LL suffix is needed because 3 << 30 does not fit in a 32-bit int.
        QTest::newRow("size 3 GB stays in MB") << fileSize(3LL << 30) << u"3072.0 MB"_s;
    }
    void numbers() {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
