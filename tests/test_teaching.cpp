/*
 * Drives the teaching dashboard page from the outside: a stub server answers one GET path with
 * hand-written JSON, the page is built from a signed-in session, and the checks read visible
 * texts, child widgets found by object name, and addresses handed to the platform's opener. The
 * answer has to be registered before the page is constructed, because loading starts without any
 * further call from the test. Most cases go through one helper that waits until the loader leaves
 * its loading state; the failure case registers its own status and waits for the failed state
 * instead. Server, session and platform come from the fixture and are set up again around each
 * case.
 */
#include "dashboards/teaching.h"

#include "dash/dash_body.h"
#include "dash/kpi.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "learning/live.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/pill.h"
#include "ui/row_list.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString teachingPath = u"/api/v1/teaching"_s;

// Takes the bare members of an object, without outer braces, and wraps them in the data envelope.
// Passing {} gives {"data": {}}, an answer in which every list is absent rather than empty.
QByteArray _teachingAnswer(const QByteArray& keys) {
    return "{\"data\": {" + keys + "}}";
}

} // namespace

// QObject supplies the slots that Qt Test runs, while PageFixture supplies server_, session_ and
// platform_. A slot whose name ends in _data fills the table for the slot of the same name, which
// then runs once per row.
class TestTeaching : public QObject, PageFixture {
    Q_OBJECT

private:
    // Always answers with status 200, so the page should leave loading either with content or with
    // a failure. The caller owns the returned page and must keep it alive while using child
    // pointers taken from it.
    std::unique_ptr<TeachingPage> _open(const QByteArray& answer) {
        server_->on("GET", teachingPath, 200, answer);
        auto page = std::make_unique<TeachingPage>(session_);
        page->resize(1280, 820);
        page->show();
        auto* loader = page->findChild<Loader*>();
        // QTRY_VERIFY contains a plain return on failure, which would not compile in a function
        // returning a pointer, hence the lambda. It also spins the event loop, which lets the
        // answer arrive. On a timeout the failure is recorded but only the lambda is left, so the
        // page is still returned.
        [&] { QTRY_VERIFY(loader->state() != Loader::State::loading); }();
        return page;
    }
    // Gives the panel's texts as a list, so one comparison covers wording, order and the absence
    // of extra text. A missing panel yields a marker string, which shows up as a readable mismatch
    // instead of a null dereference.
    static QStringList _panel(QWidget* page, const QString& name) {
        auto* panel = page->findChild<Panel*>(name);
        return panel ? visibleTexts(panel) : QStringList{u"(no panel)"_s};
    }

private slots:
    // Runs before each test and each data row. The fixed clock, 9 April 2025 at 15:00, is what
    // makes the greeting "Good afternoon" and the draft ages predictable; the greeting uses only
    // "Daniel" from the full name.
    void init() {
        setUp({.now = QDateTime(QDate(2025, 4, 9), QTime(15, 0)), .window = {}});
        signIn(Json{{"id", 9}, {"name", "Daniel Eze"}}, u"t1"_s);
    }
    void cleanup() { tearDown(); }

