// The children list, one child's page and opening a child's profile on this
// computer, from the service's answers to what the parent sees and what is sent.

#include "family/child_page.h"
#include "family/child_profiles.h"
#include "family/children_page.h"
#include "family/invoice_page.h"

#include "api/api.h"
#include "learning/live.h"
#include "platform/config.h"
#include "records/family.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Child 7 with everything but the lists, which each case adds.
Json _child(const Json& more = Json::object()) {
    // Keys in more replace the base ones whole, with no merging further down: a "schools" list
    // given by a case takes the place of North High rather than adding to it. The id is not in the
    // object; the 7 comes from the address that is asked for.
    Json child = Json::parse(R"({"name": "Ada Obi", "level": "Secondary", "class_year": "Year 9",
        "schools": [{"class": "9B", "school": "North High"}]})");
    child.update(more);
    return child;
}

} // namespace

// Cases script the server's answers first, then open a page, wait for it to load, and read back
// the visible texts, the stack's depth or the requests that arrived. An answer has to be
// registered before the action that asks for it. server_, session_, stack_, window_ and platform_
// come from PageFixture. QObject must stay the first base, as moc requires.
class TestChildren : public QObject, PageFixture {
    Q_OBJECT

private:
    // Puts the page at the bottom of the stack, where the depth is 0. A null result means that
    // waitLoaded gave up, so callers have to QVERIFY the pointer before using it; the helper
    // cannot do that itself, since QVERIFY returns without a value. A finished load is not the
    // same as a good one: the page also comes back when it shows an error.
    ChildrenPage* _childrenPage(const QByteArray& answer) {
        server_->on("GET", "/api/v1/children", 200, answer);
        auto* page = new ChildrenPage(session_);
        stack_->setRoot(page);
        return waitLoaded(page) ? page : nullptr;
    }

    // Goes through openChildPage, as the app does, so the page lies above the root and the depth
    // is 1. The page is looked up in the stack, and the null check comes before waitLoaded because
    // the lookup may find nothing.
    ChildPage* _childPage(const Json& child) {
        server_->on("GET", "/api/v1/children/7", 200, dataAnswer(child));
        openChildPage(stack_->root(), session_, 7);
        auto* page = stack_->findChild<ChildPage*>();
        return page && waitLoaded(page) ? page : nullptr;
    }

private slots:
    // Qt Test calls init and cleanup around each data row, not just around each test. Counts such
    // as requests().size() == 1 hold because a row starts with a server that has seen nothing yet.
    void init() { setUp({.root = u"Home"_s}); }
    void cleanup() { tearDown(); }

    // --- the children list ---

