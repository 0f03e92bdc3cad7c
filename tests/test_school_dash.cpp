/*
 * Checks the school owner's dashboard page against a fake server: what it shows for an application
 * still being decided, for a running school, and for a load that fails. A test passes a JSON
 * answer to _open(), which builds the page and waits until its loader has finished, and then
 * compares the visible texts, colours and bar lengths. Answers for a running school come from one
 * filled example in which a test replaces just the top-level keys it is about. The clock and the
 * signed-in user are fixed before each test, since the greeting and the relative times depend on
 * them. The figure cards are also tested alone, without page or server.
 */
#include "dashboards/school_dash.h"

#include "dash/bar_chart.h"
#include "dash/dash_body.h"
#include "dash/kpi.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "learning/live.h"
#include "records/dashboards.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The slug in this path must match the one _open() gives the page, or its request would find no
// answer.
const QString dashPath = u"/api/v1/schools/greenfield/dashboard"_s;

// A running school with every block filled; `more` replaces top-level keys.
QByteArray _running(const QByteArray& more = {}) {
    // Some counts are numbers and others are text, such as "6" submissions and "15" students, so
    // the tests also cover reading both forms. There is no fees block here; tests that need one
    // add it.
    Json data = Json::parse(R"({
        "school": {"name": "Greenfield Academy", "status": "approved", "session": "2024/2025", "term": "Second term"},
        "kpis": [{"key": "students", "value": 420, "label": "Students"},
                 {"key": "attendance", "value": 93, "suffix": "%", "label": "Attendance today", "note": "Marked by 9 am"}],
        "activity": {"submissions": [{"label": "1", "n": 4, "long": "Tue 1 Apr"}, {"label": "2", "n": "6", "long": "Wed 2 Apr"}],
                     "tests": [{"label": "1", "n": 2, "long": "Tue 1 Apr"}],
                     "live": []},
        "classes": [{"name": "JSS 2 Gold", "class_teacher": "Daniel Eze", "students": 30},
                    {"name": "JSS 3 Blue", "class_teacher": "", "students": "15"}],
        "live": [],
        "recent": [{"label": "Invoice paid", "actor": "Ngozi Bello", "created_at": "2025-04-09T07:00:00"},
                   {"label": "Term opened", "created_at": "2025-04-08T09:00:00"}]
    })");
    // Set before the merge below, so that a test can replace the address through `more`.
    data["web_url"] = "https:"
                      "//learn.example.org/i/greenfield/manage";
    // `more` is the inside of a JSON object without its braces. update() swaps whole top-level
    // values and does not merge deeper: a new "school" with only a name also drops the status,
    // session and term of the example.
    if (!more.isEmpty())
        data.update(Json::parse("{" + more.toStdString() + "}"));
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

Record _dashRecord(const QByteArray& json) {
    return Record(Json::parse(json.toStdString()));
}

} // namespace

// QObject comes first among the bases because moc requires it; the fixture adds the server,
// session and platform that the tests use.
class TestSchoolDash : public QObject, PageFixture {
    Q_OBJECT

private:
    // The caller owns the page through a local unique_ptr, so it is destroyed when the test method
    // returns, before cleanup() tears down the session it refers to. The default width is a wide
    // layout; stacksWhenNarrow() passes 980.
    std::unique_ptr<SchoolDashboardPage> _open(const QByteArray& answer, int width = 1280) {
        server_->on("GET", dashPath, 200, answer);
        auto page = std::make_unique<SchoolDashboardPage>(session_, u"greenfield"_s);
        page->resize(width, 820);
        page->show();
        auto* loader = page->findChild<Loader*>();
        // On failure QTRY_VERIFY runs a bare return, which does not compile in a function that
        // returns a value, so it sits in a lambda returning void. Waiting for the end of loading,
        // not for success, lets the failure tests use this method too.
        [&] { QTRY_VERIFY(loader->state() != Loader::State::loading); }();
        return page;
    }

private slots:
    void init() {
        // Expected texts are worked out from this moment: 9 April 2025 at 09:00 gives "Good
        // morning", and an entry from 07:00 the same day reads "2 hours ago".
        setUp({.now = QDateTime(QDate(2025, 4, 9), QTime(9, 0)), .window = {}});
        // The header greets this user by first name, and the token t1 must appear in the
        // Authorization header of the requests.
        signIn(Json{{"id", 5}, {"name", "Funmi Adeyemi"}}, u"t1"_s);
    }
    void cleanup() { tearDown(); }