    void header_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("two schools")
            << _teachingAnswer(R"( "schools": [{"name": "Greenfield Academy"}, {"name": "Harmattan Hills"}])")
            << "Your teaching at Greenfield Academy, Harmattan Hills.";
        QTest::newRow("no schools") << _teachingAnswer(R"( "schools": [])")
                                    << "You do not teach a class yet.";
        // A missing schools key has to read the same as an empty list.
        QTest::newRow("nothing at all") << _teachingAnswer({}) << "You do not teach a class yet.";
    }
    void header() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, subtitle);
        auto page = _open(answer);
        QCOMPARE(visibleTexts(page->findChild<DashHeader*>()),
                 (QStringList{u"Good afternoon, Daniel"_s, u"AI teaching assistant"_s, subtitle}));
        QTest::mouseClick(page->findChild<QPushButton*>(u"teaching-assistant"_s), Qt::LeftButton);
        // Opening is awaited rather than checked at once, since the address may reach the opener
        // after the click has returned.
        QTRY_COMPARE(platform_->opener().opened, QList<QUrl>{QUrl(u"https://learn.example.org/teach"_s)});
    }

    // Six figures go into a grid of at most five columns, so the last one wraps. The "tests" entry
    // has no value and must show a dash while still getting its card.
    void figures() {
        auto page = _open(_teachingAnswer(R"( "kpis": [{"key": "classes", "value": 2, "label": "Classes"},
            {"key": "students", "value": 45, "label": "Students"}, {"key": "to_mark", "value": 5, "label": "To mark"},
            {"key": "live", "value": 3, "label": "Live this week"}, {"key": "assignments", "value": 12, "label": "Set"},
            {"key": "tests", "label": "Tests"}])"));
        auto* grid = page->findChild<KpiGrid*>(u"teaching-kpis"_s);
        QCOMPARE(grid->maxColumns(), 5);
        QCOMPARE(grid->findChildren<KpiCard*>().size(), 6);
        QVERIFY(showsText(grid, u"–"_s));
    }

    // The second entry checks lenient number reading: the strings "42", "3" and "2" count as
    // numbers, while "x" becomes 0, giving "3 of 0 handed in".
    void toMark() {
        auto page = _open(_teachingAnswer(R"( "to_mark": [
            {"id": 41, "school_slug": "greenfield", "title": "Essay", "class": "7B", "submitted": 12, "students": 30, "waiting": 5},
            {"id": "42", "school_slug": "a/../b", "title": "Lab", "class": "8A", "submitted": "3", "students": "x", "waiting": "2"}])"));
        QCOMPARE(_panel(page.get(), u"teaching-to-mark"_s),
                 (QStringList{u"WORK TO MARK"_s, u"Assignments with work handed in and not yet marked."_s,
                              u"Essay"_s, u"5 to mark"_s, u"7B · 12 of 30 handed in"_s, u"Lab"_s,
                              u"2 to mark"_s, u"8A · 3 of 0 handed in"_s}));
        const auto rows = page->findChildren<RowWidget*>(u"to-mark-row"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first()->findChild<Pill*>()->tone(), Tone::warn);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        // The slug of this row is "a/../b". Inserted unescaped, its dots could resolve the path to
        // /i/b/assignments/42, a different school, so its slashes must arrive as %2F.
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened.size(), 2);
        QCOMPARE(platform_->opener().opened.at(0).toString(),
                 u"https://learn.example.org/i/greenfield/assignments/41"_s);
        // A slug from the service stays one path segment.
        QCOMPARE(platform_->opener().opened.at(1).toString(QUrl::FullyEncoded),
                 u"https://learn.example.org/i/a%2F..%2Fb/assignments/42"_s);
    }

    void classes() {
        auto page = _open(
            _teachingAnswer(R"( "classes": [{"name": "JSS 2 Gold", "school": "Greenfield", "students": 30},
                                                 {"name": "JSS 3 Blue", "school": "Greenfield", "students": 15}])"));
        QList<double> fractions;
        for (MeterRow* row : page->findChild<Panel*>(u"teaching-classes"_s)->findChildren<MeterRow*>()) {
            fractions << row->bar()->fraction();
            QCOMPARE(row->bar()->colour(), QColor(0x0E, 0x7F, 0xB8));
        }
        // Bars are scaled to the largest class, not to a sum: 30 of 30 gives 1.0 and 15 of 30
        // gives 0.5. Both values are exact in binary, so comparing doubles directly is fine here.
        QCOMPARE(fractions, (QList<double>{1.0, 0.5}));
        QVERIFY(showsText(page.get(), u"JSS 2 Gold · Greenfield"_s));
    }

    void drafts_data() {
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QStringList>("texts");
        const QString made = u"Notes, quizzes and lesson plans you made with the assistant."_s;
        const QString notYet = u"The assistant is available to teachers with a class."_s;
        // Ages are counted from the fixed clock: 7 April 15:00 is 2 days back and 9 April 14:00 is
        // 1 hour back. Only a real JSON true marks a draft as reviewed; the string "true" does
        // not. The underscore in "lesson_plan" is shown as a space.
        QTest::newRow("drafts, reviewed and not") << QByteArray(R"({"available": true, "recent": [
                   {"id": 7, "title": "Photosynthesis plan", "kind": "lesson_plan", "created_at": "2025-04-07T15:00:00", "reviewed": true},
                   {"id": 8, "title": "Fractions quiz", "kind": "quiz", "created_at": "2025-04-09T14:00:00", "reviewed": "true"}]})")
                                                  << QStringList{u"AI DRAFTS"_s,
                                                                 made,
                                                                 u"Photosynthesis plan"_s,
                                                                 u"Reviewed"_s,
                                                                 u"lesson plan · 2 days ago"_s,
                                                                 u"Fractions quiz"_s,
                                                                 u"Not reviewed"_s,
                                                                 u"quiz · 1 hour ago"_s};
        // "yes" is not a JSON true, so the assistant counts as unavailable.
        QTest::newRow("not available, no drafts") << QByteArray(R"({"available": "yes"})")
                                                  << QStringList{u"AI DRAFTS"_s, notYet, u"No drafts yet."_s};
        // The explicit QByteArray matters: Qt Test stores a bare literal as a QString, which would
        // not match the column's type.
        QTest::newRow("no ai map") << QByteArray("null")
                                   << QStringList{u"AI DRAFTS"_s, notYet, u"No drafts yet."_s};
        // The number and the string in the list are skipped without failing the page. The
        // remaining draft has no created_at, so nothing follows the separator after its kind.
        QTest::newRow("only map items count")
            << QByteArray(
                   R"({"available": true, "recent": [3, "x", {"id": 1, "title": "Notes", "kind": "notes"}]})")
            << QStringList{u"AI DRAFTS"_s, made, u"Notes"_s, u"Not reviewed"_s, u"notes · "_s};
        // Here a map in place of the list counts as no drafts, whereas a to_mark of the wrong type
        // fails the whole page, as failureAndMalformed checks.
        QTest::newRow("recent that is not a list")
            << QByteArray(R"({"available": true, "recent": {"id": 1}})")
            << QStringList{u"AI DRAFTS"_s, made, u"No drafts yet."_s};
    }
    void drafts() {
        QFETCH(QByteArray, ai);
        QFETCH(QStringList, texts);
        auto page = _open(_teachingAnswer("\"ai\": " + ai));
        QCOMPARE(_panel(page.get(), u"teaching-drafts"_s), texts);
    }

    void draftOpensItsPage() {
        auto page = _open(_teachingAnswer(
            R"( "ai": {"available": true, "recent": [{"id": 7, "title": "Plan", "kind": "notes"}]})"));
        QTest::mouseClick(page->findChild<RowWidget*>(u"draft-row"_s), Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened,
                     QList<QUrl>{QUrl(u"https://learn.example.org/teach/materials/7"_s)});
    }

    // Without a browser every address of the page is offered to copy.
    void noBrowserOffersTheLink_data() {
        // The control column holds object names, so the button and both kinds of row share one
        // test body.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("the assistant") << u"teaching-assistant"_s << u"https://learn.example.org/teach"_s;
        QTest::newRow("work to mark")
            << u"to-mark-row"_s << u"https://learn.example.org/i/greenfield/assignments/41"_s;
        QTest::newRow("a draft") << u"draft-row"_s << u"https://learn.example.org/teach/materials/7"_s;
    }
    void noBrowserOffersTheLink() {
        QFETCH(QString, control);
        QFETCH(QString, address);
        // Has to be set before the click. The opener still records the address it refuses, which
        // is why opened can be compared below.
        platform_->opener().refuse = true;
        auto page =
            _open(_teachingAnswer(R"( "to_mark": [{"id": 41, "school_slug": "greenfield", "title": "Essay",
            "class": "7B", "submitted": 12, "students": 30, "waiting": 5}],
            "ai": {"available": true, "recent": [{"id": 7, "title": "Plan", "kind": "notes"}]})"));
        auto* widget = page->findChild<QWidget*>(control);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(40, widget->height() / 2));
        QTRY_COMPARE(platform_->opener().opened, QList<QUrl>{QUrl(address)});
        // Waits for some notice first, so that a wrong wording is then reported by the comparison
        // with its actual text.
        QTRY_VERIFY(!noticeTexts(page.get()).isEmpty());
        QCOMPARE(noticeTexts(page.get()),
                 QStringList{u"Could not open your web browser. The link is "_s + address});
        QCOMPARE(copyOfferedAddress(page.get()), address);
        // Taking the copy offer must replace the link notice, leaving the confirmation as the sole
        // notice.
        QTRY_COMPARE(noticeTexts(page.get()), QStringList{u"Link copied."_s});
    }

    // Each empty list keeps its panel and title and shows a note in place of rows. The page still
    // counts as loaded and can be refreshed.
    void emptyLists() {
        auto page =
            _open(_teachingAnswer(R"( "schools": [], "kpis": [], "to_mark": [], "classes": [], "live": [])"));
        QCOMPARE(_panel(page.get(), u"teaching-to-mark"_s),
                 (QStringList{u"WORK TO MARK"_s, u"Assignments with work handed in and not yet marked."_s,
                              u"All caught up. Nothing waiting to be marked."_s}));
        QCOMPARE(_panel(page.get(), u"teaching-classes"_s),
                 (QStringList{u"YOUR CLASSES"_s, u"Students in each class."_s, u"No classes yet."_s}));
        QCOMPARE(_panel(page.get(), u"teaching-live"_s),
                 (QStringList{u"YOUR UPCOMING LIVE CLASSES"_s, u"No live classes booked."_s}));
        QVERIFY(page->findChild<DashBody*>()->canRefresh());
    }

    void liveTiles() {
        auto page = _open(_teachingAnswer(
            R"( "live": [{"id": 1, "title": "A", "status": "scheduled"}, {"id": 2, "title": "B", "status": "live", "can_join": true}])"));
        const QList<LiveTile*> tiles = page->findChild<Panel*>(u"teaching-live"_s)->findChildren<LiveTile*>();
        QCOMPARE(tiles.size(), 2);
        // In line with the panel's title and its other rows: 22 pixels in from each side.
        for (LiveTile* tile : tiles)
            QCOMPARE(tile->inset(), 22);
        // Only the second tile is live and joinable, so the button is looked for there. isVisible
        // also depends on the page having been shown by _open.
        QWidget* join = tiles.last()->trailingWidget();
        QVERIFY(join && join->isVisible());
        // Maps the button's right edge into the tile's coordinates and measures what is left: in a
        // tile 600 wide the edge would have to sit at 578.
        QCOMPARE(tiles.last()->width() - (join->mapTo(tiles.last(), QPoint(join->width(), 0)).x()), 22);
    }

    // Without drafts the note shows the sparkle as an outline.
    void noDraftsShowsAnOutlinedSparkle() {
        auto page = _open(_teachingAnswer(R"( "ai": {"available": true, "recent": []})"));
        auto* note = page->findChild<Panel*>(u"teaching-drafts"_s)->findChild<QLabel*>(u"empty-note-icon"_s);
        QVERIFY(note);
        QCOMPARE(note->text(), u"auto_awesome"_s);
        // The label's text only names the icon; the font family is what is checked for the
        // outlined style.
        QCOMPARE(note->font().family(), Brand::iconFont(30, Brand::IconStyle::outlined).family());
    }

    void failureAndMalformed_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("service error")
            << 500 << QByteArray(R"({"error": {"code": "x", "message": "Down for a moment."}})")
            << "Down for a moment.";
        // Status 200 alone is not success: a string where a list belongs gives the general
        // message, while a service error shows the message from its own body.
        QTest::newRow("a list that is not one")
            << 200 << _teachingAnswer(R"( "to_mark": "none")") << "Something went wrong. Try again.";
    }
    void failureAndMalformed() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server_->on("GET", teachingPath, status, body);
        auto page = std::make_unique<TeachingPage>(session_);
        page->show();
        QTRY_VERIFY(page->findChild<Loader*>()->state() == Loader::State::failed);
        QCOMPARE(visibleTexts(page.get()), (QStringList{message, u"Try again"_s}));
        // Replaces the stubbed answer before the retry click, so the second request succeeds and
        // the body takes the place of the failure.
        server_->on("GET", teachingPath, 200, _teachingAnswer({}));
        QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<DashBody*>());
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here, after the class definition.
ORLAVI_TEST_MAIN(TestTeaching)
#include "test_teaching.moc"