    void childRows_data() {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("openProfile");
        // The button needs has_pin to be true and own_login not to be: this row meets both, the
        // next fails on own_login and the one after has no PIN. An absent own_login counts as
        // false, as the row with the empty name shows.
        QTest::newRow("PIN, no login of its own: Open profile")
            << QByteArray(R"({"id": 7, "name": "Ada Obi", "relationship": "Daughter", "level": "Secondary",
                 "class_year": "Year 9", "has_pin": true, "own_login": false})")
            << QStringList{u"A"_s, u"Ada Obi"_s, u"Open profile"_s, u"Daughter · Secondary · Year 9"_s}
            << true;
        QTest::newRow("PIN and a login of its own: no button")
            << QByteArray(
                   R"({"id": 7, "name": "Ada Obi", "relationship": "Son", "has_pin": true, "own_login": true})")
            << QStringList{u"A"_s, u"Ada Obi"_s, u"Son"_s} << false;
        QTest::newRow("no has_pin: no button")
            << QByteArray(R"({"id": 7, "name": "ben", "level": "Primary"})")
            << QStringList{u"b"_s, u"ben"_s, u"Primary"_s} << false;
        QTest::newRow("has_pin given as text does not count")
            << QByteArray(R"({"id": 7, "name": "Ada", "has_pin": "true"})") << QStringList{u"A"_s, u"Ada"_s}
            << false;
        // An empty name and a null one both give the avatar ?, while "ben" keeps its small b.
        // Empty parts of the line below are dropped with their separators, so "Year 2" stands
        // alone.
        QTest::newRow("empty name: ? and an empty title")
            << QByteArray(R"({"id": 7, "name": "", "relationship": "", "level": "", "class_year": "Year 2",
                 "has_pin": true})")
            << QStringList{u"?"_s, u"Open profile"_s, u"Year 2"_s} << true;
        QTest::newRow("null name") << QByteArray(R"({"id": 7, "name": null})") << QStringList{u"?"_s}
                                   << false;
    }
    // A row reads its avatar and name, what sits at the name's height on the right,
    // then the line under the name.
    void childRows() {
        QFETCH(QByteArray, child);
        QFETCH(QStringList, texts);
        QFETCH(bool, openProfile);
        ChildrenPage* page = _childrenPage("{\"data\": [" + child + "]}");
        QVERIFY(page);
        QCOMPARE(sectionRows(page, u"children"_s), QList<QStringList>{texts});
        // findChild also finds hidden widgets, so false here means that the button was not made at
        // all.
        QCOMPARE(page->findChild<QPushButton*>(u"open-profile"_s) != nullptr, openProfile);
    }

    void childrenPageShape() {
        ChildrenPage* page =
            _childrenPage(dataAnswer(R"([{"id": 1, "name": "Ada"}, {"id": 2, "name": "Ben"}])"));
        QVERIFY(page);
        QCOMPARE(
            visibleTexts(page),
            (QStringList{u"Your children"_s, u"Their classes, work, marks, missed classes and school fees."_s,
                         u"Children"_s, u"A"_s, u"Ada"_s, u"B"_s, u"Ben"_s}));
        QCOMPARE(server_->requestsTo(u"/api/v1/children"_s).size(), 1);
        QVERIFY(server_->last().query.isEmpty());
    }

    void childrenEmptyOrBroken_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        const QString empty = u"No children linked yet. You can add a child on learn.example.org."_s;
        // Null, missing and empty data all read as no children, and entries that are not maps are
        // passed over. A map where the list belongs is a different matter: it fails the load, so a
        // broken answer is not shown as a family without children.
        QTest::newRow("empty list") << dataAnswer("[]") << empty;
        QTest::newRow("null data") << dataAnswer(Json()) << empty;
        QTest::newRow("no data") << QByteArray("{}") << empty;
        QTest::newRow("items that are not maps are skipped") << dataAnswer("[1, \"x\", null]") << empty;
        QTest::newRow("a map is not a list")
            << dataAnswer(R"({"id": 1})") << u"Something went wrong. Try again."_s;
    }
    void childrenEmptyOrBroken() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        ChildrenPage* page = _childrenPage(answer);
        QVERIFY(page);
        QVERIFY2(showsText(page, text), qPrintable(visibleText(page)));
    }

    void childrenFailureShowsMessageAndRetries() {
        // This answers the first request, and the standing answer that the helper adds serves the
        // retry. Without it the list would load at once and there would be no retry button to
        // press.
        server_->once("GET", "/api/v1/children", 503, errorAnswer("server", "Down for a moment."));
        ChildrenPage* page = _childrenPage(dataAnswer(R"([{"id": 1, "name": "Ada"}])"));
        QVERIFY(page);
        QVERIFY2(showsText(page, u"Down for a moment."_s), qPrintable(visibleText(page)));
        page->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_VERIFY(showsText(page, u"Ada"_s));
    }

    void rowOpensChildPage() {
        ChildrenPage* page = _childrenPage(dataAnswer(R"([{"id": 7, "name": "Ada", "has_pin": true}])"));
        QVERIFY(page);
        server_->on("GET", "/api/v1/children/7", 200, dataAnswer(_child()));
        auto* row = page->findChild<QWidget*>(u"child-row"_s);
        // x = 60 is over the left part of the row, clear of the Open profile button on the right,
        // which would ask for the PIN instead. The check for no dialog at the end confirms which
        // of the two was hit.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
        QTRY_COMPARE(stack_->depth(), 1);
        QCOMPARE(window_->findChild<QLabel*>(u"page-title-bar-title"_s)->text(), u"Child"_s);
        auto* child = stack_->findChild<ChildPage*>();
        QVERIFY(child && waitLoaded(child));
        QVERIFY(showsText(child, u"Ada Obi"_s));
        QVERIFY(Dialog::current(window_) == nullptr);
    }

    void openProfileAsksForThePinAndOpensNoPage() {
        ChildrenPage* page = _childrenPage(dataAnswer(R"([{"id": 7, "name": "Ada", "has_pin": true}])"));
        QVERIFY(page);
        // A press on the button must not also count as a click on the row around it: the depth
        // stays 0 and child 7 is not fetched.
        page->findChild<QPushButton*>(u"open-profile"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        QCOMPARE(Dialog::current(window_)->objectName(), u"ask-secret"_s);
        QCOMPARE(stack_->depth(), 0);
        QVERIFY(server_->requestsTo(u"/api/v1/children/7"_s).isEmpty());
    }

    // --- one child ---

    void childHeading_data() {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("level, year and each school")
            << dataAnswer(_child({{"schools", Json::parse(R"([{"class": "9B", "school": "North High"},
                 {"class": "Chess", "school": "Town Club"}])")}}))
            << QStringList{u"Ada Obi"_s, u"Secondary · Year 9 · 9B at North High · Chess at Town Club"_s};
        // Empty and null parts are dropped before the rest is joined, so no separator is left at
        // the front and the line begins with the school.
        QTest::newRow("empty level and year are left out")
            << dataAnswer(_child({{"level", ""}, {"class_year", nullptr}}))
            << QStringList{u"Ada Obi"_s, u"9B at North High"_s};
        // An answer that is not a map loads as a child with nothing in it. A list of the wrong
        // type inside a map is treated more strictly, see listOfTheWrongShapeFailsTheLoad.
        QTest::newRow("not a map: empty title, no subtitle") << dataAnswer("[1]") << QStringList{};
    }
    void childHeading() {
        QFETCH(QByteArray, child);
        QFETCH(QStringList, texts);
        server_->on("GET", "/api/v1/children/7", 200, child);
        openChildPage(stack_->root(), session_, 7);
        auto* page = stack_->findChild<ChildPage*>();
        QVERIFY(page && waitLoaded(page));
        QStringList heading;
        // isVisibleTo asks whether the label would show together with the page, whatever the state
        // of the window. Blank labels are skipped, so the last row expects an empty list whether
        // the title is hidden or just has no text.
        for (const char* name : {"page-title", "page-subtitle"})
            if (auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
                label && label->isVisibleTo(page))
                if (!label->text().isEmpty())
                    heading.append(label->text());
        QCOMPARE(heading, texts);
    }

    void emptySectionsAndNoMissedClasses_data() {
        QTest::addColumn<QByteArray>("child");
        QTest::newRow("empty lists") << dataAnswer(_child({{"missed_classes", Json::array()},
                                                           {"live", Json::array()},
                                                           {"work", Json::array()},
                                                           {"fees", Json::array()}}));
        QTest::newRow("absent lists") << dataAnswer(_child());
        QTest::newRow("not a map at all") << dataAnswer("\"Ada\"");
    }
    void emptySectionsAndNoMissedClasses() {
        QFETCH(QByteArray, child);
        server_->on("GET", "/api/v1/children/7", 200, child);
        openChildPage(stack_->root(), session_, 7);
        auto* page = stack_->findChild<ChildPage*>();
        QVERIFY(page && waitLoaded(page));
        const QStringList texts = visibleTexts(page);
        QVERIFY2(!texts.contains(u"Missed classes"_s), qPrintable(texts.join(u'\n')));
        // The heading above differs between the rows, so the end of the page is compared alone.
        // Three sections keep their title and a sentence when empty; the missed classes section is
        // left out whole, title included.
        const QStringList tail{u"Upcoming live classes"_s, u"None booked."_s, u"Work"_s,
                               u"No work set yet."_s,      u"School fees"_s,  u"No invoices."_s};
        QCOMPARE(texts.mid(texts.size() - tail.size()), tail);
    }

    void listOfTheWrongShapeFailsTheLoad() {
        // Text in place of the work list. An absent list reads as empty, but one of the wrong type
        // is an error the parent is told about, not a child with no work.
        server_->on("GET", "/api/v1/children/7", 200, dataAnswer(_child({{"work", "none"}})));
        openChildPage(stack_->root(), session_, 7);
        auto* page = stack_->findChild<ChildPage*>();
        QVERIFY(page && waitLoaded(page));
        QVERIFY2(showsText(page, u"Something went wrong. Try again."_s), qPrintable(visibleText(page)));
    }

    void missedClasses() {
        ChildPage* page = _childPage(_child({{"missed_classes", Json::parse(R"([
            {"id": 31, "class_title": "Year 9 Maths", "missed_at": "2025-03-03T09:00:00"},
            {"id": 32, "class_title": "Art", "missed_at": null}])")}}));
        QVERIFY(page);
        // A null missed_at drops the date line and keeps the row, so a reason can still be given
        // for it.
        QCOMPARE(sectionRows(page, u"missed-classes"_s),
                 (QList<QStringList>{{u"Year 9 Maths"_s, u"Mon 3 Mar, 9:00 am"_s, u"Give a reason"_s},
                                     {u"Art"_s, u"Give a reason"_s}}));
        auto* section = page->findChild<Section*>(u"missed-classes"_s);
        QCOMPARE(section->titleLabel()->text(), u"Missed classes"_s);
        auto* row = qobject_cast<RowWidget*>(section->rows().first());
        QCOMPARE(row->row().pillTone, Tone::warn);
        QCOMPARE(row->row().iconColor, Tone::warn.fg);
        // Sits right under the heading, before the live classes.
        const QStringList texts = visibleTexts(page);
        QVERIFY(texts.indexOf(u"Missed classes"_s) < texts.indexOf(u"Upcoming live classes"_s));
    }

    void missedClassOpensAbsenceAndReloadsAfter() {
        ChildPage* page = _childPage(_child({{"missed_classes", Json::parse(R"([
            {"id": 31, "class_title": "Year 9 Maths", "missed_at": "2025-03-03T09:00:00"}])")}}));
        QVERIFY(page);
        server_->on(
            "GET", "/api/v1/absences/31", 200,
            dataAnswer(R"({"class_title": "Year 9 Maths", "label": "Reason needed", "open": false})"));
        auto* row = page->findChild<RowWidget*>(u"missed-class-row"_s);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        QTRY_COMPARE(stack_->depth(), 2);
        QCOMPARE(window_->findChild<QLabel*>(u"page-title-bar-title"_s)->text(), u"Missed class"_s);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/absences/31"_s).size(), 1);
        QCOMPARE(server_->requestsTo(u"/api/v1/children/7"_s).size(), 1);

        // The answer is swapped while the absence page is on top, so a reload on the way back
        // shows in two ways: the name changes, and the missed classes section goes, as the new
        // child has none.
        server_->on("GET", "/api/v1/children/7", 200, dataAnswer(_child({{"name", "Ada Reloaded"}})));
        stack_->back();
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/children/7"_s).size(), 2);
        QVERIFY(waitLoaded(page));
        QTRY_VERIFY2(showsText(page, u"Ada Reloaded"_s), qPrintable(visibleText(page)));
        QVERIFY(!showsText(page, u"Missed classes"_s));
    }

    void liveClassesAreLiveTiles() {
        // The second class has no school, start, class or host and still becomes a tile, with its
        // status shown as text.
        ChildPage* page = _childPage(_child({{"live", Json::parse(R"([
            {"id": 4, "school_slug": "north", "title": "Fractions", "status": "scheduled",
             "starts_at": "2025-03-05T10:00:00", "duration_minutes": 45, "class": "9B", "host": "Mr Lee"},
            {"id": 5, "title": "Poems", "status": "cancelled"}])")}}));
        QVERIFY(page);
        auto* section = page->findChild<Section*>(u"live-classes"_s);
        QCOMPARE(section->rowCount(), 2);
        QVERIFY(qobject_cast<LiveTile*>(section->rows().at(0)));
        QCOMPARE(qobject_cast<LiveTile*>(section->rows().at(0))->live().title, u"Fractions"_s);
        QVERIFY(showsText(section, u"Cancelled"_s));
    }

    void workRows_data() {
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("trailing"); // "score" or the pill's tone
        // The clock reads 12:00 on Tue 4 Mar 2025.
        QTest::newRow("score 0 wins over handed in and overdue")
            << QByteArray(R"({"title": "Essay", "class": "9B", "school": "North High",
                 "due_at": "2025-03-01T09:00:00", "score": 0, "handed_in": true, "late": true})")
            << QStringList{u"Essay"_s, u"9B · North High · Due Sat 1 Mar, 9:00 am"_s, u"0"_s} << u"score"_s;
        QTest::newRow("score as text form") << QByteArray(R"({"title": "Quiz", "score": 7.5})")
                                            << QStringList{u"Quiz"_s, u"7.5"_s} << u"score"_s;
        QTest::newRow("handed in late")
            << QByteArray(R"({"title": "Essay", "score": null, "handed_in": true,
                 "late": true, "due_at": "2025-03-01T09:00:00"})")
            << QStringList{u"Essay"_s, u"Due Sat 1 Mar, 9:00 am"_s, u"Handed in late"_s} << u"info"_s;
        QTest::newRow("handed in") << QByteArray(R"({"title": "Essay", "handed_in": true})")
                                   << QStringList{u"Essay"_s, u"Handed in"_s} << u"info"_s;
        // This row and the next stand one minute either side of the clock and mark the switch from
        // Not handed in to To do.
        QTest::newRow("due a minute ago")
            << QByteArray(R"({"title": "Essay", "score": null, "handed_in": false,
                 "due_at": "2025-03-04T11:59:00"})")
            << QStringList{u"Essay"_s, u"Due Tue 4 Mar, 11:59 am"_s, u"Not handed in"_s} << u"bad"_s;
        QTest::newRow("due a minute ahead")
            << QByteArray(R"({"title": "Essay", "due_at": "2025-03-04T12:01:00"})")
            << QStringList{u"Essay"_s, u"Due Tue 4 Mar, 12:01 pm"_s, u"To do"_s} << u"warn"_s;
        QTest::newRow("no due date: no Due part, to do")
            << QByteArray(R"({"title": "Essay", "class": "9B", "due_at": null})")
            << QStringList{u"Essay"_s, u"9B"_s, u"To do"_s} << u"warn"_s;
        // A date that cannot be read gives no Due part and cannot be overdue, so the row falls
        // through to To do instead of failing the page.
        QTest::newRow("unreadable due date counts as none")
            << QByteArray(R"({"title": "Essay", "due_at": "soon"})") << QStringList{u"Essay"_s, u"To do"_s}
            << u"warn"_s;
    }
    void workRows() {
        QFETCH(QByteArray, work);
        QFETCH(QStringList, texts);
        QFETCH(QString, trailing);
        ChildPage* page = _childPage(_child({{"work", Json::array({Json::parse(work.toStdString())})}}));
        QVERIFY(page);
        QCOMPARE(sectionRows(page, u"work"_s), QList<QStringList>{texts});
        auto* row = page->findChild<RowWidget*>(u"work-row"_s);
        // A score is a bold label in place of the pill, not beside it. In the other cases the pill
        // is checked by tone alone, since its text is already among the row's texts.
        if (trailing == u"score"_s) {
            auto* score = row->findChild<QLabel*>(u"score"_s);
            QVERIFY(score);
            QVERIFY(score->font().bold());
            QVERIFY(!row->findChild<Pill*>());
        } else {
            auto* pill = row->findChild<Pill*>();
            QVERIFY(pill);
            const QMap<QString, Tone> tones{
                {u"info"_s, Tone::info}, {u"bad"_s, Tone::bad}, {u"warn"_s, Tone::warn}};
            QCOMPARE(pill->tone(), tones.value(trailing));
        }
    }

    void feeRows_data() {
        QTest::addColumn<QByteArray>("fee");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Tone>("tone");
        // The title is number and term, the line below it school, due date and balance, and the
        // total and status follow. Amounts come as ready text with their currency sign, so nothing
        // is formatted from numbers.
        QTest::newRow("paid, with term")
            << QByteArray(R"({"id": 12, "number": "INV-12", "term": "Spring 2025", "school": "North High",
                 "due_on": "2025-03-31", "balance": {"text": "£0.00"}, "total": {"text": "£450.00"},
                 "status_label": "Paid", "status": "paid"})")
            << QStringList{u"INV-12 · Spring 2025"_s, u"North High · Due 31 Mar 2025 · Balance £0.00"_s,
                           u"£450.00"_s, u"Paid"_s}
            << Tone::good;
        QTest::newRow("partial, empty term: the bare number")
            << QByteArray(R"({"number": "INV-13", "term": "", "school": "North High", "due_on": "2025-04-30",
                 "balance": {"text": "$10"}, "total": {"text": "$40"}, "status_label": "Part paid",
                 "status": "partial"})")
            << QStringList{u"INV-13"_s, u"North High · Due 30 Apr 2025 · Balance $10"_s, u"$40"_s,
                           u"Part paid"_s}
            << Tone::info;
        // A balance has to be a map with a text in it. The bare number 120 carries no currency and
        // is not turned into money; its place stays empty.
        QTest::newRow("overdue, balance not a map: nothing behind Balance")
            << QByteArray(R"({"number": "INV-14", "school": "North High", "due_on": "2025-01-31",
                 "balance": 120, "total": {"text": "€120"}, "status_label": "Overdue", "status": "overdue"})")
            << QStringList{u"INV-14"_s, u"North High · Due 31 Jan 2025 · Balance "_s, u"€120"_s, u"Overdue"_s}
            << Tone::bad;
        // Unlike a child's subtitle this line is not thinned out: with no school, date or balance,
        // the separators and the words Due and Balance stay. The total is a text of its own and
        // just goes missing.
        QTest::newRow("unpaid is warn; empty parts keep their neighbours")
            << QByteArray(R"({"number": "INV-15", "status_label": "Unpaid", "status": "unpaid"})")
            << QStringList{u"INV-15"_s, u" · Due  · Balance "_s, u"Unpaid"_s} << Tone::warn;
        // The empty label is not among the texts, but the pill is still made: feeRows reads its
        // tone without a null check.
        QTest::newRow("no status: warn, empty label")
            << QByteArray(R"({"number": "INV-16", "total": {"text": "£5"}})")
            << QStringList{u"INV-16"_s, u" · Due  · Balance "_s, u"£5"_s} << Tone::warn;
    }
    void feeRows() {
        QFETCH(QByteArray, fee);
        QFETCH(QStringList, texts);
        QFETCH(Tone, tone);
        ChildPage* page = _childPage(_child({{"fees", Json::array({Json::parse(fee.toStdString())})}}));
        QVERIFY(page);
        QCOMPARE(sectionRows(page, u"fees"_s), QList<QStringList>{texts});
        QCOMPARE(page->findChild<RowWidget*>(u"fee-row"_s)->findChild<Pill*>()->tone(), tone);
    }

    void invoiceTones_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("paid") << u"paid"_s << Tone::good;
        QTest::newRow("partial") << u"partial"_s << Tone::info;
        QTest::newRow("overdue") << u"overdue"_s << Tone::bad;
        QTest::newRow("unpaid") << u"unpaid"_s << Tone::warn;
        // The match is exact and minds the case: "Paid" is not paid and falls through to warn, as
        // the empty status does, so neither looks settled.
        QTest::newRow("other case") << u"Paid"_s << Tone::warn;
        QTest::newRow("empty") << QString() << Tone::warn;
    }
    void invoiceTones() {
        QFETCH(QString, status);
        QFETCH(Tone, tone);
        QCOMPARE(invoiceTone(status), tone);
    }

    void feeOpensInvoiceWithoutReloadingAfter() {
        ChildPage* page = _childPage(_child({{"fees", Json::parse(R"([{"id": 12, "number": "INV-12"}])")}}));
        QVERIFY(page);
        server_->on("GET", "/api/v1/children/7/invoices/12", 200, dataAnswer(R"({"number": "INV-12"})"));
        auto* row = page->findChild<RowWidget*>(u"fee-row"_s);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        QTRY_COMPARE(stack_->depth(), 2);
        QCOMPARE(window_->findChild<QLabel*>(u"page-title-bar-title"_s)->text(), u"Invoice"_s);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/children/7/invoices/12"_s).size(), 1);
        stack_->back();
        QTRY_COMPARE(stack_->depth(), 1);
        // A reload that should not happen cannot be waited for, so the test gives it 100 ms to
        // turn up and then counts. Coming back from a missed class reloads the child; coming back
        // from an invoice does not, and the fee row is still there.
        QTest::qWait(100);
        QCOMPARE(server_->requestsTo(u"/api/v1/children/7"_s).size(), 1);
        QVERIFY(showsText(page, u"INV-12"_s));
    }

    void workRowsDoNothing() {
        ChildPage* page = _childPage(_child({{"work", Json::parse(R"([{"title": "Essay"}])")}}));
        QVERIFY(page);
        auto* row = page->findChild<RowWidget*>(u"work-row"_s);
        // Clicks at the same place that opens a page for a fee or a missed class. Depth 1 is the
        // child page itself, and the one request is its load.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        QTest::qWait(50);
        QCOMPARE(stack_->depth(), 1);
        QCOMPARE(server_->requests().size(), 1);
    }

    // --- opening a child's profile ---

    void pinDialogTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("named")
            << u"Ada"_s
            << QStringList{u"Open Ada's profile"_s,
                           u"Enter Ada's profile PIN. A parent's password is needed to come back."_s,
                           u"PIN"_s, u"Cancel"_s, u"Continue"_s};
        // The name goes into both sentences as it is, so an empty one leaves a bare "'s profile".
        // No other word takes its place.
        QTest::newRow("empty name")
            << QString()
            << QStringList{u"Open 's profile"_s,
                           u"Enter 's profile PIN. A parent's password is needed to come back."_s, u"PIN"_s,
                           u"Cancel"_s, u"Continue"_s};
    }
    void pinDialogTexts() {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        openChildProfile(stack_->root(), session_, ChildProfile{7, name});
        QTRY_VERIFY(Dialog::current(window_));
        QCOMPARE(dialogTexts(window_), texts);
        auto* field = Dialog::current(window_)->findChild<QLineEdit*>(u"secret"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->inputMethodHints() & Qt::ImhPreferNumbers);
    }

    void cancelledOrEmptySendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << u"cancel"_s;
        QTest::newRow("Continue with an empty field") << u"continue"_s;
        QTest::newRow("Escape") << u"escape"_s;
    }
    void cancelledOrEmptySendsNothing() {
        QFETCH(QString, how);
        openChildProfile(stack_->root(), session_, ChildProfile{7, u"Ada"_s});
        QTRY_VERIFY(Dialog::current(window_));
        Dialog* dialog = Dialog::current(window_);
        // Apart from Escape, how is also the object name of the button to press, "cancel" or
        // "continue". Escape has no button and goes to the field as a key.
        if (how == u"escape"_s)
            QTest::keyClick(dialog->findChild<QLineEdit*>(u"secret"_s), Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>(how)->click();
        // Continue with an empty field closes the dialog just as Cancel does, with no message
        // about the missing PIN.
        QTRY_VERIFY(!Dialog::current(window_));
        QTest::qWait(100);
        QVERIFY(server_->requests().isEmpty());
        QVERIFY(noticeTexts(window_).isEmpty());
    }

    void pinOpensTheChildsProfile() {
        signIn(Json{{"id", 1}, {"name", "Pat Obi"}}, u"parent-token"_s);
        // Two answers in a row: opening the profile gives the child's token, and /me then tells
        // who is signed in. childProfile() is expected to turn true once both have been read, so
        // waiting for it covers the whole exchange.
        server_->on("POST", "/api/v1/profiles/7/open", 200, dataAnswer(R"({"token": "child-token"})"));
        server_->on(
            "GET", "/api/v1/me", 200,
            dataAnswer(
                R"({"id": 70, "name": "Ada Obi", "acting_child_profile": true, "guardian_name": "Pat"})"));
        openChildProfile(stack_->root(), session_, ChildProfile{7, u"Ada"_s});
        QTRY_VERIFY(Dialog::current(window_));
        auto* field = Dialog::current(window_)->findChild<QLineEdit*>(u"secret"_s);
        QTest::keyClicks(field, u"0042"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(session_->childProfile());
        QCOMPARE(session_->me()->s("name"), u"Ada Obi"_s);
        const auto opened = server_->requestsTo(u"/api/v1/profiles/7/open"_s);
        QCOMPARE(opened.size(), 1);
        // The PIN goes as typed, a text, leading zeros kept.
        QVERIFY2(opened.first().json() == Json({{"pin", "0042"}}), opened.first().body.constData());
        // The request to open goes out under the parent's token, as the child's arrives with its
        // answer.
        QCOMPARE(opened.first().header("Authorization"), QByteArray("Bearer parent-token"));
        // The parent's token is put aside under parent_token while token now holds the child's, so
        // it is not lost when the profile changes.
        QCOMPARE(platform_->store().values.value(u"parent_token"_s), u"parent-token"_s);
        QCOMPARE(platform_->store().values.value(u"token"_s), u"child-token"_s);
        QVERIFY(noticeTexts(window_).isEmpty());
    }

    // A refused PIN keeps the dialog, emptied for the next try, with the
    // service's message under the field; the parent stays signed in.
    void refusalStaysInTheDialogAndTheParentStays_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("wrong PIN") << errorAnswer("invalid_pin", "That PIN is not right.") << 422
                                   << u"That PIN is not right."_s;
        QTest::newRow("too many tries") << errorAnswer("throttled", "Too many tries. Wait a minute.") << 429
                                        << u"Too many tries. Wait a minute."_s;
    }
    void refusalStaysInTheDialogAndTheParentStays() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, notice);
        signIn(Json{{"id", 1}, {"name", "Pat Obi"}}, u"parent-token"_s);
        // The 300 ms delay holds the answer back so that the checks of the waiting state can run.
        // An immediate answer could put the button back to Continue before they are reached.
        server_->on("POST", "/api/v1/profiles/7/open",
                    ScriptedServer::Answer::of(status, answer).after(300ms));
        openChildProfile(stack_->root(), session_, ChildProfile{7, u"Ada"_s});
        QTRY_VERIFY(Dialog::current(window_));
        QPointer<Dialog> dialog = Dialog::current(window_);
        auto* field = dialog->findChild<QLineEdit*>(u"secret"_s);
        auto* next = dialog->findChild<QPushButton*>(u"continue"_s);
        QTest::keyClicks(field, u"9999"_s);
        next->click();
        // While the PIN is checked the dialog waits and takes no second try.
        QCOMPARE(next->text(), u"Opening..."_s);
        QVERIFY(!next->isEnabled());
        // Both keys are pressed while the answer is still out. Return must not send the PIN again,
        // and Escape must not close the dialog with a request under way; the single request
        // counted below and the dialog still being open show that.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_COMPARE(dialog->findChild<QLabel*>(u"secret-error"_s)->text(), notice);
        QVERIFY(dialog && !dialog->isFinished() && dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel*>(u"secret-error"_s)->isVisible());
        QCOMPARE(field->text(), QString());
        QCOMPARE(next->text(), u"Continue"_s);
        QVERIFY(next->isEnabled());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(server_->requestsTo(u"/api/v1/profiles/7/open"_s).size(), 1);
        QVERIFY(noticeTexts(window_).isEmpty());
        // No part of the switch may have begun: the parent is still the one signed in, no token
        // has been put aside and /me has not been asked.
        QCOMPARE(session_->me()->s("name"), u"Pat Obi"_s);
        QVERIFY(!platform_->store().values.contains(u"parent_token"_s));
        QVERIFY(server_->requestsTo(u"/api/v1/me"_s).isEmpty());
    }

    void unreachableServiceIsSaidInTheDialog() {
        // Here the service gives no answer at all, so the message is the app's own. The same
        // dialog stays open for another try.
        server_->on("POST", "/api/v1/profiles/7/open", ScriptedServer::Answer::dropped());
        openChildProfile(stack_->root(), session_, ChildProfile{7, u"Ada"_s});
        QTRY_VERIFY(Dialog::current(window_));
        auto* dialog = Dialog::current(window_);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), u"1234"_s);
        dialog->findChild<QPushButton*>(u"continue"_s)->click();
        QTRY_COMPARE(dialog->findChild<QLabel*>(u"secret-error"_s)->text(),
                     u"Could not reach ORLAVI. Check your internet connection and try again."_s);
        QCOMPARE(Dialog::current(window_), dialog);
        // Typing again takes the message away.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), u"1"_s);
        QVERIFY(!dialog->findChild<QLabel*>(u"secret-error"_s)->isVisible());
    }

    void nothingIsSentWhenThePageGoesWhileThePinIsAsked() {
        ChildrenPage* page = _childrenPage(dataAnswer(R"([{"id": 7, "name": "Ada", "has_pin": true}])"));
        QVERIFY(page);
        server_->on("POST", "/api/v1/profiles/7/open", 200, dataAnswer(R"({"token": "child-token"})"));
        page->findChild<QPushButton*>(u"open-profile"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        auto* dialog = Dialog::current(window_);
        // The dialog outlives the page it was opened from: replacing the root destroys the page,
        // and the test waits for that before it types. Continue then has no page to act for, and
        // the PIN is not sent.
        QPointer<ChildrenPage> gone = page;
        stack_->setRoot(new QLabel(u"Elsewhere"_s));
        QTRY_VERIFY(!gone);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), u"1234"_s);
        dialog->findChild<QPushButton*>(u"continue"_s)->click();
        QTest::qWait(200);
        QVERIFY(server_->requestsTo(u"/api/v1/profiles/7/open"_s).isEmpty());
    }

    void noNoticeWhenThePageHasGone() {
        ChildrenPage* page = _childrenPage(dataAnswer(R"([{"id": 7, "name": "Ada", "has_pin": true}])"));
        QVERIFY(page);
        server_->on("POST", "/api/v1/profiles/7/open",
                    ScriptedServer::Answer::of(422, errorAnswer("invalid_pin", "That PIN is not right."))
                        .after(300ms));
        page->findChild<QPushButton*>(u"open-profile"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        auto* dialog = Dialog::current(window_);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), u"1234"_s);
        dialog->findChild<QPushButton*>(u"continue"_s)->click();
        // The page must go after the request has left, or this would be the case above. The
        // server's count is the sign for that, and the delayed answer leaves time to replace the
        // page.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/profiles/7/open"_s).size(), 1);
        stack_->setRoot(new QLabel(u"Elsewhere"_s));
        // 600 ms is twice the answer's delay, so the refusal has come in by then and had time to
        // raise a notice.
        QTest::qWait(600);
        QVERIFY(noticeTexts(window_).isEmpty());
    }
};

ORLAVI_TEST_MAIN(TestChildren)
#include "test_children.moc"