    // --- figure cards ---

    void kpi_data() {
        // The expected texts are in reading order: the value with its suffix, then the label, then
        // the note if there is one.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("tone");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("teachers, a large number grouped")
            << QByteArray(R"({"key": "teachers", "value": 1250, "label": "Teachers"})") << "co_present"
            << Tone::sky.fg << QStringList{u"1,250"_s, u"Teachers"_s};
        // Text values are shown as they came; only numbers are grouped or shortened.
        QTest::newRow("a text value with an empty suffix, unchanged")
            << QByteArray(R"({"key": "classes", "value": "12 of 14", "suffix": "", "label": "Classes"})")
            << "meeting_room" << Tone::purple.fg << QStringList{u"12 of 14"_s, u"Classes"_s};
        // The suffix goes away together with the value, so a missing figure reads as a dash alone
        // and never as a dash with a percent sign.
        QTest::newRow("no value: en dash, no suffix")
            << QByteArray(R"({"key": "attendance", "suffix": "%", "label": "Attendance"})") << "how_to_reg"
            << Tone::green.fg << QStringList{u"–"_s, u"Attendance"_s};
        QTest::newRow("null value: en dash")
            << QByteArray(R"({"key": "live", "value": null, "label": "Live"})") << "videocam" << Tone::red.fg
            << QStringList{u"–"_s, u"Live"_s};
        QTest::newRow("suffix and note")
            << QByteArray(
                   R"({"key": "submissions", "value": 87, "suffix": "%", "label": "Handed in", "note": "This week"})")
            << "assignment_turned_in" << Tone::green.fg
            << QStringList{u"87%"_s, u"Handed in"_s, u"This week"_s};
        // 1,234,567 is 1.234567 million, shown with one decimal as 1.2M, whereas 1,250 above is
        // still written out in full.
        QTest::newRow("millions shortened")
            << QByteArray(R"({"key": "tests", "value": 1234567, "label": "Answers"})") << "quiz"
            << Tone::orange.fg << QStringList{u"1.2M"_s, u"Answers"_s};
        // A key the page does not know falls back to a neutral icon and tone. The value 0 is a
        // real figure and must not turn into the dash used for a missing one.
        QTest::newRow("unknown key") << QByteArray(R"({"key": "visits", "value": 0, "label": "Visits"})")
                                     << "insights" << Tone::ink.fg << QStringList{u"0"_s, u"Visits"_s};
        QTest::newRow("to mark") << QByteArray(R"({"key": "to_mark", "value": 5, "label": "To mark"})")
                                 << "rate_review" << Tone::amber.fg << QStringList{u"5"_s, u"To mark"_s};
        // Even an empty item gives a card. With no label to show, the dash is its only text.
        QTest::newRow("everything missing")
            << QByteArray("{}") << "insights" << Tone::ink.fg << QStringList{u"–"_s};
    }
    void kpi() {
        QFETCH(QByteArray, item);
        QFETCH(QString, icon);
        QFETCH(QColor, tone);
        QFETCH(QStringList, texts);
        // The card is made straight from the record, so this test needs no request. The unique_ptr
        // deletes it at the end.
        std::unique_ptr<KpiCard> card(kpiCardFor(KpiItem::read(_dashRecord(item))));
        card->resize(260, 140);
        card->show();
        QCOMPARE(visibleTexts(card.get()), texts);
        auto* box = card->findChild<ToneIconBox*>();
        QVERIFY(box);
        QCOMPARE(box->icon(), icon);
        QCOMPARE(box->tone().fg, tone);
        // These figures lead nowhere, so the card must not react to a tap.
        QVERIFY(!card->isTappable());
    }

    // --- an application ---

