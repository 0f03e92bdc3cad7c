// The dashboards' display texts: compact figures, status pills, greetings and
// first names.

#include "api/json.h"
#include "dash/dash_text.h"
#include "records/shapes.h"
#include "support/clock.h"
#include "support/harness.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the dashboards' text helpers by comparing their output with literal expected strings. Qt
// Test runs each slot ending in _data first to fill a table, then calls the slot of the same base
// name once for every row, which fetches its columns by name. Column names and types must
// therefore match between the two. The rows sit mostly at the edges where a text changes form, so
// moving a threshold or a rounding rule shows up as one named row failing. The slots share no
// fields and can run singly.
class TestDashText : public QObject {
    Q_OBJECT
private slots:
    void compactWhole_data();
    void compactWhole();
    void compactReal_data();
    void compactReal();
    void statusPill_data();
    void statusPill();
    void greetingAtBoundaries_data();
    void greetingAtBoundaries();
    void greetingReadsTheClock();
    void firstName_data();
    void firstName();
};

// The form depends on the size without its sign: grouped digits below 100,000, whole thousands
// with K below a million, one decimal with M below ten million, and whole millions above that.
void TestDashText::compactWhole_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << u"0"_s;
    QTest::newRow("999") << qint64(999) << u"999"_s;
    QTest::newRow("1234") << qint64(1234) << u"1,234"_s;
    QTest::newRow("12345") << qint64(12345) << u"12,345"_s;
    QTest::newRow("99,999") << qint64(99999) << u"99,999"_s;
    QTest::newRow("100,000") << qint64(100000) << u"100K"_s;
    QTest::newRow("123,456") << qint64(123456) << u"123K"_s;
    QTest::newRow("100,500 rounds half up") << qint64(100500) << u"101K"_s;
    // The unit is chosen before rounding: 999,999 is below a million, so it stays in thousands,
    // and 999.999 rounds to 1000K instead of moving up to 1.0M.
    QTest::newRow("999,999") << qint64(999999) << u"1000K"_s;
    QTest::newRow("1,000,000") << qint64(1000000) << u"1.0M"_s;
    QTest::newRow("1,250,000") << qint64(1250000) << u"1.3M"_s;
    // 1.45 has no exact binary form and is stored slightly low, so dividing first and then
    // formatting to one decimal can give 1.4. The row demands the decimal half be rounded up to
    // 1.5.
    QTest::newRow("1,450,000 is a true half") << qint64(1450000) << u"1.5M"_s;
    QTest::newRow("4,549,999") << qint64(4549999) << u"4.5M"_s;
    // The same rule one step up: below ten million the decimal is kept, so 9.999999 becomes 10.0M,
    // while exactly ten million reads 10M.
    QTest::newRow("9,999,999") << qint64(9999999) << u"10.0M"_s;
    QTest::newRow("10,000,000") << qint64(10000000) << u"10M"_s;
    QTest::newRow("123,456,789") << qint64(123456789) << u"123M"_s;
    QTest::newRow("-1500") << qint64(-1500) << u"-1,500"_s;
    QTest::newRow("-250,000") << qint64(-250000) << u"-250K"_s;
    QTest::newRow("-1,250,000") << qint64(-1250000) << u"-1.3M"_s;
    // The lowest qint64 has no positive counterpart, so the size cannot be taken by plain
    // negation. 9,223,372,036,854.78 million rounds to ...855M.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << u"-9223372036855M"_s;
}

void TestDashText::compactWhole() {
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(compact(number), text);
    // A whole number given as a real reads the same.
    if (std::llabs(number) < (qint64(1) << 52))
        QCOMPARE(compact(double(number)), text);
}

void TestDashText::compactReal_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    // Rounding comes after the choice of form here too: 99,999.6 is under 100,000, so it is
    // written with grouped digits and becomes 100,000, not 100K.
    QTest::newRow("99,999.6") << 99999.6 << u"100,000"_s;
    // Rounding to even would give 2 here, so this row tells the two rules apart; 7.5 gives 8 under
    // both.
    QTest::newRow("2.5 away from zero") << 2.5 << u"3"_s;
    QTest::newRow("7.5") << 7.5 << u"8"_s;
    QTest::newRow("-2.5 away from zero") << -2.5 << u"-3"_s;
    // A value that rounds to zero must lose its minus sign as well.
    QTest::newRow("-0.4 reads 0") << -0.4 << u"0"_s;
    QTest::newRow("1234.49") << 1234.49 << u"1,234"_s;
    QTest::newRow("999,999.6") << 999999.6 << u"1000K"_s;
    // Guards against rounding twice: going to 1,250,000 first would then give 1.3M, but 1.2499999
    // rounds straight to 1.2M.
    QTest::newRow("1,249,999.9") << 1249999.9 << u"1.2M"_s;
    QTest::newRow("not a number") << std::nan("") << u"–"_s;
}

void TestDashText::compactReal() {
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(compact(number), text);
}

