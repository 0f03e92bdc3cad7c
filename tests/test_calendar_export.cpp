// "Add to calendar" and "Export month" on the pages: each button writes its
// file into Downloads under the name of what it holds, says so with "Open" and
// "Show in folder", opens the file, and is reached with the keyboard.

#include "learning/assignments.h"
#include "learning/calendar.h"
#include "learning/exams.h"
#include "learning/home.h"
#include "learning/live.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/tab_order.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <libical/ical.h>

using namespace Qt::StringLiterals;

namespace {

// Lets a unique_ptr own a libical component. Freeing the calendar frees the events inside it as
// well, so those are never freed one by one.
struct CalendarFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The UIDs and summaries of a calendar file's events, in order ("uid | summary").
QStringList _events(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"<no file>"_s};
    // The bytes from readAll() are a temporary that lives until the end of this statement, long
    // enough for the parser to read them.
    std::unique_ptr<icalcomponent, CalendarFree> calendar(
        icalparser_parse_string(file.readAll().constData()));
    if (!calendar)
        return {u"<not iCalendar>"_s};
    QStringList events;
    // The position of the walk is kept inside the calendar component, so the body must not start
    // another walk over the same one. The uid and summary belong to the event and are copied into
    // QStrings before the calendar is freed.
    for (icalcomponent* e = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
        events << QString::fromUtf8(icalcomponent_get_uid(e)) + u" | "_s +
                      QString::fromUtf8(icalcomponent_get_summary(e));
    return events;
}

// Looks the button up in the window's tab chain rather than pressing Tab until it gets focus.
bool _reachedByTab(QWidget* window, QWidget* button) {
    return TabOrder::chain(window).contains(button);
}

} // namespace

class TestCalendarExport : public QObject, PageFixture {
    Q_OBJECT

    ShellState* shell_ = nullptr;

    // Asked of the fixture's platform, which also records what was opened. The pages write here,
    // and the tests read the result back from the same folder.
    QString _downloads() const { return platform_->folders().downloads(); }
    // Sorted by name, so a comparison with a fixed list does not depend on the order the file
    // system returns.
    QStringList _saved() const { return QDir(_downloads()).entryList(QDir::Files, QDir::Name); }

    // Waits for `name` in Downloads and checks what came with it: nothing half
    // written left, the notice with its two actions, the file opened.
    void _checkSaved(const QString& name) {
        const QString path = QDir(_downloads()).filePath(name);
        // Compares the whole list, so it keeps waiting while another file is listed beside the
        // finished one. Downloads must therefore hold nothing before the export, which is why
        // secondExportIsNumbered() does its own checks.
        QTRY_COMPARE(_saved(), QStringList{name});
        // Opening may follow the save a little later, so this waits too. The list must hold
        // exactly one URL, which also catches a file opened twice.
        QTRY_COMPARE(platform_->opener().opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(noticeTexts(window_), QStringList{u"Saved to "_s + QDir::toNativeSeparators(path)});
        QVERIFY(window_->findChild<QPushButton*>(u"toast-open"_s));
        QVERIFY(window_->findChild<QPushButton*>(u"toast-show-in-folder"_s));
    }

    // An approved school and the learning permission for the slug "north-high", which the pages
    // and the scripted paths in these tests use.
    void _signInLearner() {
        signIn(Json::parse(R"({"id": 3, "name": "Ada Obi", "institutions": [
            {"slug": "north-high", "name": "North High", "type": "school", "status": "approved",
             "permissions": ["inst.learning"]}]})"));
    }

private slots:
    // A window size is given here because the tests need the fixture's window and page stack. No
    // time is given; the expected "Calendar March 2025" relies on the fixture's own clock standing
    // in that month. The shell state is built from the session, so it comes after the sign-in.
    void init() {
        setUp({.window = {1280, 820}});
        _signInLearner();
        shell_ = new ShellState(session_);
    }
    // The window goes first, since its pages hold the session and, on the home page, the shell
    // state. The shell state goes next, because it was built on the session that tearDown() ends.
    // Clearing window_ keeps the fixture from being left with a pointer to a deleted window.
    void cleanup() {
        delete window_;
        window_ = nullptr;
        delete shell_;
        shell_ = nullptr;
        tearDown();
    }

