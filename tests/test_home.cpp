/*
 * Scripts the service's answer for the home page, loads the page as the root of a page stack and
 * checks the cards, panels, texts and clicks that come out of it. A typical test takes the Json of
 * _learner() or _empty(), changes a few keys and passes it to _show(), which registers it with
 * server_ and waits until the loader has finished. Helpers then read the widgets below home_ by
 * object name, while shell_ tells where a click leads and stack_ how many pages lie on top. The
 * expected texts depend on the app's clock as well as on the data. One test runs against the demo
 * service instead.
 */
#include "learning/home.h"

#include "api/api.h"
#include "dash/dash_body.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/panel.h"
#include "learning/absence.h"
#include "learning/live.h"
#include "platform/config.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Tuesday 4 March 2025, 12:00 local time.
const QDateTime homeNoon(QDate(2025, 3, 4), QTime(12, 0));

// A local QDateTime is written without an offset, for example 2025-03-04T09:00:00 for three hours
// before homeNoon, the same form as the times in _learner().
QString _at(const QDateTime& t) {
    return t.toString(Qt::ISODate);
}

// A learner in two classes (one listed twice), with work due, live classes, a
// missed class and two alerts.
Json _learner() {
    // The parts disagree on purpose in places the tests rely on: the user record says 3 unread
    // while the list holds one unread alert, and "Poster" and the second missed class have no
    // deadline. Changing a time or a list length here changes expected texts in many tests below.
    return Json::parse(R"({
        "user": {"name": "Ada Obi Lovelace", "unread_notifications": 3},
        "enrolments": [{"class": "Year 9 Maths", "school": "North High"},
                       {"class": "Year 9 Maths", "school": "North High"},
                       {"class": "Art club", "school": "Riverside"}],
        "due": [{"title": "Fractions sheet", "class": "Year 9 Maths", "due_at": "2025-03-04T09:00:00",
                 "school_slug": "north-high"},
                {"title": "Poster", "class": "Art club", "school_slug": "riverside"}],
        "live": [{"id": 1, "school_slug": "north-high", "title": "Algebra", "status": "live", "can_join": true,
                  "starts_at": "2025-03-04T11:50:00", "duration_minutes": 45, "class": "Year 9 Maths",
                  "host": "Ms Okafor"}],
        "missed_classes": [{"id": 31, "class_title": "Year 9 Maths", "missed_at": "2025-03-03T09:00:00",
                            "reply_by": "2025-03-07T17:00:00"},
                           {"id": 32, "class_title": "Art club", "missed_at": "2025-03-02T15:00:00"}],
        "children": [],
        "notifications": [{"read": false, "title": "New work set", "body": "Fractions sheet is due today.",
                           "created_at": "2025-03-04T10:00:00"},
                          {"read": true, "title": "Welcome", "body": "", "created_at": "2025-03-01T10:00:00"}]
    })");
}

// The lists are present but empty, so tests can add one of them, such as children, and see its
// effect alone.
Json _empty() {
    return Json::parse(
        R"({"user": {"name": "Pat Lee", "unread_notifications": 0}, "enrolments": [], "live": [],
        "due": [], "missed_classes": [], "children": [], "notifications": []})");
}

} // namespace

// Harness members such as server_, session_, stack_, window_ and clock_ come from PageFixture.
// They are set up again for each test function and each data row, so answers and request counts do
// not carry over.
class TestHome : public QObject, PageFixture {
    Q_OBJECT

private:
    // Owned by the test. It points at session_, so it has to be deleted before that session goes
    // and built again when the session is replaced.
    ShellState* shell_ = nullptr;
    // A plain pointer to the page shown last. It does not clear itself when the page is destroyed
    // with its window, so cleanup() resets it.
    HomePage* home_ = nullptr;