    // Each status of an application in plain words, with what happens next;
    // a reason follows a colon, and without one the sentence ends.
    void application_data() {
        QTest::addColumn<QByteArray>("school");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QUrl>("link"); // what the text's link opens; empty: no link
        // The two addresses that the text can link to: the website when the school still has
        // something to add, and the help mailbox when it was rejected or suspended.
        const QUrl site(u"https://learn.example.org"_s);
        const QUrl mail(u"mailto:help@example.org"_s);
        // Shared by the states in which the school can only wait: pending, in review, and a
        // missing school block.
        const QString checking =
            u"ORLAVI is checking your documents. We will email you as soon as there is a decision."_s;
        QTest::newRow("more information asked, with a reason")
            << QByteArray(R"({"name": "Palmgrove Academy", "status": "info_requested",
                              "decision_reason": "Please add your CAC certificate."})")
            << QStringList{u"Palmgrove Academy"_s, u"Your application needs more information."_s,
                           u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI asked for more information: Please add your CAC certificate.\n"
                           u"Add it on https://learn.example.org and we will review again."_s}
            << site;
        // Without a reason the sentence ends in a full stop, so no colon is left hanging before
        // nothing.
        QTest::newRow("more information asked, no reason: no colon")
            << QByteArray(R"({"name": "Palmgrove Academy", "status": "info_requested"})")
            << QStringList{u"Palmgrove Academy"_s, u"Your application needs more information."_s,
                           u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI asked for more information.\n"
                           u"Add it on https://learn.example.org and we will review again."_s}
            << site;
        // The reason is free text shown in the same label as a link. Its bold tags and ampersand
        // must reach the reader as typed characters and not be taken as formatting.
        QTest::newRow("a reason that looks like markup stays as written")
            << QByteArray(R"({"name": "Palmgrove Academy", "status": "info_requested",
                              "decision_reason": "Send <b>both</b> pages & the stamp."})")
            << QStringList{u"Palmgrove Academy"_s, u"Your application needs more information."_s,
                           u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI asked for more information: Send <b>both</b> pages & the stamp.\n"
                           u"Add it on https://learn.example.org and we will review again."_s}
            << site;
        QTest::newRow("rejected, with a reason")
            << QByteArray(R"({"name": "Sunrise Montessori", "status": "rejected",
                              "decision_reason": "The registration number is not valid."})")
            << QStringList{u"Sunrise Montessori"_s, u"Your application was not approved."_s,
                           u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI did not approve this application: The registration number is not valid.\n"
                           u"For questions, write to help@example.org."_s}
            << mail;
        QTest::newRow("rejected, no reason")
            << QByteArray(R"({"name": "Sunrise Montessori", "status": "rejected"})")
            << QStringList{u"Sunrise Montessori"_s, u"Your application was not approved."_s,
                           u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI did not approve this application.\nFor questions, write to help@example.org."_s}
            << mail;
        // Suspension uses the same pattern as a rejection: the reason after the colon, then the
        // help address as the link.
        QTest::newRow("suspended")
            << QByteArray(
                   R"({"name": "Sunrise Montessori", "status": "suspended", "decision_reason": "Unpaid fees."})")
            << QStringList{u"Sunrise Montessori"_s, u"Your school is suspended."_s, u"WHAT HAPPENS NEXT"_s,
                           u"ORLAVI suspended this school: Unpaid fees.\nFor questions, write to help@example.org."_s}
            << mail;
        QTest::newRow("waiting") << QByteArray(R"({"name": "Sunrise Montessori", "status": "pending"})")
                                 << QStringList{u"Sunrise Montessori"_s,
                                                u"Your application is waiting for review."_s,
                                                u"WHAT HAPPENS NEXT"_s, checking}
                                 << QUrl();
        QTest::newRow("in review") << QByteArray(R"({"name": "Sunrise Montessori", "status": "in_review"})")
                                   << QStringList{u"Sunrise Montessori"_s,
                                                  u"Your application is in review."_s, u"WHAT HAPPENS NEXT"_s,
                                                  checking}
                                   << QUrl();
        // The answer still says pending although the status is approved, so the page stays on the
        // application view and asks for a refresh instead of opening the dashboard itself.
        QTest::newRow("approved, before the dashboard is opened")
            << QByteArray(R"({"name": "Sunrise Montessori", "status": "approved"})")
            << QStringList{u"Sunrise Montessori"_s, u"Your application is approved."_s,
                           u"WHAT HAPPENS NEXT"_s, u"Your school is ready. Refresh to open its dashboard."_s}
            << QUrl();
        // With null in place of the school there is no name line, and the status is treated as
        // waiting.
        QTest::newRow("no school map")
            << QByteArray("null")
            << QStringList{u"Your application is waiting for review."_s, u"WHAT HAPPENS NEXT"_s, checking}
            << QUrl();
    }
    void application() {
        QFETCH(QByteArray, school);
        QFETCH(QStringList, texts);
        QFETCH(QUrl, link);
        // Every row is sent with pending set to a real true, which is what selects the application
        // view, whatever the school's status is.
        auto page = _open("{\"data\": {\"pending\": true, \"school\": " + school + "}}");
        QCOMPARE(visibleTexts(page.get()), texts);
        auto* body = page->findChild<DashBody*>();
        QVERIFY(body);
        QVERIFY(!body->canRefresh()); // an application reloads only through the shell
        // The website button belongs to the running dashboard, so an application must not offer
        // it.
        QVERIFY(!page->findChild<QPushButton*>(u"manage-on-website"_s));
        auto* next = page->findChild<QLabel*>(u"application-next"_s);
        QVERIFY(next);
        // A text without a link is plain text, and there is nothing further to open, so the test
        // ends here for those rows.
        if (link.isEmpty()) {
            QCOMPARE(next->textFormat(), Qt::PlainText);
            return;
        }
        // The address is a link that opens it.
        QVERIFY(next->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        // The signal is sent by hand, because where the link lies inside the wrapped text depends
        // on fonts and width. Comparing the whole list below also shows that the address was
        // opened exactly once.
        emit next->linkActivated(link.toString());
        QCOMPARE(platform_->opener().opened, QList<QUrl>{link});
    }

    // Only the JSON value true means pending. The text "true" does not count, so the normal
    // dashboard appears, and unlike an application it can be refreshed by the user.
    void pendingOnlyWhenTrue() {
        auto page = _open(_running(R"( "pending": "true")"));
        QVERIFY(page->findChild<QWidget*>(u"school-dashboard"_s));
        QVERIFY(page->findChild<DashBody*>()->canRefresh());
    }

    // --- a running school ---

    void header_data() {
        QTest::addColumn<QByteArray>("school");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("session and term")
            << QByteArray(R"({"name": "Greenfield Academy", "session": "2024/2025", "term": "Second term"})")
            << "Here's how Greenfield Academy is doing (2024/2025 · Second term).";
        // With one part missing, the separating dot must go as well, leaving just the term in the
        // brackets.
        QTest::newRow("term only") << QByteArray(R"({"name": "Greenfield Academy", "term": "Second term"})")
                                   << "Here's how Greenfield Academy is doing (Second term).";
        // An empty session counts the same as a missing term: neither leaves empty brackets
        // behind.
        QTest::newRow("neither: no brackets")
            << QByteArray(R"({"name": "Greenfield Academy", "session": ""})")
            << "Here's how Greenfield Academy is doing.";
    }
    void header() {
        QFETCH(QByteArray, school);
        QFETCH(QString, subtitle);
        // This replaces the whole school block, so a part left out of the row's JSON is really
        // absent and is not filled in from the example.
        auto page = _open(_running("\"school\": " + school));
        const QStringList texts = visibleTexts(page->findChild<DashHeader*>());
        // The website button stands beside the greeting, so in reading order its text comes before
        // the subtitle below.
        QCOMPARE(texts, (QStringList{u"Good morning, Funmi"_s, u"Manage on the website"_s, subtitle}));
    }

    void secondFigures_data() {
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QStringList>("cards"); // object names, in order
        QTest::addColumn<QStringList>("values");
        // The example has no "can" block, so the invitation count is not shown; with no other
        // figure either, the grid itself must be absent.
        QTest::newRow("none of them")
            << QByteArray(R"( "pending_invites": 0)") << QStringList{} << QStringList{};
        // The card appears because the key is present, not because the count is above zero.
        QTest::newRow("no open alerts: green")
            << QByteArray(R"( "open_alerts": 0)") << QStringList{u"kpi-open-alerts"_s} << QStringList{u"0"_s};
        QTest::newRow("open alerts: red")
            << QByteArray(R"( "open_alerts": 2)") << QStringList{u"kpi-open-alerts"_s} << QStringList{u"2"_s};
        // The JSON names the alerts before the staff, while the cards start with staff: their
        // order is set by the page and not by the answer. Attendance is written as clocked in over
        // total, 18 / 24.
        QTest::newRow("staff, alerts and invitations in that order")
            << QByteArray(R"( "open_alerts": 1, "staff_attendance": {"clocked_in_today": 18, "total": 24},
                             "pending_invites": 3, "can": {"members": true})")
            << QStringList{u"kpi-staff"_s, u"kpi-open-alerts"_s, u"kpi-invites"_s}
            << QStringList{u"18 / 24"_s, u"1"_s, u"3"_s};
        // Three invitations are waiting, yet without the members right no card may show them.
        QTest::newRow("invitations without the right to manage members")
            << QByteArray(R"( "pending_invites": 3, "can": {"members": false})") << QStringList{}
            << QStringList{};
        // With the right to manage members, a count of 0 is still worth a card.
        QTest::newRow("invitations, none waiting, with alerts")
            << QByteArray(R"( "open_alerts": 0, "pending_invites": 0, "can": {"members": true})")
            << QStringList{u"kpi-open-alerts"_s, u"kpi-invites"_s} << QStringList{u"0"_s, u"0"_s};
    }
    void secondFigures() {
        QFETCH(QByteArray, more);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, values);
        auto page = _open(_running(more));
        auto* grid = page->findChild<KpiGrid*>(u"school-more-kpis"_s);
        // The grid exists exactly when at least one card is expected. An empty grid is a failure,
        // not an acceptable result.
        QCOMPARE(grid != nullptr, !cards.isEmpty());
        if (!grid)
            return;
        QStringList names;
        QStringList shown;
        // findChildren() follows the order of the children in their parent, so the comparison
        // below checks the order of the cards as well as which ones are there.
        for (KpiCard* card : grid->findChildren<KpiCard*>()) {
            names << card->objectName();
            // A card's first text is its value, as the kpi rows show, so the label is left out of
            // the comparison.
            shown << visibleTexts(card).first();
        }
        QCOMPARE(names, cards);
        QCOMPARE(shown, values);
        if (auto* alerts = grid->findChild<KpiCard*>(u"kpi-open-alerts"_s)) {
            // names equals cards by now, so the position of the alerts card also finds its value
            // in the parallel list: "0" must be green, anything else red.
            const bool none = values.at(names.indexOf(u"kpi-open-alerts"_s)) == u"0"_s;
            QCOMPARE(alerts->findChild<ToneIconBox*>()->tone(), none ? Tone::green : Tone::red);
        }
    }

    void charts() {
        auto page = _open(_running());
        auto* submissions = page->findChild<BarChart*>(u"chart-submissions"_s);
        QVERIFY(submissions);
        // The second point was sent with "6" as text and must arrive as the number 6. The long
        // date is kept as the third part of each point.
        QCOMPARE(submissions->points(),
                 (QList<ChartPoint>{{u"1"_s, 4, u"Tue 1 Apr"_s}, {u"2"_s, 6, u"Wed 2 Apr"_s}}));
        QCOMPARE(submissions->colour(), QColor(0x1D, 0x47, 0xB0));
        QCOMPARE(submissions->height(), 240);
        QCOMPARE(page->findChild<BarChart*>(u"chart-tests"_s)->colour(), QColor(0x6B, 0x3B, 0x86));
        QCOMPARE(page->findChild<BarChart*>(u"chart-live"_s)->colour(), QColor(0xE3, 0x12, 0x1B));
        // An empty list still gives a chart, just one without points.
        QVERIFY(page->findChild<BarChart*>(u"chart-live"_s)->points().isEmpty());
    }

    // A null activity block must not remove the charts or fail the load: the three of them stay,
    // empty, and the page says there is no data.
    void noActivity() {
        auto page = _open(_running(R"( "activity": null)"));
        for (const char* name : {"chart-submissions", "chart-tests", "chart-live"})
            QVERIFY(page->findChild<BarChart*>(QString::fromLatin1(name))->points().isEmpty());
        QVERIFY(showsText(page.get(), u"No data for this period."_s));
    }

    void classes_data() {
        QTest::addColumn<QByteArray>("classes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("fractions");
        // Bars are relative to the largest class and not to a fixed capacity: 30 of 30 fills the
        // bar, and 15 of 30 gives 0.5. A class without a teacher shows its name alone, with no dot
        // after it.
        QTest::newRow("sizes against the largest, teacher after the name")
            << QByteArray(R"([{"name": "JSS 2 Gold", "class_teacher": "Daniel Eze", "students": 30},
                              {"name": "JSS 3 Blue", "students": "15"}])")
            << QStringList{u"JSS 2 Gold  ·  Daniel Eze"_s, u"30"_s, u"JSS 3 Blue"_s, u"15"_s}
            << QList<double>{1.0, 0.5};
        // The largest class is 0 here, so dividing by it has to be avoided; the bars must come out
        // as 0. A size that is no number, such as "none", reads as 0.
        QTest::newRow("every class empty: empty bars")
            << QByteArray(R"([{"name": "A", "students": 0}, {"name": "B", "students": "none"}])")
            << QStringList{u"A"_s, u"0"_s, u"B"_s, u"0"_s} << QList<double>{0.0, 0.0};
        QTest::newRow("no classes") << QByteArray("[]")
                                    << QStringList{u"No classes yet. Add classes on the website."_s}
                                    << QList<double>{};
    }
    void classes() {
        QFETCH(QByteArray, classes);
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, fractions);
        auto page = _open(_running("\"classes\": " + classes));
        auto* panel = page->findChild<Panel*>(u"school-classes"_s);
        // Only the panel's body is compared, so its heading does not appear in the expected texts.
        QCOMPARE(visibleTexts(panel->body()), texts);
        QList<double> shown;
        for (MeterRow* row : panel->findChildren<MeterRow*>())
            shown << row->bar()->fraction();
        QCOMPARE(shown, fractions);
    }

    void fees_data() {
        QTest::addColumn<QByteArray>("fees");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("filled");
        // The inside of a fees object without its braces, so a row can append its own percent
        // before closing it. The amounts arrive as finished text and are shown unchanged; the page
        // does not format money.
        const QByteArray money =
            R"( "term": "Second term", "billed": {"text": "₦4,500,000"}, "paid": {"text": "₦3,240,000"},
                                    "outstanding": {"text": "₦1,260,000"}, "paid_in_full": 40, "invoices": 55, "overdue": 3)";
        const QStringList figures{u"Billed"_s,     u"Collected"_s,  u"Still owed"_s,
                                  u"₦4,500,000"_s, u"₦3,240,000"_s, u"₦1,260,000"_s};
        QTest::newRow("collected")
            << "{" + money + R"(, "percent_collected": 72})"
            << figures + QStringList{u"72% collected · 40 of 55 invoices paid in full · 3 overdue"_s} << 0.72;
        // The sentence keeps the decimal as sent, and the bar takes 72.5 / 100 = 0.725 without
        // rounding.
        QTest::newRow("a fraction as sent")
            << "{" + money + R"(, "percent_collected": 72.5})"
            << figures + QStringList{u"72.5% collected · 40 of 55 invoices paid in full · 3 overdue"_s}
            << 0.725;
        QTest::newRow("percent as text")
            << "{" + money + R"(, "percent_collected": "72"})"
            << figures + QStringList{u"72% collected · 40 of 55 invoices paid in full · 3 overdue"_s} << 0.72;
        // The missing percent alone decides this text. The invoice count of 55 is still in the
        // data, but without a percent the page says there are no invoices.
        QTest::newRow("no invoices") << "{" + money + "}"
                                     << figures + QStringList{u"No invoices yet this term."_s} << 0.0;
        // A percent that cannot be read as a number is treated as missing, not as 0% collected.
        QTest::newRow("a percent that is no number")
            << "{" + money + R"(, "percent_collected": "most"})"
            << figures + QStringList{u"No invoices yet this term."_s} << 0.0;
        // The sentence reports 130% as it was sent, while the bar is held at 1.0 so it cannot run
        // past its end.
        QTest::newRow("over 100 fills the bar, no more")
            << "{" + money + R"(, "percent_collected": 130})"
            << figures + QStringList{u"130% collected · 40 of 55 invoices paid in full · 3 overdue"_s} << 1.0;
        // Each class adds three texts after the summary: its name, paid of billed, and how many
        // still owe. The second "owing" is sent as text and must read the same as a number.
        QTest::newRow("by class") << "{" + money + R"(, "percent_collected": 50, "by_class": [
                   {"class": "JSS 2 Gold", "paid": {"text": "₦900,000"}, "billed": {"text": "₦1,200,000"}, "owing": 4},
                   {"class": "JSS 3 Blue", "paid": {"text": "₦0"}, "billed": {"text": "₦600,000"}, "owing": "12"}]})"
                                  << figures +
                                         QStringList{
                                             u"50% collected · 40 of 55 invoices paid in full · 3 overdue"_s,
                                             u"JSS 2 Gold"_s,
                                             u"₦900,000 of ₦1,200,000"_s,
                                             u"4 owing"_s,
                                             u"JSS 3 Blue"_s,
                                             u"₦0 of ₦600,000"_s,
                                             u"12 owing"_s}
                                  << 0.5;
    }
    void fees() {
        QFETCH(QByteArray, fees);
        QFETCH(QStringList, texts);
        QFETCH(double, filled);
        auto page = _open(_running("\"fees\": " + fees));
        auto* panel = page->findChild<Panel*>(u"school-fees"_s);
        QVERIFY(panel);
        QVERIFY(showsText(panel, u"Second term: how much has been collected?"_s));
        QStringList shown = visibleTexts(panel->body());
        // The three figures sit side by side: reading order puts their labels first.
        QCOMPARE(shown, texts);
        auto* bar = panel->findChild<QWidget*>(u"fee-bar"_s);
        QVERIFY(bar);
        QCOMPARE(bar->property("fraction").isValid() ? bar->property("fraction").toDouble() : -1.0, filled);
        // Fees and classes side by side.
        QCOMPARE(panel->parentWidget()->findChildren<Panel*>(Qt::FindDirectChildrenOnly).size(), 2);
    }

    // The example has no fees, so the panel must be missing altogether and the classes panel is
    // the only one in its row.
    void noFeesLeavesClassesAlone() {
        auto page = _open(_running());
        QVERIFY(!page->findChild<Panel*>(u"school-fees"_s));
        auto* classes = page->findChild<Panel*>(u"school-classes"_s);
        QCOMPARE(classes->parentWidget()->findChildren<Panel*>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void liveAndRecent() {
        auto page = _open(_running(R"( "live": [{"id": 3, "school_slug": "greenfield", "title": "Algebra",
            "starts_at": "2025-04-09T10:00:00", "duration_minutes": 40, "status": "scheduled"}])"));
        auto* live = page->findChild<Panel*>(u"school-live"_s);
        QCOMPARE(live->findChildren<LiveTile*>().size(), 1);
        // The first entry is from 07:00, two hours before the fixed clock. The second is from
        // 09:00 the day before, exactly 24 hours, which already counts as 1 day. It names no
        // actor, so "System" stands in that place.
        QCOMPARE(visibleTexts(page->findChild<Panel*>(u"school-recent"_s)->body()),
                 (QStringList{u"Invoice paid"_s, u"2 hours ago"_s, u"Ngozi Bello"_s, u"Term opened"_s,
                              u"1 day ago"_s, u"System"_s}));
    }

    void emptyLists() {
        // null and an empty list must have the same effect: the live and recent panels stay and
        // say that they are empty, and the grid of figures stays without cards.
        auto page = _open(_running(R"( "live": null, "recent": [], "kpis": null)"));
        QCOMPARE(visibleTexts(page->findChild<Panel*>(u"school-live"_s)->body()),
                 QStringList{u"No live classes booked."_s});
        QCOMPARE(visibleTexts(page->findChild<Panel*>(u"school-recent"_s)->body()),
                 QStringList{u"Nothing yet."_s});
        QVERIFY(page->findChild<KpiGrid*>(u"school-kpis"_s)->findChildren<KpiCard*>().isEmpty());
    }

    void manageOnTheWebsite_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        // An address is opened only if its scheme is http or https, in any letter case, and it
        // names a host. The other rows each break one of these conditions, and a click on them
        // must open nothing.
        QTest::newRow("https") << "https://learn.example.org/i/greenfield/manage" << true;
        QTest::newRow("http") << "http://localhost:8080/i/greenfield" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://learn.example.org/x" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("a program") << "ms-settings:privacy" << false;
        QTest::newRow("no host") << "https:///nowhere" << false;
        QTest::newRow("empty") << "" << false;
    }
    void manageOnTheWebsite() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        const std::string url = address.toStdString();
        // Json(url).dump() adds the quotes and any escapes, so each address becomes a valid JSON
        // string whatever characters it holds.
        auto page = _open(_running(QByteArray::fromStdString("\"web_url\": " + Json(url).dump())));
        QTest::mouseClick(page->findChild<QPushButton*>(u"manage-on-website"_s), Qt::LeftButton);
        if (opened) {
            QTRY_COMPARE(platform_->opener().opened.size(), 1);
            // QUrl turns the scheme into lower case when it parses, so the row with HTTPS compares
            // equal to the address that was opened.
            QCOMPARE(platform_->opener().opened.first(), QUrl(address));
        } else {
            // There is no event to wait for when nothing should happen, so the test gives a late
            // opening 100 ms to show itself before it counts.
            QTest::qWait(100);
            QCOMPARE(platform_->opener().opened.size(), 0);
        }
    }

    void refusedBrowserOffersTheLink() {
        // The opener still records the address when it refuses, which is how the test learns what
        // was tried.
        platform_->opener().refuse = true;
        auto page = _open(_running());
        QTest::mouseClick(page->findChild<QPushButton*>(u"manage-on-website"_s), Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        // The notice and the copy offer are compared with the fully encoded form, so the user gets
        // an address that can be pasted into a browser as it is.
        const QString address = platform_->opener().opened.first().toString(QUrl::FullyEncoded);
        QTRY_COMPARE(noticeTexts(page.get()),
                     QStringList{u"Could not open your web browser. The link is "_s + address});
        QCOMPARE(copyOfferedAddress(page.get()), address);
    }

    void failureAndRetry() {
        // once() answers a single request and is registered before the lasting answer that _open()
        // adds. The first load therefore gets the 403 and the retry gets the dashboard.
        server_->once("GET", dashPath, 403,
                      R"({"error": {"code": "forbidden", "message": "Not your school."}})");
        auto page = _open(_running());
        QCOMPARE(visibleTexts(page.get()), (QStringList{u"Not your school."_s, u"Try again"_s}));
        QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QWidget*>(u"school-dashboard"_s));
        // Exactly two requests: the failed load and the one retry. The page must not try again by
        // itself.
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(server_->last().header("Authorization"), QByteArray("Bearer t1"));
    }

    void malformedListFailsTheLoad() {
        // The request itself succeeds, but classes is an object where a list is needed. The whole
        // load then fails with the general message and a retry button, instead of showing a
        // dashboard with one part missing.
        auto page = _open(_running(R"( "classes": {"name": "A"})"));
        QCOMPARE(visibleTexts(page.get()),
                 (QStringList{u"Something went wrong. Try again."_s, u"Try again"_s}));
    }

    void stacksWhenNarrow() {
        // The fees block is added so that fees and classes form a row that could stand side by
        // side. At a width of 980 no Cols on the page may do so.
        auto page = _open(_running(R"( "fees": {"term": "T", "percent_collected": 10})"), 980);
        for (Cols* cols : page->findChildren<Cols*>())
            QVERIFY(!cols->sideBySide());
    }
};

// The test class is declared in this source file, so the moc output has to be included after it
// for the Q_OBJECT code to be built.
ORLAVI_TEST_MAIN(TestSchoolDash)
#include "test_school_dash.moc"