void TestDashText::statusPill_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("approved") << u"approved"_s << u"Approved"_s << Tone::good;
    QTest::newRow("active") << u"active"_s << u"Active"_s << Tone::good;
    QTest::newRow("paid") << u"paid"_s << u"Paid"_s << Tone::good;
    QTest::newRow("completed") << u"completed"_s << u"Completed"_s << Tone::good;
    QTest::newRow("graded") << u"graded"_s << u"Graded"_s << Tone::good;
    QTest::newRow("pending") << u"pending"_s << u"Pending"_s << Tone::warn;
    // A known status can have wording of its own; the general rule for underscores would have
    // produced "Info requested".
    QTest::newRow("info_requested") << u"info_requested"_s << u"More info asked"_s << Tone::warn;
    QTest::newRow("scheduled") << u"scheduled"_s << u"Scheduled"_s << Tone::warn;
    QTest::newRow("unpaid") << u"unpaid"_s << u"Unpaid"_s << Tone::warn;
    QTest::newRow("rejected") << u"rejected"_s << u"Rejected"_s << Tone::bad;
    QTest::newRow("suspended") << u"suspended"_s << u"Suspended"_s << Tone::bad;
    QTest::newRow("cancelled") << u"cancelled"_s << u"Cancelled"_s << Tone::bad;
    QTest::newRow("overdue") << u"overdue"_s << u"Overdue"_s << Tone::bad;
    QTest::newRow("live") << u"live"_s << u"Live"_s << Tone::info;
    QTest::newRow("in_review") << u"in_review"_s << u"In review"_s << Tone::neutral;
    // Unlisted statuses fall back to a neutral tone, with underscores turned into spaces and the
    // first character put in upper case.
    QTest::newRow("every underscore") << u"not_handed_in"_s << u"Not handed in"_s << Tone::neutral;
    QTest::newRow("rest unchanged") << u"waiting_ON_you"_s << u"Waiting ON you"_s << Tone::neutral;
    QTest::newRow("case-sensitive") << u"Approved"_s << u"Approved"_s << Tone::neutral;
    QTest::newRow("upper-case live") << u"LIVE"_s << u"LIVE"_s << Tone::neutral;
    // The first character is the underscore, which becomes a space, so there is no letter in first
    // place to raise and the x stays small.
    QTest::newRow("leading underscore") << u"_x"_s << u" x"_s << Tone::neutral;
    QTest::newRow("empty") << QString() << QString() << Tone::neutral;
}

void TestDashText::statusPill() {
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(Tone, tone);
    const PillLook look = statusPillLook(status);
    QCOMPARE(look.label, label);
    QCOMPARE(look.tone, tone);
    // The leading :: is needed because this slot has the same name as the free function and would
    // hide it. The unique_ptr deletes the widget at the end of each row.
    std::unique_ptr<Pill> pill(::statusPill(status));
    QCOMPARE(pill->text(), label);
    QCOMPARE(pill->tone(), tone);
}

void TestDashText::greetingAtBoundaries_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << QTime(0, 0) << u"Good morning"_s;
    QTest::newRow("11:59") << QTime(11, 59) << u"Good morning"_s;
    QTest::newRow("12:00") << QTime(12, 0) << u"Good afternoon"_s;
    // The row is named 16:59 but uses its last second, the latest whole second before evening.
    QTest::newRow("16:59") << QTime(16, 59, 59) << u"Good afternoon"_s;
    QTest::newRow("17:00") << QTime(17, 0) << u"Good evening"_s;
    QTest::newRow("23:59") << QTime(23, 59) << u"Good evening"_s;
}

void TestDashText::greetingAtBoundaries() {
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(greeting(time), text);
    // The overload without a time must agree with the one above when the clock stands at the same
    // time of day.
    TestClock clock(QDateTime(QDate(2025, 3, 4), time));
    QCOMPARE(greeting(), text);
}

void TestDashText::greetingReadsTheClock() {
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(11, 59, 30)));
    QCOMPARE(greeting(), u"Good morning"_s);
    // 11:59:30 plus 30 seconds is exactly noon, so the second greeting must read the clock afresh
    // and not reuse the first reading.
    clock.advance(30);
    QCOMPARE(greeting(), u"Good afternoon"_s);
}

void TestDashText::firstName_data() {
    QTest::addColumn<std::optional<Record>>("user");
    QTest::addColumn<QString>("name");
    QTest::newRow("absent") << std::optional<Record>() << QString();
    QTest::newRow("two words") << std::optional(Record(Json{{"name", "Ada Lovelace"}})) << u"Ada"_s;
    QTest::newRow("one word") << std::optional(Record(Json{{"name", "Ada"}})) << u"Ada"_s;
    // The name is cut at its first space and not trimmed beforehand, so a leading space leaves
    // nothing in front of the cut.
    QTest::newRow("leading space") << std::optional(Record(Json{{"name", " Ada"}})) << QString();
    QTest::newRow("double space") << std::optional(Record(Json{{"name", "Ada  Byron"}})) << u"Ada"_s;
    QTest::newRow("no name") << std::optional(Record(Json{{"id", 3}})) << QString();
    QTest::newRow("tab is not a space") << std::optional(Record(Json{{"name", "Ada\tB"}})) << u"Ada\tB"_s;
}

void TestDashText::firstName() {
    QFETCH(std::optional<Record>, user);
    QFETCH(QString, name);
    // An absent user is passed as a null pointer, which must give an empty name.
    QCOMPARE(::firstName(user ? &*user : nullptr), name);
}

ORLAVI_TEST_MAIN(TestDashText)
#include "test_dash_text.moc"
