/*
 * Tests live classes on three levels: one row built from a record, the browser address that
 * joining opens, and the page listing upcoming and recent classes. The row tests turn JSON text
 * into a Record, read it into a LiveClass and build a LiveTile from that, with no request
 * involved. The page tests put an answer on the fixture's server and let a LivePage fetch it.
 * init() has to set up the fixture before a test touches its session, server or platform. The
 * expected dates and relative times hold only for a clock at noon on Tuesday 4 March 2025.
 */
#include "learning/live.h"

#include "api/api.h"
#include "api/json.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Records are written as JSON text so that a test can leave a key out or give it the wrong type.
Record _liveRecord(const QByteArray& json) {
    return Record(Json::parse(json.toStdString()));
}

// A class that starts on Wednesday 5 March 2025 at 15:05 local time, seen from
// Tuesday noon.
QByteArray _with(const QByteArray& more) {
    // The base has neither "status" nor "can_join", so a row that depends on them must add them
    // through more.
    Json record = Json::parse(R"({"id": 7, "school_slug": "north-high", "title": "Fractions",
        "starts_at": "2025-03-05T15:05:00", "duration_minutes": 45, "class": "Year 9 Maths", "host": "Ms Okafor"})");
    // The argument is the inside of a JSON object without its braces, which are added here. A key
    // that the base already has takes the new value.
    if (!more.isEmpty())
        record.update(Json::parse("{" + more.toStdString() + "}"));
    return QByteArray::fromStdString(record.dump());
}

} // namespace

