/*
 * Drives a real CalendarPage against a scripted server and a fixed clock, and checks what it shows
 * and what it asks for. Each test scripts an answer for the calendar path, opens the page, waits
 * until its Loader has left the loading state, and then reads the painted rows, the visible texts
 * or the recorded requests. Date text, category colours and subtitle lines are tested as plain
 * functions, without a page. The clock, session and server come from the fixture and are set up
 * afresh before each run, so an answer scripted by one test does not reach the next.
 */
#include "learning/calendar.h"

#include "api/api.h"
#include "session/session.h"
#include "support/clock.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/row_list.h"
#include "ui/section.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = ScriptedServer::Answer;

const QString calendarPath = u"/api/v1/schools/north-high/calendar"_s;

// Takes the entries as ready JSON objects joined by commas and puts them in the list the page
// expects. An empty argument gives {"data": []}, a month with nothing in it.
QByteArray _calendarAnswer(const QByteArray& entries) {
    return "{\"data\": [" + entries + "]}";
}

// The page's day sections: the title and each row's texts, in reading order.
QStringList _days(const CalendarPage* page) {
    QStringList out;
    for (const Section* section : page->findChildren<Section*>()) {
        out << u"# "_s + section->titleLabel()->text();
        // The section of an empty month contributes its title and no rows, so a missing list is
        // allowed here.
        if (RowList* list = section->list()) {
            // Rows are painted by the delegate and have no labels to search, so their texts are
            // asked of the delegate, index by index. A row with a title and a subtitle comes out
            // as "Algebra | 09:00".
            const auto* delegate = dynamic_cast<const PaintsItemText*>(list->itemDelegate());
            for (int r = 0; r < list->model()->rowCount(); ++r)
                out << delegate->paintedTexts(list->model()->index(r, 0)).join(u" | "_s);
        }
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around each data row. The
// helpers stay outside that section, or they would be run as tests too. QObject has to remain the
// first base, as moc requires.
class TestCalendar : public QObject, PageFixture {
    Q_OBJECT

private:
    // Returns the page once its first load has ended, whether in success or in failure. The caller
    // owns it, so it is destroyed when the test returns, before cleanup() takes down the session
    // it uses. The size is set here because init() asks the fixture for no window size.
    std::unique_ptr<CalendarPage> _open() {
        auto page = std::make_unique<CalendarPage>(session_, u"north-high"_s);
        page->resize(1280, 820);
        page->show();
        _waitLoaded(page.get());
        return page;
    }
    // The Loader is looked up again on each try because a change of month replaces it. On a
    // timeout QTRY_VERIFY records the failure and returns from this helper alone, so the calling
    // test still runs on.
    static void _waitLoaded(CalendarPage* page) {
        QTRY_VERIFY(page->findChild<Loader*>() &&
                    page->findChild<Loader*>()->state() != Loader::State::loading);
    }
    static void _click(CalendarPage* page, const QString& name) {
        auto* button = page->findChild<QToolButton*>(name);
        QVERIFY2(button, qPrintable(name));
        // Remembered before the click, because the old Loader has already finished. Without
        // waiting for it to go, _waitLoaded() could find it still there and return before the new
        // month had loaded. QPointer turns null when the object is deleted.
        QPointer<Loader> before = page->findChild<Loader*>();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!before); // the month's Loader makes way for the next one
        _waitLoaded(page);
    }
    // Reads the dates a request asked for, as "from..to". Counting starts at 1 for the newest, so
    // with three requests fromLast 1 reads index 2. At least fromLast requests must have been
    // made.
    QString _range(int fromLast = 1) const {
        const auto& request = server_->requests().at(server_->requests().size() - fromLast);
        return request.queryValue(u"from") + u".."_s + request.queryValue(u"to");
    }

private slots:
    // setUp() comes first since it provides the session and server used below. The clock stands on
    // Wednesday 9 April 2025, which the "(today)" headings rely on, and months() expects the token
    // back in its request header. The empty month is the standing answer, which a test replaces by
    // calling on() again for the same path.
    void init() {
        setUp({.now = QDateTime(QDate(2025, 4, 9), QTime(8, 30)), .window = {}});
        session_->api().setToken(u"t1"_s);
        server_->on("GET", calendarPath, 200, _calendarAnswer({}));
    }
    void cleanup() { tearDown(); }

    // Builds the table for ymd(), which Qt Test then runs once for each row. The rows cover zero
    // padding, as in April the 9th becoming 04-09, and a date that exists in leap years alone.
    void ymd_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded month and day") << QDate(2025, 4, 9) << "2025-04-09";
        QTest::newRow("two-digit month and day") << QDate(2024, 12, 31) << "2024-12-31";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "2024-02-29";
    }
    void ymd() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(_ymd(date), text);
    }

    // Exams and tests share one colour. The last three rows fix the fallback: an unknown category,
    // a known one in different case and an empty one get the same colour, so matching is exact.
    void colours_data() {
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("live") << "live" << QColor(0xE3, 0x12, 0x1B);
        QTest::newRow("exam") << "exam" << QColor(0x6B, 0x3B, 0x86);
        QTest::newRow("test") << "test" << QColor(0x6B, 0x3B, 0x86);
        QTest::newRow("assignment") << "assignment" << QColor(0x1D, 0x47, 0xB0);
        QTest::newRow("holiday") << "holiday" << QColor(0x12, 0x62, 0x45);
        QTest::newRow("term") << "term" << QColor(0x14, 0x1B, 0x4D);
        QTest::newRow("unknown") << "sports_day" << QColor(0xB9, 0x40, 0x0A);
        QTest::newRow("case matters") << "Holiday" << QColor(0xB9, 0x40, 0x0A);
        QTest::newRow("empty") << "" << QColor(0xB9, 0x40, 0x0A);
    }
    void colours() {
        QFETCH(QString, cat);
        QFETCH(QColor, colour);
        QCOMPARE(catColour(cat), colour);
    }

    // The first line joins label, time, "until" and class with a middle dot, leaving out what is
    // absent. The description follows from the next line on.
    void subtitle_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("time alone") << QByteArray(R"({"date": "2025-04-09", "time": "09:00"})")
                                    << QStringList{u"09:00"_s};
        QTest::newRow("time and end time, en dash")
            << QByteArray(R"({"date": "2025-04-09", "label": "Lesson", "time": "09:00", "endTime": "10:30"})")
            << QStringList{u"Lesson · 09:00–10:30"_s};
        // An end time has no meaning without a start, so 10:30 is dropped and the class is left
        // alone on the line.
        QTest::newRow("null time: no end time either")
            << QByteArray(R"({"date": "2025-04-09", "time": null, "endTime": "10:30", "class": "JSS 2"})")
            << QStringList{u"JSS 2"_s};
        QTest::newRow("null end time")
            << QByteArray(R"({"date": "2025-04-09", "time": "09:00", "endTime": null})")
            << QStringList{u"09:00"_s};
        QTest::newRow("end equal to date: no until")
            << QByteArray(R"({"date": "2025-04-09", "end": "2025-04-09", "label": "Holiday"})")
            << QStringList{u"Holiday"_s};
        // The end is a bare date with no time or zone, so 2025-04-12 has to read as 12 Apr
        // wherever the test runs.
        QTest::newRow("spans days: until, never shifted by the zone")
            << QByteArray(
                   R"({"date": "2025-04-09", "end": "2025-04-12", "label": "Holiday", "class": "All"})")
            << QStringList{u"Holiday · until 12 Apr 2025 · All"_s};
        QTest::newRow("spans into the next month")
            << QByteArray(R"({"date": "2025-04-28", "end": "2025-05-02"})")
            << QStringList{u"until 2 May 2025"_s};
        QTest::newRow("description on its own line")
            << QByteArray(R"({"date": "2025-04-09", "label": "Test", "desc": "Bring a calculator."})")
            << QStringList{u"Test"_s, u"Bring a calculator."_s};
        QTest::newRow("description alone")
            << QByteArray(R"({"date": "2025-04-09", "desc": "Bring a calculator."})")
            << QStringList{u"Bring a calculator."_s};
        // The \n here is a JSON escape that the parser turns into a line break. The label takes
        // one of the three lines, which leaves two for the description: "One" stays whole, and
        // "Two" gets the ellipsis because "Three" and "Four" were dropped.
        QTest::newRow("at most three lines, the last cut")
            << QByteArray(R"({"date": "2025-04-09", "label": "Trip", "desc": "One\nTwo\nThree\nFour"})")
            << QStringList{u"Trip"_s, u"One"_s, u"Two…"_s};
        QTest::newRow("nothing") << QByteArray(R"({"date": "2025-04-09"})") << QStringList{};
        // Numbers keep the way they were written: 7.0 stays "7.0" and is not shortened to "7".
        QTest::newRow("numbers in their text form")
            << QByteArray(R"({"date": "2025-04-09", "label": 3, "class": 7.0})") << QStringList{u"3 · 7.0"_s};
    }
    void subtitle() {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, lines);
        // Takes the same steps as an entry in an answer: JSON text to Record, Record to
        // CalendarEntry, and that to lines.
        QCOMPARE(CalendarPage::subtitleOf(CalendarEntry::read(Record(Json::parse(entry.toStdString())))),
                 lines);
    }

    // Each row starts on a given day, presses the named buttons in order and expects the title and
    // requested range of the month reached.
    void months_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("range");
        QTest::newRow("this month") << QDate(2025, 4, 9) << QStringList{} << "April 2025"
                                    << "2025-04-01..2025-04-30";
        QTest::newRow("January back to December")
            << QDate(2025, 1, 15) << QStringList{u"calendar-previous"_s} << "December 2024"
            << "2024-12-01..2024-12-31";
        QTest::newRow("December on to January")
            << QDate(2024, 12, 31) << QStringList{u"calendar-next"_s} << "January 2025"
            << "2025-01-01..2025-01-31";
        // Starts on the 31st, a day February lacks. One step on must still land in February and
        // ask up to the 29th, not spill over into March.
        QTest::newRow("February of a leap year")
            << QDate(2024, 1, 31) << QStringList{u"calendar-next"_s} << "February 2024"
            << "2024-02-01..2024-02-29";
        QTest::newRow("February of another year")
            << QDate(2025, 3, 31) << QStringList{u"calendar-previous"_s} << "February 2025"
            << "2025-02-01..2025-02-28";
        // Three steps on lead to July, and Today returns to April in one press. That makes five
        // requests, as coming back to April asks for it again.
        QTest::newRow("away and back with Today")
            << QDate(2025, 4, 9)
            << QStringList{u"calendar-next"_s, u"calendar-next"_s, u"calendar-next"_s, u"calendar-today"_s}
            << "April 2025"
            << "2025-04-01..2025-04-30";
    }
    void months() {
        QFETCH(QDate, today);
        QFETCH(QStringList, clicks);
        QFETCH(QString, title);
        QFETCH(QString, range);
        // Set before the page is opened, since its first month comes from the clock. At 23:50 a
        // shift of one hour forward would turn 31 Dec 2024 into January, and the row that steps on
        // from there would end in February.
        clock_->set(QDateTime(today, QTime(23, 50)));
        auto page = _open();
        for (const QString& button : clicks)
            _click(page.get(), button);
        QCOMPARE(page->findChild<QLabel*>(u"page-title"_s)->text(), title);
        QCOMPARE(server_->requests().size(), clicks.size() + 1); // a fresh request for every month
        QCOMPARE(_range(), range);
        QCOMPARE(server_->last().header("Authorization"), QByteArray("Bearer t1"));
    }

    // A month button under the pointer is shaded within its round outline:
    // the corners of its box stay the page's colour.
    void monthButtonsHoverRound_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("previous") << u"calendar-previous"_s;
        QTest::newRow("today") << u"calendar-today"_s;
        QTest::newRow("next") << u"calendar-next"_s;
    }
    void monthButtonsHoverRound() {
        QFETCH(QString, name);
        auto page = _open();
        auto* button = page->findChild<QToolButton*>(name);
        QVERIFY(button);
        // Taken before the pointer enters, as the reference for both the shaded edge and the
        // unchanged corners.
        const QImage before = button->grab().toImage();
        QEnterEvent enter(QPointF(5, 5), button->mapTo(page.get(), QPointF(5, 5)),
                          button->mapToGlobal(QPointF(5, 5)));
        // An event sent straight to the widget skips the bookkeeping Qt does for a real pointer,
        // so the attribute is set by hand. Styles take their mouse-over state from it.
        button->setAttribute(Qt::WA_UnderMouse, true);
        QCoreApplication::sendEvent(button, &enter);
        const QImage hovered = button->grab().toImage();
        // Mirrors the offset of 3 used at the left and top: in an image 40 pixels wide the samples
        // lie at x = 3 and x = 36, each three pixels in from its edge.
        const int w = hovered.width() - 4, h = hovered.height() - 4;
        // Shaded at the middle of its left edge (where a round outline reaches), not at its corners.
        QVERIFY2(hovered.pixelColor(3, h / 2) != before.pixelColor(3, h / 2), "no shade under the pointer");
        for (const QPoint corner : {QPoint(3, 3), QPoint(w, 3), QPoint(3, h), QPoint(w, h)})
            QCOMPARE(hovered.pixelColor(corner), before.pixelColor(corner));
    }

    void days_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("days");
        QTest::newRow("days in date order, a day's entries in the answer's order")
            << QByteArray(R"({"date": "2025-04-09", "cat": "live", "title": "Algebra", "time": "09:00"},
                             {"date": "2025-04-02", "cat": "term", "title": "Term starts"},
                             {"date": "2025-04-09", "cat": "assignment", "title": "Essay due"})")
            << QStringList{u"# Wed 2 Apr"_s, u"Term starts"_s, u"# Wed 9 Apr  (today)"_s,
                           u"Algebra | 09:00"_s, u"Essay due"_s};
        // The clock stands in 2025, so 31 December 2024 carries its year while the April days do
        // not. The order is by full date, which puts the old day first although it was answered
        // second.
        QTest::newRow("month ends: a day of another year shows it")
            << QByteArray(R"({"date": "2025-04-30", "title": "Last"}, {"date": "2024-12-31", "title": "Old"},
                             {"date": "2025-04-01", "title": "First"})")
            << QStringList{u"# Tue 31 Dec 2024"_s, u"Old"_s, u"# Tue 1 Apr"_s, u"First"_s,
                           u"# Wed 30 Apr"_s,      u"Last"_s};
        // A missing date and a null one count as the same: both entries share one section, ahead
        // of the dated days, in the answer's order.
        QTest::newRow("entries without a date under an empty title")
            << QByteArray(
                   R"({"date": "2025-04-03", "title": "Dated"}, {"title": "Undated"}, {"date": null, "title": "Null"})")
            << QStringList{u"# "_s, u"Undated"_s, u"Null"_s, u"# Thu 3 Apr"_s, u"Dated"_s};
        // An empty month still gets one section, titled "This month", with a message in place of
        // rows.
        QTest::newRow("no entries") << QByteArray() << QStringList{u"# This month"_s};
    }
    void days() {
        QFETCH(QByteArray, entries);
        QFETCH(QStringList, days);
        server_->on("GET", calendarPath, 200, _calendarAnswer(entries));
        auto page = _open();
        QCOMPARE(_days(page.get()), days);
        if (entries.isEmpty())
            QVERIFY(showsText(page.get(), u"Nothing on the calendar this month."_s));
        QVERIFY(showsText(page.get(), u"School events, terms, live classes, tests and work due."_s));
    }

    // A full month: the first days at once, every day in date order once the page
    // has been painted (the rest is built then).
    void busyMonthShowsEveryDay() {
        // Builds 30 days of 6 entries, 180 in all, and the expected texts alongside. The entries
        // have a title alone, so each row paints a single text.
        QByteArray entries;
        QStringList expected;
        for (int day = 1; day <= 30; ++day) {
            const QString date = u"2025-04-%1"_s.arg(day, 2, 10, QChar(u'0'));
            // The heading is built with when(), so this test is about order and completeness; the
            // wording itself is spelled out in days(). Noon keeps the day the same under any shift
            // of less than twelve hours.
            expected << u"# "_s + when(date + u"T12:00:00"_s, false) +
                            (day == 9 ? u"  (today)"_s : QString());
            for (int n = 1; n <= 6; ++n) {
                const QString title = u"Entry %1.%2"_s.arg(day).arg(n);
                entries += (entries.isEmpty() ? "" : ",") +
                           u"{\"date\": \"%1\", \"title\": \"%2\"}"_s.arg(date, title).toUtf8();
                expected << title;
            }
        }
        server_->on("GET", calendarPath, 200, _calendarAnswer(entries));
        // Opened by hand instead of through _open(), so that the sections are counted as soon as
        // the first one is found rather than after a further wait for the Loader.
        auto page = std::make_unique<CalendarPage>(session_, u"north-high"_s);
        page->resize(1280, 820);
        page->show();
        QTRY_VERIFY(page->findChild<Section*>(u"calendar-day"_s));
        // Counted before the event loop runs again. At least three days must be there at once, and
        // the QTRY_COMPARE below then lets the page paint and build the rest.
        const int first = int(page->findChildren<Section*>(u"calendar-day"_s).size());
        QVERIFY2(first >= 3, qPrintable(QString::number(first)));
        QTRY_COMPARE(page->findChildren<Section*>(u"calendar-day"_s).size(), 30);
        QCOMPARE(_days(page.get()), expected);
    }

    void barsAndHeights() {
        server_->on("GET", calendarPath, 200,
                    _calendarAnswer(R"({"date": "2025-04-10", "cat": "holiday", "title": "Easter"},
                                               {"date": "2025-04-10", "cat": "trip", "title": "Zoo", "desc": "Bring lunch."})"));
        auto page = _open();
        // Both entries fall on 10 April, so there is one list, with the holiday in row 0 and the
        // trip in row 1 as answered.
        auto* list = page->findChild<RowList*>();
        QVERIFY(list);
        const QModelIndex holiday = list->model()->index(0, 0);
        const QModelIndex trip = list->model()->index(1, 0);
        QCOMPARE(holiday.data(RowRole::iconColor).value<QColor>(), QColor(0x12, 0x62, 0x45));
        // "trip" is not among the known categories, so the row gets the fallback colour checked in
        // colours().
        QCOMPARE(trip.data(RowRole::iconColor).value<QColor>(), QColor(0xB9, 0x40, 0x0A));
        QVERIFY(holiday.data(RowRole::icon).toString().isEmpty());
        // A description makes the row three lines high; without one it stays compact.
        const QStyleOptionViewItem option;
        QVERIFY(list->itemDelegate()->sizeHint(option, trip).height() >
                list->itemDelegate()->sizeHint(option, holiday).height());
    }

    void aLongMonthIsOneListPerDay() {
        QByteArray entries;
        for (int n = 0; n < 500; ++n) {
            if (n)
                entries += ',';
            // Spreads the entries over days 1 to 30 in turn: n = 29 gives day 30 and n = 30 starts
            // again at day 1. Since 500 is 16 times 30 plus 20, the first 20 days get 17 entries
            // and the others 16. two() supplies the leading zero the date needs.
            entries += QStringLiteral(
                           R"({"date": "2025-04-%1", "cat": "live", "title": "Class %2", "time": "09:00"})")
                           .arg(two(1 + n % 30))
                           .arg(n)
                           .toUtf8();
        }
        server_->on("GET", calendarPath, 200, _calendarAnswer(entries));
        auto page = _open();
        QTRY_COMPARE(page->findChildren<RowList*>().size(),
                     30); // the days past the first screen once it is painted
        const auto lists = page->findChildren<RowList*>();
        int rows = 0;
        for (const RowList* list : lists)
            rows += list->model()->rowCount();
        QCOMPARE(rows, 500);
        QVERIFY(page->findChildren<RowWidget*>().isEmpty()); // painted rows, not a widget each
    }

    void theNewestMonthWins() {
        auto page = _open();
        // Holds May's answer back for 1.5 seconds, so that it is still on its way when June is
        // asked for.
        server_->on("GET", calendarPath,
                    Answer::of(200, _calendarAnswer(R"({"date": "2025-05-05", "title": "May entry"})"))
                        .after(1500ms));
        page->showMonth(QDate(2025, 5, 1));
        // May's request must have reached the server before the answer is replaced below.
        // Otherwise it could be given the June entry and nothing would arrive late.
        QTRY_COMPARE(server_->requests().size(), 2);
        server_->on("GET", calendarPath, 200,
                    _calendarAnswer(R"({"date": "2025-06-05", "title": "June entry"})"));
        QPointer<Loader> may = page->findChild<Loader*>();
        page->showMonth(QDate(2025, 6, 1));
        QTRY_VERIFY(!may);
        _waitLoaded(page.get());
        QTRY_COMPARE(server_->requests().size(), 3);
        QCOMPARE(page->findChild<QLabel*>(u"page-title"_s)->text(), u"June 2025"_s);
        // Longer than the 1500 ms delay, counted from a later moment, so the late answer falls
        // within the wait. Without it the checks below could pass before that answer had come.
        QTest::qWait(2000); // May's late answer arrives and must change nothing
        QCOMPARE(page->findChild<QLabel*>(u"page-title"_s)->text(), u"June 2025"_s);
        QVERIFY(showsText(page.get(), u"June entry"_s));
        QVERIFY(!showsText(page.get(), u"May entry"_s));
    }

    void failureAndRetry() {
        // once() serves the first request alone; the retry then gets the empty month from init().
        server_->once("GET", calendarPath, 500,
                      R"({"error": {"code": "server", "message": "The calendar is resting."}})");
        auto page = _open();
        // Compares the whole list of visible texts, so anything else left showing beside the
        // message and the button fails the test.
        QCOMPARE(visibleTexts(page.get()), (QStringList{u"The calendar is resting."_s, u"Try again"_s}));
        QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(showsText(page.get(), u"Nothing on the calendar this month."_s));
        QCOMPARE(_range(), u"2025-04-01..2025-04-30"_s);
    }

    // The status is 200 but "data" is an object where a list is expected. The page must treat this
    // as a failed load and not as an empty month, and with no message from the server it shows its
    // general one.
    void notAListFailsTheLoad() {
        server_->on("GET", calendarPath, 200, R"({"data": {"entries": []}})");
        auto page = _open();
        QCOMPARE(visibleTexts(page.get()),
                 (QStringList{u"Something went wrong. Try again."_s, u"Try again"_s}));
    }
};

ORLAVI_TEST_MAIN(TestCalendar)
#include "test_calendar.moc"