    // Shows the home page as the root of a page stack and waits for its load.
    HomePage* _show(const Json& data) {
        // The answer stays in place for later requests too, so a reload caused by a test gets the
        // same data again.
        server_->on("GET", "/api/v1/home", 200, dataAnswer(data));
        return _showScripted();
    }
    // Loads the page from whatever answers are already in place, for tests that need a failing
    // first answer or the demo service. It returns null only when loading takes over 5 seconds; a
    // failed load still returns the page, so a test that cares has to check the loader's state.
    HomePage* _showScripted() {
        home_ = new HomePage(session_, shell_);
        stack_->setRoot(home_);
        // init() leaves the window hidden. It must be shown here, or no widget would count as
        // visible and clicks would have nothing to land on.
        window_->show();
        if (!QTest::qWaitFor([this] { return home_->loader()->state() != Loader::State::loading; }, 5000))
            return nullptr;
        // Lets events already queued, such as layout work, run before texts and positions are
        // read.
        QCoreApplication::processEvents();
        return home_;
    }
    // Looks through the whole tree below home_ and gives the first match in child order. Callers
    // often use the result without a null check, so the warning names the missing widget before a
    // crash can hide the cause.
    template <typename T = QWidget> T* _find(const QString& name) const {
        auto* found = home_->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    // A figure card as read: its value, then its label and notes.
    QStringList _card(const QString& name) const {
        // The value is taken from its own label and put first, then removed from the visible texts
        // if it leads them, so it is not listed twice: "2", "Work due" stays "2", "Work due". A
        // missing card gives an empty list, which fails the comparison instead of crashing.
        auto* card = _find<KpiCard>(name);
        if (!card)
            return {};
        const QString value = card->valueLabel()->text();
        QStringList texts = visibleTexts(card);
        if (!texts.isEmpty() && texts.first() == value)
            texts.removeFirst();
        return QStringList{value} + texts;
    }
    // Hidden cards are left out. isVisibleTo(home_) asks whether a card would show if the page
    // did, so the answer does not depend on the window itself. The order is that of the object
    // tree, not of positions on screen.
    QStringList _cardNames() const {
        QStringList names;
        for (const KpiCard* card : home_->findChildren<KpiCard*>())
            if (card->isVisibleTo(home_))
                names << card->objectName();
        return names;
    }
    // Unlike _cardNames(), this does not look at visibility: a panel missing from the list was not
    // built at all, and one that was merely hidden would still be named.
    QStringList _panelNames() const {
        QStringList names;
        for (const Panel* panel : home_->findChildren<Panel*>())
            names << panel->objectName();
        return names;
    }
    // The strings are passed by value so that they live in the coroutine's frame while it is
    // suspended. done and error are only pointers, so the caller must keep both alive until done
    // is true.
    static QCoro::Task<> _signIn(Session* session, QString email, QString password, bool* done,
                                 QString* error) {
        // The error is stored before done is set, so a caller that has waited for done can read it
        // at once. An exception of another type skips done, and the caller's wait then runs out.
        try {
            co_await session->signIn(email, password);
        } catch (const ApiException& e) {
            *error = e.message();
        }
        *done = true;
    }
    // Titles come in row order, which lets the end-to-end test take the first title as that of the
    // row it clicks.
    QStringList _missedTitles() const {
        QStringList titles;
        for (const QWidget* row : home_->findChildren<QWidget*>(u"missed-row"_s))
            titles << row->findChild<QLabel*>(u"row-title"_s)->text();
        return titles;
    }
    // QVERIFY returns from this helper only. With a null widget the failure is recorded, but the
    // calling test goes on to its next line.
    static void _click(QWidget* widget) {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }

private slots:
    void init() {
        // setUp() has to come first because ShellState takes the session it creates. The window
        // stays hidden until _showScripted() has put the page in.
        setUp({.window = {1280, 820}, .show = false});
        shell_ = new ShellState(session_);
    }
    void cleanup() {
        // The page was given shell_, so the window that holds the page goes first, then shell_,
        // and only then the session in tearDown(). window_ is set to null so that no stale pointer
        // is left for tearDown() to find.
        delete window_;
        window_ = nullptr;
        home_ = nullptr;
        delete shell_;
        shell_ = nullptr;
        tearDown();
    }

    // Checks the full page for one set of data with the clock at noon: greeting, cards, panels,
    // row texts and font weights.
    void learner() {
        QVERIFY(_show(_learner()));
        const QStringList texts = visibleTexts(home_);
        // The greeting uses the first word of the name; the subtitle each class once.
        QCOMPARE(texts.mid(0, 2), (QStringList{u"Good afternoon, Ada"_s,
                                               u"Year 9 Maths · North High   Art club · Riverside"_s}));
        // There is no children card, because the children list is empty.
        QCOMPARE(_cardNames(), (QStringList{u"kpi-work-due"_s, u"kpi-live"_s, u"kpi-classes"_s,
                                            u"kpi-missed"_s, u"kpi-unread"_s}));
        // Both items count as work due, but only "Fractions sheet" has a deadline to compare with
        // the clock. It was due at 09:00, three hours ago, and past work counts as due soon.
        QCOMPARE(_card(u"kpi-work-due"_s),
                 (QStringList{u"2"_s, u"Work due"_s, u"1 due in the next 2 days"_s}));
        // The class began at 11:50, ten minutes before the clock's noon, and is still counted as
        // coming up and as today.
        QCOMPARE(_card(u"kpi-live"_s), (QStringList{u"1"_s, u"Live classes coming up"_s, u"1 today"_s}));
        // Three enrolments counted, though the subtitle shows two texts.
        QCOMPARE(_card(u"kpi-classes"_s), (QStringList{u"3"_s, u"Classes"_s, u"North High"_s}));
        QCOMPARE(_card(u"kpi-missed"_s), (QStringList{u"2"_s, u"Missed classes to explain"_s,
                                                      u"Give a reason before the deadline"_s}));
        QCOMPARE(_find<KpiCard>(u"kpi-missed"_s)->findChild<ToneIconBox*>()->tone(), Tone::orange);
        // The figure is the user record's 3, not the single unread alert in the list.
        QCOMPARE(_card(u"kpi-unread"_s), (QStringList{u"3"_s, u"Unread alerts"_s}));

        QCOMPARE(_panelNames(),
                 (QStringList{u"home-missed"_s, u"home-due"_s, u"home-live"_s, u"home-alerts"_s}));
        // The second missed class has no reply_by, so its line ends after the date, without a
        // separator or a "reply by" part.
        QCOMPARE(visibleTexts(_find(u"home-missed"_s)),
                 (QStringList{u"MISSED CLASSES"_s, u"Tell the teacher why each class was missed."_s,
                              u"Year 9 Maths"_s, u"Reason needed"_s,
                              u"Mon 3 Mar, 9:00 am · reply by Fri 7 Mar, 5:00 pm"_s, u"Art club"_s,
                              u"Reason needed"_s, u"Sun 2 Mar, 3:00 pm"_s}));
        QCOMPARE(visibleTexts(_find(u"home-due"_s)),
                 (QStringList{u"WORK DUE"_s, u"View all"_s, u"Hand it in before the deadline."_s,
                              u"Fractions sheet"_s, u"Due 3 hours ago"_s, u"Year 9 Maths"_s, u"Poster"_s,
                              u"No deadline"_s, u"Art club"_s}));
        QCOMPARE(
            visibleTexts(_find(u"home-live"_s)),
            (QStringList{u"UPCOMING LIVE CLASSES"_s, u"View all"_s, u"Algebra"_s,
                         u"Tue 4 Mar, 11:50 am · 45 min · Year 9 Maths · with Ms Okafor"_s, u"Join now"_s}));
        // Ages are counted in whole units: from 1 March 10:00 to 4 March 12:00 is three days and
        // two hours, shown as "3 days ago". The second alert has an empty body and adds no line
        // for it.
        QCOMPARE(visibleTexts(_find(u"home-alerts"_s)),
                 (QStringList{u"LATEST ALERTS"_s, u"All alerts"_s, u"New work set"_s, u"2 hours ago"_s,
                              u"Fractions sheet is due today."_s, u"Welcome"_s, u"3 days ago"_s}));
        // Unread alerts are bold, read ones medium.
        QCOMPARE(_find(u"alert-row-unread"_s)->findChild<QLabel*>(u"row-title"_s)->font().weight(),
                 QFont::Bold);
        QCOMPARE(_find(u"alert-row-read"_s)->findChild<QLabel*>(u"row-title"_s)->font().weight(),
                 QFont::Medium);
        // One request feeds all the cards and panels; a panel that fetched its own data would
        // break this.
        QCOMPARE(server_->requests().size(), 1);
    }

    // Work due in less than 48 whole hours, past due included, counts as due soon.
    void dueSoon_data() {
        QTest::addColumn<QStringList>("dueAt"); // "" for an item without due_at
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("3 hours ago") << QStringList{_at(homeNoon.addSecs(-3 * 3600))}
                                     << "1 due in the next 2 days" << QStringList{u"Due 3 hours ago"_s};
        // The limit itself is outside: 6 March 12:00 is exactly 48 hours ahead and is not counted.
        QTest::newRow("exactly 48 hours ahead")
            << QStringList{_at(homeNoon.addSecs(48 * 3600))} << "0 due in the next 2 days"
            << QStringList{u"Due in 2 days"_s};
        // At 47 h 59 min 59 s the item is counted, yet its label still says 2 days. The label does
        // not cut the time down to whole days, so the count cannot be worked out from it.
        QTest::newRow("one second short of 48 hours")
            << QStringList{_at(homeNoon.addSecs(48 * 3600 - 1))} << "1 due in the next 2 days"
            << QStringList{u"Due in 2 days"_s};
        QTest::newRow("no deadline") << QStringList{QString()} << "0 due in the next 2 days"
                                     << QStringList{u"No deadline"_s};
        // Text that is not a date does not fail the load. The item stays in the total, is not due
        // soon, and its label keeps "Due " with nothing after it.
        QTest::newRow("unreadable deadline")
            << QStringList{u"next week"_s} << "0 due in the next 2 days" << QStringList{u"Due "_s};
        // There is no lower limit for overdue work: 365 days ago and tomorrow give 2, while three
        // days ahead is left out.
        QTest::newRow("a year overdue and tomorrow")
            << QStringList{_at(homeNoon.addDays(-365)), _at(homeNoon.addDays(1)), _at(homeNoon.addDays(3))}
            << "2 due in the next 2 days"
            << QStringList{u"Due 365 days ago"_s, u"Due in 1 day"_s, u"Due in 3 days"_s};
        QTest::newRow("in universal time")
            << QStringList{u"2025-03-06T10:30:00Z"_s} // 11:30 in Berlin: 47.5 h
            << "1 due in the next 2 days" << QStringList{u"Due in 2 days"_s};
    }
    void dueSoon() {
        QFETCH(QStringList, dueAt);
        QFETCH(QString, note);
        QFETCH(QStringList, shown);
        Json data = _learner();
        data["due"] = Json::array();
        for (const QString& at : dueAt) {
            Json item{{"title", "Work"}, {"class", "Year 9 Maths"}, {"school_slug", "north-high"}};
            // An empty string in the table means the key is left out altogether, which is how the
            // service's answer in _learner() shows work without a deadline.
            if (!at.isEmpty())
                item["due_at"] = utf8(at);
            data["due"].push_back(item);
        }
        QVERIFY(_show(data));
        // The large figure counts every item, with or without a usable deadline; only the note
        // depends on the clock.
        QCOMPARE(_card(u"kpi-work-due"_s), (QStringList{QString::number(dueAt.size()), u"Work due"_s, note}));
        QStringList whens;
        for (const QLabel* label : _find(u"home-due"_s)->findChildren<QLabel*>(u"due-when"_s))
            whens << label->text();
        QCOMPARE(whens, shown);
    }

    // Live classes today are counted by the local calendar day of the app's clock.
    void liveToday_data() {
        QTest::addColumn<QStringList>("startsAt");
        QTest::addColumn<QString>("note");
        // Both ends of the day belong to it. The class at 00:00 counts although it began twelve
        // hours before the clock's noon.
        QTest::newRow("earlier and later today")
            << QStringList{u"2025-03-04T00:00:00"_s, u"2025-03-04T23:59:00"_s} << "2 today";
        // One minute before the day starts and the first moment after it ends, so both edges are
        // tested from outside.
        QTest::newRow("yesterday and tomorrow")
            << QStringList{u"2025-03-03T23:59:00"_s, u"2025-03-05T00:00:00"_s} << "0 today";
        // These two rows expect the local zone to be one hour ahead of universal time. 23:30Z on 4
        // March is 00:30 on the 5th, and 23:30Z on 3 March is 00:30 on the 4th; comparing the date
        // as written would swap the results.
        QTest::newRow("universal time, tomorrow here") << QStringList{u"2025-03-04T23:30:00Z"_s} << "0 today";
        QTest::newRow("universal time, today here") << QStringList{u"2025-03-03T23:30:00Z"_s} << "1 today";
        QTest::newRow("no start") << QStringList{QString()} << "0 today";
    }
    void liveToday() {
        QFETCH(QStringList, startsAt);
        QFETCH(QString, note);
        Json data = _learner();
        data["live"] = Json::array();
        for (const QString& at : startsAt) {
            // Items in one row share id 1 and are still counted one by one, so the card's total
            // does not merge equal ids.
            Json item{{"id", 1}, {"title", "Algebra"}, {"status", "scheduled"}};
            if (!at.isEmpty())
                item["starts_at"] = utf8(at);
            data["live"].push_back(item);
        }
        QVERIFY(_show(data));
        QCOMPARE(_card(u"kpi-live"_s),
                 (QStringList{QString::number(startsAt.size()), u"Live classes coming up"_s, note}));
    }

    void liveTodayFollowsTheClock() {
        // The clock has to be moved before the page loads, since the figures are worked out from
        // it. Against 4 March this class would be tomorrow and the note "0 today"; at 08:00 the
        // greeting changes as well.
        clock_->set(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
        Json data = _learner();
        data["live"] = Json::parse(R"([{"title": "A", "starts_at": "2025-03-05T09:00:00"}])");
        QVERIFY(_show(data));
        QCOMPARE(_card(u"kpi-live"_s).last(), u"1 today"_s);
        QCOMPARE(visibleTexts(home_).first(), u"Good morning, Ada"_s);
    }

    // The card counts all eight classes while the panel stops at six tiles. The classes start at
    // the same moment, so the tiles must keep the order of the service's list.
    void eightLiveClassesShowSix() {
        Json data = _learner();
        data["live"] = Json::array();
        for (int n = 1; n <= 8; ++n)
            data["live"].push_back(Json{{"id", n},
                                        {"school_slug", "north-high"},
                                        {"title", "Class " + std::to_string(n)},
                                        {"status", "scheduled"},
                                        {"starts_at", "2025-03-05T09:00:00"}});
        QVERIFY(_show(data));
        QCOMPARE(_card(u"kpi-live"_s).first(), u"8"_s);
        const QList<LiveTile*> tiles = _find(u"home-live"_s)->findChildren<LiveTile*>();
        QCOMPARE(tiles.size(), 6);
        QCOMPARE(tiles.first()->live().title, u"Class 1"_s);
        QCOMPARE(tiles.last()->live().title, u"Class 6"_s);
    }

    void emptyLearnerPanels() {
        Json data = _learner();
        data["due"] = Json::array();
        data["live"] = Json::array();
        data["missed_classes"] = Json::array();
        data["notifications"] = Json::array();
        QVERIFY(_show(data));
        // With nothing to explain the missed classes panel is not built, while the other three
        // stay and show a sentence in place of rows.
        QCOMPARE(_panelNames(), (QStringList{u"home-due"_s, u"home-live"_s, u"home-alerts"_s}));
        // The first three texts are the heading, "View all" and the hint. The live and alerts
        // panels have no hint, so two are skipped there.
        QCOMPARE(visibleTexts(_find(u"home-due"_s)).mid(3), QStringList{u"Nothing due. Well done."_s});
        QCOMPARE(visibleTexts(_find(u"home-live"_s)).mid(2), QStringList{u"No live classes booked yet."_s});
        QCOMPARE(visibleTexts(_find(u"home-alerts"_s)).mid(2), QStringList{u"No alerts yet."_s});
        QCOMPARE(_card(u"kpi-missed"_s),
                 (QStringList{u"0"_s, u"Missed classes to explain"_s, u"All explained"_s}));
        QCOMPARE(_find<KpiCard>(u"kpi-missed"_s)->findChild<ToneIconBox*>()->tone(), Tone::green);
    }

    // A count of one takes the singular label: "Class" and "Child" rather than "Classes" and
    // "Children".
    void oneClassOneChild() {
        Json data = _learner();
        data["enrolments"] = Json::parse(R"([{"class": "Art club", "school": "Riverside"}])");
        data["children"] = Json::parse(R"([{"id": 5, "name": "Sam", "level": "", "class_year": ""}])");
        QVERIFY(_show(data));
        QCOMPARE(_card(u"kpi-classes"_s), (QStringList{u"1"_s, u"Class"_s, u"Riverside"_s}));
        QCOMPARE(_card(u"kpi-children"_s), (QStringList{u"1"_s, u"Child"_s}));
        // A learner who is also a parent: both sets, in order; the subtitle stays the classes.
        QCOMPARE(visibleTexts(home_).at(1), u"Art club · Riverside"_s);
        QCOMPARE(_cardNames(), (QStringList{u"kpi-work-due"_s, u"kpi-live"_s, u"kpi-classes"_s,
                                            u"kpi-missed"_s, u"kpi-children"_s, u"kpi-unread"_s}));
        QCOMPARE(_panelNames(), (QStringList{u"home-missed"_s, u"home-due"_s, u"home-live"_s,
                                             u"home-children"_s, u"home-alerts"_s}));
    }

    // With no enrolments and no children, the cards for work, live classes, classes and children
    // are left out, and so are the work and live panels. The missed and unread cards remain at 0,
    // and the getting started panel appears.
    void parentWithNothing() {
        QVERIFY(_show(_empty()));
        QCOMPARE(visibleTexts(home_).mid(0, 2),
                 (QStringList{u"Good afternoon, Pat"_s, u"Welcome to ORLAVI."_s}));
        QCOMPARE(_cardNames(), (QStringList{u"kpi-missed"_s, u"kpi-unread"_s}));
        QCOMPARE(_card(u"kpi-missed"_s),
                 (QStringList{u"0"_s, u"Missed classes to explain"_s, u"All explained"_s}));
        QCOMPARE(_card(u"kpi-unread"_s), (QStringList{u"0"_s, u"Unread alerts"_s}));
        QCOMPARE(_panelNames(), (QStringList{u"home-getting-started"_s, u"home-alerts"_s}));
        QCOMPARE(
            visibleTexts(_find(u"home-getting-started"_s)),
            (QStringList{u"GETTING STARTED"_s,
                         u"When a school adds you to a class, your classes, work and tests will show here. "
                         u"Parents can add a child on learn.example.org."_s}));
    }

    void parentWithChildren() {
        Json data = _empty();
        // The second child has no level, so its line is just "Year 4", without the dot that joins
        // "Secondary · Year 9".
        data["children"] =
            Json::parse(R"([{"id": 5, "name": "Sam Obi", "level": "Secondary", "class_year": "Year 9"},
                                            {"id": 6, "name": "", "level": "", "class_year": "Year 4"}])");
        QVERIFY(_show(data));
        QCOMPARE(visibleTexts(home_).at(1), u"Here is how your children are doing."_s);
        QCOMPARE(_cardNames(), (QStringList{u"kpi-missed"_s, u"kpi-children"_s, u"kpi-unread"_s}));
        QCOMPARE(_card(u"kpi-children"_s), (QStringList{u"2"_s, u"Children"_s}));
        QCOMPARE(_panelNames(), (QStringList{u"home-children"_s, u"home-alerts"_s}));
        // A child with an empty name shows "?" in the badge and no title.
        QCOMPARE(visibleTexts(_find(u"home-children"_s)),
                 (QStringList{u"YOUR CHILDREN"_s, u"Open"_s, u"S"_s, u"Sam Obi"_s, u"Secondary · Year 9"_s,
                              u"?"_s, u"Year 4"_s}));

        // A row opens the child's page on top; coming back does not reload the home page.
        server_->on("GET", "/api/v1/children/5", 200, R"({"data": {"name": "Sam Obi"}})");
        _click(home_->findChildren<QWidget*>(u"child-row"_s).first());
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/children/5"_s).size(), 1);
        stack_->popToRoot();
        // A reload that must not happen cannot be waited for, so the test allows 100 ms for one to
        // reach the server before it counts the requests.
        QTest::qWait(100);
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 1);
    }