// QObject must stay the first base because moc requires it. PageFixture is a private base and
// supplies session_, server_ and platform_.
class TestLive : public QObject, PageFixture {
    Q_OBJECT

private:
    // The fixed size keeps the layout from depending on a default window size. Showing the widget
    // matters because Qt reports children of a hidden parent as not visible. Ownership stays with
    // the caller.
    QWidget* _show(QWidget* page) {
        page->resize(1280, 820);
        page->show();
        return page;
    }
    // The page has no parent, so the caller must own it; the tests here put it in a unique_ptr.
    LivePage* _livePage(const QString& slug) {
        auto* page = new LivePage(session_, slug);
        _show(page);
        return page;
    }
    // Runs the event loop until the Loader leaves its loading state. Both ready and failed end the
    // wait, so the failure tests can use it too.
    static void _waitLoaded(QWidget* page) {
        auto* loader = page->findChild<Loader*>();
        QVERIFY(loader);
        QTRY_VERIFY(loader->state() != Loader::State::loading);
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no answer or
    // opened address carries over. The token is the one page() expects to find in the request
    // header.
    void init() {
        setUp({.window = {}});
        session_->api().setToken(u"t1"_s);
    }
    void cleanup() { tearDown(); }

    // --- the row ---

    void tile_data() {
        // The column names and types must match the QFETCH lines in tile(), which look them up at
        // run time.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("texts"); // title, subtitle, trailing text / pill / button
        QTest::addColumn<QString>("button");    // "" for none
        QTest::addColumn<bool>("redButton");

        const QString title = u"Fractions"_s;
        // The subtitle's parts come in a fixed order: start, duration, class, host. A part without
        // a value drops out together with its separator, as later rows show.
        const QString full = u"Wed 5 Mar, 3:05 pm · 45 min · Year 9 Maths · with Ms Okafor"_s;
        QTest::newRow("live, may join") << _with(R"("status": "live", "can_join": true)") << "sensors"
                                        << QStringList{title, full, u"Join now"_s} << "Join now" << true;
        // Without permission to join, even a live class falls back to the relative time. Wednesday
        // 15:05 is 27 hours and 5 minutes after Tuesday noon and reads "in 1 day".
        QTest::newRow("live, may not join") << _with(R"("status": "live", "can_join": false)") << "sensors"
                                            << QStringList{title, full, u"in 1 day"_s} << "" << false;
        // can_join alone brings the button. The status decides its wording and colour: "Join now"
        // in red when live, "Join" in blue otherwise.
        QTest::newRow("scheduled, may join")
            << _with(R"("status": "scheduled", "can_join": true)") << "videocam"
            << QStringList{title, full, u"Join"_s} << "Join" << false;
        QTest::newRow("scheduled") << _with(R"("status": "scheduled")") << "videocam"
                                   << QStringList{title, full, u"in 1 day"_s} << "" << false;
        QTest::newRow("ended") << _with(R"("status": "ended")") << "videocam"
                               << QStringList{title, full, u"Ended"_s} << "" << false;
        QTest::newRow("cancelled") << _with(R"("status": "cancelled")") << "videocam"
                                   << QStringList{title, full, u"Cancelled"_s} << "" << false;
        QTest::newRow("ended, may join: the button wins")
            << _with(R"("status": "ended", "can_join": true)") << "videocam"
            << QStringList{title, full, u"Join"_s} << "Join" << false;
        // Only a JSON boolean counts as permission. The string "true" leaves the row without a
        // button.
        QTest::newRow("can_join as text is not true")
            << _with(R"("status": "scheduled", "can_join": "true")") << "videocam"
            << QStringList{title, full, u"in 1 day"_s} << "" << false;
        QTest::newRow("empty host")
            << QByteArray(
                   R"({"title": "Fractions", "starts_at": "2025-03-05T15:05:00", "duration_minutes": 45,
                              "class": "Year 9 Maths", "host": "", "status": "scheduled"})")
            << "videocam"
            << QStringList{title, u"Wed 5 Mar, 3:05 pm · 45 min · Year 9 Maths"_s, u"in 1 day"_s} << ""
            << false;
        // Written out in full because _with() can add or replace a key but not remove one. Without
        // a start there is nothing to count down to, so the trailing text goes as well.
        QTest::newRow("no start: duration first, no trailing text")
            << QByteArray(R"({"title": "Fractions", "duration_minutes": 45, "class": "Year 9 Maths",
                              "host": "Ms Okafor", "status": "scheduled"})")
            << "videocam" << QStringList{title, u"45 min · Year 9 Maths · with Ms Okafor"_s} << "" << false;
        // A start that cannot be parsed is treated like an absent one, not as an error. The status
        // is still honoured, hence the live icon.
        QTest::newRow("unreadable start")
            << QByteArray(
                   R"({"title": "Fractions", "starts_at": "soon", "duration_minutes": 45, "status": "live"})")
            << "sensors" << QStringList{title, u"45 min"_s} << "" << false;
        // An absent duration reads as zero and is still shown as "0 min", unlike an absent start,
        // which is left out.
        QTest::newRow("no duration")
            << QByteArray(
                   R"({"title": "Fractions", "starts_at": "2025-03-05T15:05:00", "class": "Year 9 Maths",
                              "status": "scheduled"})")
            << "videocam" << QStringList{title, u"Wed 5 Mar, 3:05 pm · 0 min · Year 9 Maths"_s, u"in 1 day"_s}
            << "" << false;
        // The year appears only when it differs from the current one: 2024 is spelled out here,
        // while the 2025 dates above go without.
        QTest::newRow("a class of another year shows the year")
            << QByteArray(
                   R"({"title": "Fractions", "starts_at": "2024-11-20T09:30:00", "duration_minutes": 30,
                              "status": "ended"})")
            << "videocam" << QStringList{title, u"Wed 20 Nov 2024, 9:30 am · 30 min"_s, u"Ended"_s} << ""
            << false;
    }
    void tile() {
        QFETCH(QByteArray, json);
        QFETCH(QString, icon);
        QFETCH(QStringList, texts);
        QFETCH(QString, button);
        QFETCH(bool, redButton);

        auto* tile = new LiveTile(LiveClass::read(_liveRecord(json)));
        // Frees the parentless tile even when a failed QCOMPARE returns early.
        std::unique_ptr<QWidget> holder(_show(tile));
        QCOMPARE(visibleTexts(tile), texts);
        QCOMPARE(tile->row().icon, icon);
        // The icon's colour follows from the icon, so the table needs no column for it: red for
        // the live icon, blue for the other.
        QCOMPARE(tile->row().iconColor, icon == u"sensors"_s ? Brand::red : Brand::blue);

        auto* join = tile->findChild<QPushButton*>(u"join-live"_s);
        // Checks both directions: a button must exist when the row names one and must be absent
        // when the text is empty.
        QCOMPARE(join != nullptr, !button.isEmpty());
        if (join) {
            QCOMPARE(join->text(), button);
            QVERIFY(!join->icon().isNull());
            // The live class's button is the brand red; any other has the ordinary filled look.
            const QColor fill = join->grab().toImage().pixelColor(3, join->height() / 2);
            // The sampled pixel lies three pixels in from the left edge at half height, away from
            // the corners, so it shows the plain fill.
            QCOMPARE(fill, redButton ? Brand::red : Brand::blue);
        }
    }

    // The tiles are never shown, because row() can be read as soon as a tile is constructed. They
    // have no parent, so the test deletes them itself.
    void pillTones() {
        auto* ended = new LiveTile(LiveClass::read(_liveRecord(_with(R"("status": "ended")"))));
        auto* cancelled = new LiveTile(LiveClass::read(_liveRecord(_with(R"("status": "cancelled")"))));
        QCOMPARE(ended->row().pillTone, Tone::neutral);
        QCOMPARE(cancelled->row().pillTone, Tone::bad);
        delete ended;
        delete cancelled;
    }

    // --- the room ---

    void roomAddress_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("address");
        QTest::newRow("slug and id") << QByteArray(R"({"school_slug": "north-high", "id": 42})")
                                     << "https://learn.example.org/i/north-high/live/42";
        // The id may arrive as a number or as text, and both must give the same address.
        QTest::newRow("id as text") << QByteArray(R"({"school_slug": "north-high", "id": "42"})")
                                    << "https://learn.example.org/i/north-high/live/42";
        // A slash, question mark, equals sign or hash in the slug has to be percent-encoded: "/"
        // becomes %2F and "#" becomes %23. Left as they are, they would add path segments or start
        // a query or fragment.
        QTest::newRow("a slug stays one path segment")
            << QByteArray("{\"school_slug\": \"a/../../admin?x=1\x23y\", \"id\": 3}")
            << "https://learn.example.org/i/a%2F..%2F..%2Fadmin%3Fx%3D1%23y/live/3";
    }
    void roomAddress() {
        QFETCH(QByteArray, json);
        QFETCH(QString, address);
        const QUrl url = liveRoomUrl(LiveClass::read(_liveRecord(json)));
        // FullyEncoded keeps the percent escapes visible. The default form of toString() may
        // decode some of them and hide a difference.
        QCOMPARE(url.toString(QUrl::FullyEncoded), address);
        QCOMPARE(url.host(), u"learn.example.org"_s);
    }

    void joinOpensTheRoom() {
        auto* tile =
            new LiveTile(LiveClass::read(_liveRecord(_with(R"("status": "live", "can_join": true)"))));
        std::unique_ptr<QWidget> holder(_show(tile));
        QTest::mouseClick(tile->findChild<QPushButton*>(u"join-live"_s), Qt::LeftButton);
        // Polls, since the address may reach the opener only after the event loop has turned.
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        QCOMPARE(platform_->opener().opened.first().toString(),
                 u"https://learn.example.org/i/north-high/live/7"_s);
        // An absent notice cannot be polled for, so this gives a late one time to appear before
        // the check.
        QTest::qWait(50);
        QCOMPARE(noticeTexts(tile), QStringList());
    }

    void refusedBrowserSaysSo() {
        // Has to be set before the click, so that the opener already refuses when the address
        // reaches it.
        platform_->opener().refuse = true;
        auto* tile =
            new LiveTile(LiveClass::read(_liveRecord(_with(R"("status": "live", "can_join": true)"))));
        std::unique_ptr<QWidget> holder(_show(tile));
        QTest::mouseClick(tile->findChild<QPushButton*>(u"join-live"_s), Qt::LeftButton);
        const QString room = u"https://learn.example.org/i/north-high/live/7"_s;
        QTRY_COMPARE(noticeTexts(tile),
                     QStringList{u"Could not open your web browser. The link is "_s + room});
        // What is offered for copying must be the bare address, without the sentence in front of
        // it.
        QCOMPARE(copyOfferedAddress(tile), room);
    }

    // Calls joinLive() directly and deletes its context before the event loop turns, so the
    // refusal arrives when the widget is gone. The address must still have been tried, but no
    // notice may appear in the window that remains.
    void refusedAfterThePageWentAwayShowsNothing() {
        platform_->opener().refuse = true;
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto* context = new QWidget(&window);
        // The empty argument leaves the base record without can_join. joinLive() is expected to go
        // ahead regardless; that flag only governs the tile's button.
        joinLive(context, LiveClass::read(_liveRecord(_with({}))));
        delete context;
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        QTest::qWait(50);
        QCOMPARE(noticeTexts(&window), QStringList());
    }

    // --- the page ---

    void page_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("texts");
        const QString title = u"Live classes"_s;
        const QString subtitle = u"Joining opens the class on learn.example.org in your browser."_s;
        // "Later" stands before "Sooner" although it starts two days after it, which proves that
        // the page does not sort. Thursday 9:00 is 45 hours after Tuesday noon and reads "in 2
        // days", so the count is not the hours divided by 24 and rounded down.
        QTest::newRow("both lists, in the service's order") << QByteArray(R"({"data": {"upcoming": [
                   {"title": "Later", "starts_at": "2025-03-06T09:00:00", "duration_minutes": 30, "status": "scheduled"},
                   {"title": "Sooner", "starts_at": "2025-03-04T13:00:00", "duration_minutes": 30, "status": "scheduled"}],
                 "recent": [{"title": "Last week", "starts_at": "2025-02-25T09:00:00", "duration_minutes": 30,
                             "status": "ended"}]}})")
                                                            << QStringList{title,
                                                                           subtitle,
                                                                           u"Coming up"_s,
                                                                           u"Later"_s,
                                                                           u"Thu 6 Mar, 9:00 am · 30 min"_s,
                                                                           u"in 2 days"_s,
                                                                           u"Sooner"_s,
                                                                           u"Tue 4 Mar, 1:00 pm · 30 min"_s,
                                                                           u"in 1 hour"_s,
                                                                           u"Recent"_s,
                                                                           u"Last week"_s,
                                                                           u"Tue 25 Feb, 9:00 am · 30 min"_s,
                                                                           u"Ended"_s};
        // Each heading stays when its list is empty, with a sentence of its own beneath it.
        QTest::newRow("empty lists") << QByteArray(R"({"data": {"upcoming": [], "recent": []}})")
                                     << QStringList{title,          subtitle,
                                                    u"Coming up"_s, u"No live classes booked."_s,
                                                    u"Recent"_s,    u"No past classes yet."_s};
        // An array in place of the map counts as a map without lists, so the page loads and shows
        // both empty sentences.
        QTest::newRow("data that is not a map")
            << QByteArray(R"({"data": [1, 2]})") << QStringList{title,          subtitle,
                                                                u"Coming up"_s, u"No live classes booked."_s,
                                                                u"Recent"_s,    u"No past classes yet."_s};
        // A list of the wrong type is stricter than a missing one: the error panel replaces the
        // whole page, title included.
        QTest::newRow("a list that is not a list fails the load")
            << QByteArray(R"({"data": {"upcoming": "none"}})")
            << QStringList{u"Something went wrong. Try again."_s, u"Try again"_s};
    }
    void page() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, texts);
        // The answer must be in place before the page is created, because creating and showing it
        // is all that starts the fetch.
        server_->on("GET", "/api/v1/schools/north-high/live", 200, answer);
        std::unique_ptr<LivePage> page(_livePage(u"north-high"_s));
        _waitLoaded(page.get());
        QCOMPARE(visibleTexts(page.get()), texts);
        // One load means one request; a second would point to a fetch started twice.
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(server_->last().header("Authorization"), QByteArray("Bearer t1"));
    }

    void pageFailureAndRetry() {
        // The refusal is used up by the first request, after which the standing answer below
        // serves the retry.
        server_->once("GET", "/api/v1/schools/north-high/live", 403,
                      R"({"error": {"code": "forbidden", "message": "You are not in this school."}})");
        server_->on("GET", "/api/v1/schools/north-high/live", 200,
                    R"({"data": {"upcoming": [], "recent": []}})");
        std::unique_ptr<LivePage> page(_livePage(u"north-high"_s));
        _waitLoaded(page.get());
        // The service's own message is shown, not the generic sentence.
        QCOMPARE(visibleTexts(page.get()), (QStringList{u"You are not in this school."_s, u"Try again"_s}));
        QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(showsText(page.get(), u"No live classes booked."_s));
        // The first load and the click account for both requests, so nothing was retried unasked.
        QCOMPARE(server_->requests().size(), 2);
    }
};

// Supplies the program's entry point. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
ORLAVI_TEST_MAIN(TestLive)
#include "test_live.moc"