    // The answer holds a scheduled class and an ended one, so the number of buttons shows which of
    // them is offered. The file name joins the title, "live class" and the day of starts_at, and
    // the event's uid starts with the class id and the school: live-7.north-high.
    void liveClassOnTheLivePage() {
        server_->on("GET", "/api/v1/schools/north-high/live", 200, dataAnswer(R"({"upcoming": [
            {"id": 7, "school_slug": "north-high", "title": "Fractions", "status": "scheduled",
             "starts_at": "2025-03-05T15:05:00", "duration_minutes": 45, "class": "Year 9 Maths"}],
          "recent": [{"id": 6, "school_slug": "north-high", "title": "Decimals", "status": "ended",
             "starts_at": "2025-02-25T09:00:00", "duration_minutes": 30}]})"));
        auto* page = new LivePage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        const auto buttons = page->findChildren<QToolButton*>(u"live-add-to-calendar"_s);
        QCOMPARE(buttons.size(), 1); // an ended class is not offered
        QToolButton* add = buttons.first();
        QCOMPARE(add->toolTip(), u"Add to calendar"_s);
        QCOMPARE(add->accessibleName(), u"Add to calendar"_s);
        QVERIFY(_reachedByTab(window_, add));

        // The one test that presses the button from the keyboard; the others click. Space acts on
        // the focused button, so focus is set first.
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
        _checkSaved(u"Fractions live class 2025-03-05.ics"_s);
        QCOMPARE(_events(QDir(_downloads()).filePath(u"Fractions live class 2025-03-05.ics"_s)),
                 QStringList{u"live-7.north-high@learn.example.org | Live class: Fractions"_s});
    }

    // The class is live and can be joined, so its row carries both buttons. Pressing one must not
    // set off the other.
    void liveClassOnTheHomePage() {
        server_->on(
            "GET", "/api/v1/home", 200,
            dataAnswer(
                R"({"user": {"name": "Ada Obi"}, "enrolments": [{"class": "Year 9 Maths", "school": "North High"}],
            "live": [{"id": 1, "school_slug": "north-high", "title": "Algebra", "status": "live",
                      "can_join": true, "starts_at": "2025-03-04T11:50:00", "duration_minutes": 45}]})"));
        auto* home = new HomePage(session_, shell_);
        stack_->setRoot(home);
        QVERIFY(QTest::qWaitFor([home] { return home->loader()->state() != Loader::State::loading; }, 5000));
        auto* add = home->findChild<QToolButton*>(u"live-add-to-calendar"_s);
        QVERIFY(add);
        // Beside the join button, at the far right.
        auto* join = home->findChild<QPushButton*>(u"join-live"_s);
        QVERIFY(join);
        // The two buttons may have different parents, so both positions are mapped to the page
        // before they are compared.
        QVERIFY(add->mapTo(home, QPoint()).x() > join->mapTo(home, QPoint()).x());
        QVERIFY(_reachedByTab(window_, add));
        QTest::mouseClick(add, Qt::LeftButton);
        _checkSaved(u"Algebra live class 2025-03-04.ics"_s);
        QVERIFY(platform_->opener().opened.size() == 1); // the room was not opened
    }

    void deadlineOnTheAssignmentPage() {
        server_->on("GET", "/api/v1/schools/north-high/assignments/5", 200,
                    dataAnswer(R"({"id": 5, "title": "Fractions worksheet", "due_at": "2025-03-05T15:05:00",
                                   "instructions": "", "files": [], "open": true})"));
        // Pushed onto the stack with a title instead of set as the root, so that there is a title
        // bar to hold the button.
        stack_->push(new AssignmentPage(session_, u"north-high"_s, 5), AssignmentPage::title());
        auto* page = stack_->findChild<AssignmentPage*>();
        QVERIFY(page && waitLoaded(page));
        // In the page's title bar, after the back action.
        auto* add = stack_->findChild<QPushButton*>(u"assignment-add-to-calendar"_s);
        QVERIFY(add);
        QVERIFY(add->isVisible());
        QCOMPARE(add->text(), u"Add to calendar"_s);
        QVERIFY(!page->isAncestorOf(add));
        QVERIFY(_reachedByTab(window_, add));
        QTest::mouseClick(add, Qt::LeftButton);
        _checkSaved(u"Fractions worksheet due 2025-03-05.ics"_s);
        QCOMPARE(_events(QDir(_downloads()).filePath(u"Fractions worksheet due 2025-03-05.ics"_s)),
                 QStringList{u"assignment-5.north-high@learn.example.org | Due: Fractions worksheet"_s});
    }

    // With due_at null there is no date to put in a calendar, so the button is absent altogether.
    // The calendar page differs: it keeps its button and disables it for an empty month.
    void noDeadlineNoButton() {
        server_->on("GET", "/api/v1/schools/north-high/assignments/5", 200,
                    dataAnswer(R"({"id": 5, "title": "Journal", "due_at": null, "files": []})"));
        stack_->push(new AssignmentPage(session_, u"north-high"_s, 5), AssignmentPage::title());
        auto* page = stack_->findChild<AssignmentPage*>();
        QVERIFY(page && waitLoaded(page));
        QVERIFY(!stack_->findChild<QPushButton*>(u"assignment-add-to-calendar"_s));
    }

    void windowOnTheExamPage() {
        // openExamPage() is handed a widget inside the stack to start from, so a plain root is put
        // there first.
        stack_->setRoot(new QWidget);
        server_->on("GET", "/api/v1/schools/north-high/exams/9", 200,
                    dataAnswer(R"({"id": 9, "title": "Algebra quiz", "kind": "quiz", "duration_minutes": 40,
                                   "opens_at": "2025-03-06T08:00:00", "closes_at": "2025-03-07T16:00:00",
                                   "attempts_used": 0, "max_attempts": 1})"));
        openExamPage(stack_->root(), session_, u"north-high"_s, 9);
        // The page appears some time after the call, so the test waits for it before looking it
        // up.
        QTRY_VERIFY(stack_->findChild<ExamPage*>());
        auto* page = stack_->findChild<ExamPage*>();
        QVERIFY(waitLoaded(page));
        auto* add = stack_->findChild<QPushButton*>(u"exam-add-to-calendar"_s);
        QVERIFY(add && add->isVisible());
        QVERIFY(_reachedByTab(window_, add));
        QTest::mouseClick(add, Qt::LeftButton);
        // The date is that of opens_at, 6 March, and not of closes_at on the 7th. The kind "quiz"
        // is worded as "test" here and as "Test:" in the event's summary.
        _checkSaved(u"Algebra quiz test 2025-03-06.ics"_s);
        QCOMPARE(_events(QDir(_downloads()).filePath(u"Algebra quiz test 2025-03-06.ics"_s)),
                 QStringList{u"exam-9.north-high@learn.example.org | Test: Algebra quiz"_s});
    }

    // Covers the three shapes an entry can take here: several days, one day with times, and one
    // whole day. The term runs on to 4 April but still gives a single event in March's file.
    void monthOnTheCalendarPage() {
        server_->on("GET", "/api/v1/schools/north-high/calendar", 200, R"({"data": [
            {"date": "2025-03-03", "cat": "term", "title": "Spring term", "end": "2025-04-04"},
            {"date": "2025-03-05", "cat": "live", "title": "Fractions", "time": "15:05", "endTime": "15:50"},
            {"date": "2025-03-21", "cat": "holiday", "title": "Spring break"}],
            "meta": {"timezone": "Africa/Lagos"}})");
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        auto* exportMonth = page->findChild<QPushButton*>(u"calendar-export-month"_s);
        QVERIFY(exportMonth && exportMonth->isEnabled());
        QCOMPARE(exportMonth->text(), u"Export month"_s);
        QVERIFY(_reachedByTab(window_, exportMonth));
        QTest::mouseClick(exportMonth, Qt::LeftButton);
        _checkSaved(u"Calendar March 2025.ics"_s);
        const QString path = QDir(_downloads()).filePath(u"Calendar March 2025.ics"_s);
        const QStringList events = _events(path);
        // Checked before events[1] is read, so a file with fewer events fails here and the index
        // stays in range.
        QCOMPARE(events.size(), 3);
        QVERIFY2(events[1].endsWith(u" | Fractions"_s), qPrintable(events.join(u'\n')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read as raw text because _events() does not return times. The entry's 2025-03-05 and
        // 15:05 must appear unconverted as 20250305T150500, with the zone taken from the answer's
        // "meta".
        QVERIFY(file.readAll().contains("DTSTART;TZID=Africa/Lagos:20250305T150500"));
    }

    void emptyMonthHasNothingToExport() {
        server_->on("GET", "/api/v1/schools/north-high/calendar", 200, R"({"data": []})");
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        auto* exportMonth = page->findChild<QPushButton*>(u"calendar-export-month"_s);
        QVERIFY(exportMonth);
        QVERIFY(!exportMonth->isEnabled());
    }

    // Exporting the same thing again makes a new numbered file; the one already
    // there (perhaps imported, perhaps the user's own) is never written over.
    void secondExportIsNumbered() {
        server_->on("GET", "/api/v1/schools/north-high/calendar", 200,
                    R"({"data": [{"date": "2025-03-21", "cat": "holiday", "title": "Spring break"}]})");
        // Puts a file under the very name the export would choose, before the page exists. Closing
        // it writes the content out to disk and allows the object to be opened again for reading
        // below.
        QFile mine(QDir(_downloads()).filePath(u"Calendar March 2025.ics"_s));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        QTest::mouseClick(page->findChild<QPushButton*>(u"calendar-export-month"_s), Qt::LeftButton);
        // The numbered name sorts first because a space comes before a full stop. Waiting for both
        // names shows that the export has finished before the first file is read again.
        QTRY_COMPARE(_saved(), (QStringList{u"Calendar March 2025 (1).ics"_s, u"Calendar March 2025.ics"_s}));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        // Names alone would not show an overwrite, so the content of the earlier file is compared
        // as well.
        QCOMPARE(mine.readAll(), QByteArray("mine"));
    }
};

ORLAVI_TEST_MAIN(TestCalendarExport)
#include "test_calendar_export.moc"