    // A missing user object does not fail the load: the name is taken as empty, which leaves the
    // space after the comma, and the unread figure becomes 0.
    void missingUser() {
        Json data = _learner();
        data.erase("user");
        QVERIFY(_show(data));
        QCOMPARE(visibleTexts(home_).first(), u"Good afternoon, "_s);
        QCOMPARE(_card(u"kpi-unread"_s).first(), u"0"_s);
    }

    void clicksGoWhereTheUserActs_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("slug"); // "" when none is given
        QTest::newRow("work due card") << "kpi-work-due"
                                       << "assignments"
                                       << "";
        QTest::newRow("live card") << "kpi-live"
                                   << "live"
                                   << "";
        QTest::newRow("unread card") << "kpi-unread"
                                     << "notifications"
                                     << "";
        QTest::newRow("work due, view all") << "due-view-all"
                                            << "assignments"
                                            << "";
        QTest::newRow("live, view all") << "live-view-all"
                                        << "live"
                                        << "";
        QTest::newRow("all alerts") << "alerts-view-all"
                                    << "notifications"
                                    << "";
        // _find() gives the first row, "Fractions sheet", whose school_slug is north-high. The
        // view-all link of the same panel passes no school.
        QTest::newRow("a work row opens its school's work") << "due-row"
                                                            << "assignments"
                                                            << "north-high";
        QTest::newRow("children card") << "kpi-children"
                                       << "children"
                                       << "";
        QTest::newRow("children, open") << "children-open"
                                        << "children"
                                        << "";
    }
    void clicksGoWhereTheUserActs() {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(QString, slug);
        Json data = _learner();
        // Without a child, the children card and panel would not exist and the last two rows would
        // have nothing to click.
        data["children"] = Json::parse(R"([{"id": 5, "name": "Sam"}])");
        QVERIFY(_show(data));
        _click(_find(control));
        QCOMPARE(shell_->page(), page);
        // The slug is optional, and value_or() turns an absent one into the empty string used in
        // the table.
        QCOMPARE(shell_->schoolSlug().value_or(QString()), slug);
    }

    // Neither card reacts to a click: the shell stays on "home", where it starts, and no page is
    // pushed. The missed classes are opened from their rows instead.
    void cardsWithoutAClickDoNotReact() {
        QVERIFY(_show(_learner()));
        QVERIFY(!_find<KpiCard>(u"kpi-classes"_s)->isTappable());
        QVERIFY(!_find<KpiCard>(u"kpi-missed"_s)->isTappable());
        _click(_find(u"kpi-missed"_s));
        QCOMPARE(shell_->page(), u"home"_s);
        QCOMPARE(stack_->depth(), 0);
    }

    void missedClassOpensItsReasonAndReloadsAfter() {
        server_->on("GET", "/api/v1/absences/31", 200,
                    R"({"data": {"class_title": "Year 9 Maths", "open": true, "reasons": {"sick": "Ill"}}})");
        QVERIFY(_show(_learner()));
        _click(home_->findChildren<QWidget*>(u"missed-row"_s).first());
        QTRY_COMPARE(stack_->depth(), 1);
        QCOMPARE(window_->findChild<QLabel*>(u"page-title-bar-title"_s)->text(), u"Missed class"_s);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/absences/31"_s).size(), 1);
        // Opening the reason page does not fetch the home page again; only the return from it
        // does.
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 1);

        stack_->back();
        // back() finishes the pushed page and the home page then loads again, even though no
        // reason was sent. The state is checked after the second request, since the loader is busy
        // until its answer arrives.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 2);
        QTRY_COMPARE(home_->loader()->state(), Loader::State::ready);
    }

    void backToTheFirstPageReloadsNothing() {
        // Selecting the current sidebar item drops the pages on top of home.
        server_->on("GET", "/api/v1/absences/31", 200,
                    R"({"data": {"class_title": "Year 9 Maths", "open": true, "reasons": {"sick": "Ill"}}})");
        QVERIFY(_show(_learner()));
        _click(home_->findChildren<QWidget*>(u"missed-row"_s).first());
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/absences/31"_s).size(), 1);

        // popToRoot() is the counterpart of back() in the test above: the same page is dropped,
        // but the home page must not take it as a return and reload.
        stack_->popToRoot();
        QCoreApplication::processEvents();
        QCOMPARE(stack_->depth(), 0);
        QCOMPARE(home_->loader()->state(), Loader::State::ready); // no reload started
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 1);
    }

    void refreshAlsoReadsTheUserRecord_data() {
        QTest::addColumn<int>("meStatus");
        QTest::newRow("user record read") << 200;
        QTest::newRow("user record failing is ignored") << 500;
    }
    // The user record is an extra on top of the reload: when it fails, refresh() still finishes
    // and the page stays ready.
    void refreshAlsoReadsTheUserRecord() {
        QFETCH(int, meStatus);
        server_->on("GET", "/api/v1/me", meStatus,
                    meStatus == 200 ? R"({"data": {"id": 1, "name": "Ada", "unread_notifications": 9}})"
                                    : R"({"error": {"code": "server_error", "message": "Down."}})");
        QVERIFY(_show(_learner()));
        auto* body = home_->findChild<DashBody*>();
        QVERIFY(body && body->canRefresh());

        bool done = false;
        // The lambda captures nothing on purpose. It is a temporary that is gone once this
        // statement ends, while the coroutine may still be suspended; its arguments are copied
        // into the coroutine's frame and stay valid.
        [](DashBody* b, bool* flag) -> QCoro::Task<> {
            co_await b->refresh();
            *flag = true;
        }(body, &done);
        QTRY_VERIFY(done);
        QCOMPARE(server_->requestsTo(u"/api/v1/home"_s).size(), 2);
        QCOMPARE(server_->requestsTo(u"/api/v1/me"_s).size(), 1);
        // The page was fetched before the user record.
        QCOMPARE(server_->requests().last().path, u"/api/v1/me"_s);
        // When the user record fails, the session's count stays 0 although the home data says 3:
        // the page shows its own figure on the card without passing it on to the session.
        QCOMPARE(session_->unread(), meStatus == 200 ? 9 : 0);
        QCOMPARE(home_->loader()->state(), Loader::State::ready);
    }

    void loadFailureOffersRetry() {
        // The first request uses up this answer, and the retry then gets the lasting one
        // registered next. _show() would not do here, as it takes only a successful answer.
        server_->once("GET", "/api/v1/home", 503,
                      R"({"error": {"code": "unavailable", "message": "ORLAVI is down for maintenance."}})");
        server_->on("GET", "/api/v1/home", 200, dataAnswer(_empty()));
        QVERIFY(_showScripted());
        QCOMPARE(home_->loader()->state(), Loader::State::failed);
        // The service's own message is shown as it came, and the retry button replaces all other
        // content of the page.
        QCOMPARE(visibleTexts(home_), (QStringList{u"ORLAVI is down for maintenance."_s, u"Try again"_s}));
        _click(home_->findChild<QPushButton*>(u"retry"_s));
        QTRY_COMPARE(home_->loader()->state(), Loader::State::ready);
        QVERIFY(showsText(home_, u"Welcome to ORLAVI."_s));
    }

    // Against the real demo service: the learner explains a missed class, and the
    // home page no longer lists it.
    void endToEndLearnerExplainsAMissedClass() {
        delete shell_; // it holds the scripted service's session
        shell_ = nullptr;
        QVERIFY2(!startDemo(10s).isEmpty(), "the demo service did not start");
        // Built only after startDemo(), so that it holds the session now in use.
        shell_ = new ShellState(session_);
        bool signedIn = false;
        QString error;
        _signIn(session_, u"ada@orlavi.test"_s, u"learner-2025"_s, &signedIn, &error);
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 15000);
        QCOMPARE(error, QString());

        QVERIFY(_showScripted());
        QCOMPARE(home_->loader()->state(), Loader::State::ready);
        // The titles are read from the page rather than written into the test, so it depends only
        // on the demo learner having at least one missed class.
        const QStringList before = _missedTitles();
        QVERIFY2(!before.isEmpty(), qPrintable(visibleText(home_)));

        _click(home_->findChildren<QWidget*>(u"missed-row"_s).first());
        QTRY_COMPARE(stack_->depth(), 1);
        auto* absence = window_->findChild<AbsencePage*>();
        QVERIFY(absence);
        // The page is pushed before its data has arrived, so its send button has to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(absence->findChild<QPushButton*>(u"send-reason"_s), 10000);
        QCOMPARE(absence->findChild<QLabel*>(u"page-title"_s)->text(), before.first());

        // "Other" needs a note: the service says so under the note.
        _click(absence->findChild<QRadioButton*>(u"reason-other"_s));
        auto* send = absence->findChild<QPushButton*>(u"send-reason"_s);
        _click(send);
        // The label exists before anything is sent and only becomes visible, which is why it can
        // be looked up without a null check. The refused reason leaves the page open.
        QTRY_VERIFY_WITH_TIMEOUT(absence->findChild<QLabel*>(u"note-error"_s)->isVisible(), 10000);
        QCOMPARE(stack_->depth(), 1);

        absence->findChild<QPlainTextEdit*>(u"note"_s)->setPlainText(
            u"We were travelling back from a funeral."_s);
        _click(send);
        // Once the reason is accepted, the page closes by itself and the stack is back at the home
        // page.
        QTRY_COMPARE_WITH_TIMEOUT(stack_->depth(), 0, 10000);
        QVERIFY(noticeTexts(window_).contains(u"Thank you. The teacher will see your reason."_s));

        // The home page has loaded again, without that class.
        QTRY_COMPARE_WITH_TIMEOUT(home_->loader()->state(), Loader::State::ready, 10000);
        // Exactly the first title must be gone and the rest must keep their order; the card's
        // figure has to match what is left.
        QStringList after = before;
        after.removeFirst();
        QCOMPARE(_missedTitles(), after);
        QCOMPARE(_card(u"kpi-missed"_s).first(), QString::number(after.size()));
    }

    // One list of the wrong type fails the whole load, although the other keys are fine, and
    // nothing of them is shown. There is no message from the service in this case, so a general
    // one appears, unlike in loadFailureOffersRetry().
    void listOfTheWrongShapeFailsTheLoad() {
        Json data = _learner();
        data["due"] = "none";
        QVERIFY(_show(data));
        QCOMPARE(visibleTexts(home_), (QStringList{u"Something went wrong. Try again."_s, u"Try again"_s}));
    }
};

ORLAVI_TEST_MAIN(TestHome)
#include "test_home.moc"
