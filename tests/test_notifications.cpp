// The alerts page: paging with the `before` cursor, marking read one by one and
// all at once (the session's unread count follows), and opening alerts.

#include "learning/notifications.h"

#include "api/api.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/error_panel.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Wraps the alerts in the envelope the page reads. Without a meta argument there is no
// next_before, so the page offers no older alerts.
QByteArray _alertsPage(const Json& data, const Json& meta = Json::object()) {
    return QByteArray::fromStdString(Json{{"data", data}, {"meta", meta}}.dump());
}

// All alerts share one time and differ by id. The default empty link means that pressing the alert
// opens nothing.
Json _alert(int id, bool read, const char* link = "", const char* body = "A message.") {
    return {{"id", id},     {"title", "AlertItem " + std::to_string(id)},
            {"body", body}, {"created_at", "2025-03-04T10:00:00"},
            {"read", read}, {"link", link}};
}

} // namespace

// The fixture supplies the scripted server, the session, the window and the fake platform. A test
// sets the server's answer just before the step that sends the request; a later on() for the same
// path replaces the earlier answer, which is how a second page, a failure or a retry is played.
class TestNotifications : public QObject, PageFixture {
    Q_OBJECT

private:
    // The answer must be in place before the page is made, since the page loads by itself and
    // nothing here asks it to. Returns null if loading has not ended after ten seconds, so callers
    // check the pointer before they use it.
    NotificationsPage* _open(const QByteArray& first) {
        server_->on("GET", "/api/v1/notifications", 200, first);
        auto* page = new NotificationsPage(session_, window_);
        page->resize(1280, 820);
        page->show();
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    }

    static RowList* _list(NotificationsPage* page) { return page->findChild<RowList*>(u"alerts-list"_s); }
    // Gives null for a hidden button as well as for a missing one, so a test can read null as "not
    // offered to the user". isVisibleTo() judges the button relative to the page, whatever the
    // state of the window around it.
    static QPushButton* _button(NotificationsPage* page, const QString& name) {
        auto* button = page->findChild<QPushButton*>(name);
        return button && button->isVisibleTo(page) ? button : nullptr;
    }
    // The row is scrolled into view first, so that the centre of its rectangle lies inside the
    // viewport. The click goes to the viewport because an item view receives its mouse events
    // there.
    static void _press(NotificationsPage* page, int row) {
        RowList* list = _list(page);
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }

private slots:
    // The token and the answer for /me have to be set before refresh() asks for them. The 5 unread
    // alerts are the starting count for the tests below: marking all brings it to 0, opening one
    // to 4, and a failure leaves it at 5.
    void init() {
        setUp({.window = {1280, 820}, .stack = false, .deadline = 10s});
        session_->api().setToken(u"t1"_s);
        server_->on("GET", "/api/v1/me", 200,
                    R"({"data": {"id": 1, "name": "Ada", "unread_notifications": 5}})");
        TestWait::done(session_->refresh());
    }
    void cleanup() { tearDown(); }

    void rows_data() {
        QTest::addColumn<QByteArray>("alert");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("strong");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<int>("height");
        // The body and the time make two lines under the title, hence a height of 88; rows with
        // one such line are 72 high. The link is what brings the trailing icon.
        QTest::newRow("unread with body and link")
            << QByteArray(
                   R"({"id": 1, "title": "New work", "body": "Hand it in.", "created_at": "2025-03-04T10:00:00",
                             "read": false, "link": "/i/north/live/5"})")
            << QStringList{u"New work"_s, u"Hand it in."_s, u"Tue 4 Mar, 10:00 am"_s}
            << u"notifications_active"_s << true << u"open_in_new"_s << 88;
        QTest::newRow("read, empty body: two lines")
            << QByteArray(
                   R"({"id": 1, "title": "Marked", "body": "", "created_at": "2025-03-04T10:00:00", "read": true})")
            << QStringList{u"Marked"_s, u"Tue 4 Mar, 10:00 am"_s} << u"notifications_none"_s << false
            << QString() << 72;
        // Only the title is converted, from 42 to "42". The text "true" is not taken for the
        // boolean, so the alert stays unread, and a null body is left out like an empty one.
        QTest::newRow("read as text is unread, title as a number")
            << QByteArray(
                   R"({"id": 1, "title": 42, "body": null, "created_at": "2025-03-04T10:00:00", "read": "true"})")
            << QStringList{u"42"_s, u"Tue 4 Mar, 10:00 am"_s} << u"notifications_active"_s << true
            << QString() << 72;
        // Nulls leave no placeholder behind: neither an empty title nor an empty time is among the
        // row's texts.
        QTest::newRow("null title and time")
            << QByteArray(
                   R"({"id": 1, "title": null, "body": "Only a body", "created_at": null, "read": true})")
            << QStringList{u"Only a body"_s} << u"notifications_none"_s << false << QString() << 72;
    }
    void rows() {
        QFETCH(QByteArray, alert);
        QFETCH(QStringList, texts);
        QFETCH(QString, icon);
        QFETCH(bool, strong);
        QFETCH(QString, trailing);
        QFETCH(int, height);
        // Goes straight from JSON through Alert::read() to the row, without a page or a server, so
        // odd field types are tested on the mapping alone.
        const Row row = alertRow(Alert::read(Record(Json::parse(alert.toStdString()))));
        QCOMPARE(rowTexts(row), texts);
        QCOMPARE(row.icon, icon);
        // The strong flag stands for unread and decides both the icon's colour and the weight of
        // the title.
        QCOMPARE(row.iconColor, strong ? QColor(0x1D, 0x47, 0xB0) : QColor(0x5A, 0x60, 0x75));
        QCOMPARE(row.strongTitle, strong);
        QCOMPARE(row.trailingIcon, trailing);
        QCOMPARE(RowMetrics::heightFor(int(row.subtitles.size())), height);
    }

    void firstLoadAndPaging_data() {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("older");
        QTest::newRow("integer cursor") << QByteArray(R"({"next_before": 1200})") << true;
        // A cursor of the wrong type is treated like none: the button goes away and no request is
        // sent with a doubtful value.
        QTest::newRow("cursor as text ends paging") << QByteArray(R"({"next_before": "1200"})") << false;
        QTest::newRow("null cursor") << QByteArray(R"({"next_before": null})") << false;
        QTest::newRow("no cursor") << QByteArray(R"({})") << false;
        QTest::newRow("a fraction is not an integer") << QByteArray(R"({"next_before": 1200.5})") << false;
    }
    void firstLoadAndPaging() {
        QFETCH(QByteArray, meta);
        QFETCH(bool, older);
        NotificationsPage* page = _open(_alertsPage(Json::array({_alert(1300, true), _alert(1250, true)}),
                                                    Json::parse(meta.toStdString())));
        QVERIFY(page);
        // The first request carries no parameters at all, not even an empty cursor.
        QCOMPARE(server_->requestsTo(u"/api/v1/notifications"_s).first().query,
                 (QList<QPair<QString, QString>>{}));
        QCOMPARE(page->items().size(), 2);
        QCOMPARE(_button(page, u"show-older"_s) != nullptr, older);
        // The rows without a usable cursor end here, as there is no button to press.
        if (!older)
            return;

        // The next answer has to be set before the click that asks for it. Its null cursor marks
        // the last page, so the button must be gone afterwards.
        server_->on("GET", "/api/v1/notifications", 200,
                    _alertsPage(Json::array({_alert(1200, false)}), Json{{"next_before", nullptr}}));
        QTest::mouseClick(_button(page, u"show-older"_s), Qt::LeftButton);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/notifications"_s).size(), 2);
        // The cursor comes from meta and not from the list: the last alert shown has id 1250, yet
        // 1200 is sent.
        QCOMPARE(server_->requestsTo(u"/api/v1/notifications"_s).last().queryValue(u"before"), u"1200"_s);
        QTRY_COMPARE(page->items().size(), 3);
        // Older alerts are added after the ones already shown, so the new one is third.
        QCOMPARE(page->items().at(2).id, 1200);
        QCOMPARE(_list(page)->model()->rowCount(), 3);
        QVERIFY(!_button(page, u"show-older"_s));
        QVERIFY(_button(page, u"mark-all-read"_s)); // the older page brought an unread alert
    }

    void olderButtonWhileLoading() {
        NotificationsPage* page =
            _open(_alertsPage(Json::array({_alert(2, true)}), Json{{"next_before", 2}}));
        QVERIFY(page);
        // The delay keeps the request open long enough to look at the button in its loading state.
        server_->on("GET", "/api/v1/notifications",
                    ScriptedServer::Answer::of(200, _alertsPage(Json::array())).after(500ms));
        QTest::mouseClick(_button(page, u"show-older"_s), Qt::LeftButton);
        // Checked without waiting, so the click itself must change the text and disable the
        // button. That keeps a second click from asking for the same page again.
        QCOMPARE(_button(page, u"show-older"_s)->text(), u"Loading..."_s);
        QVERIFY(!_button(page, u"show-older"_s)->isEnabled());
        QTRY_VERIFY(!page->isLoading());
        // An empty page without a cursor ends the paging, so the button goes rather than returning
        // to its usual text.
        QVERIFY(!_button(page, u"show-older"_s));
    }

    void emptyAndLoadingTexts() {
        server_->on("GET", "/api/v1/notifications",
                    ScriptedServer::Answer::of(200, _alertsPage(Json::array())).after(300ms));
        // Built by hand, because _open() returns only after loading, when the text looked for here
        // has already gone.
        auto* page = new NotificationsPage(session_, window_);
        page->show();
        QVERIFY(showsText(page, u"Loading..."_s));
        QVERIFY(showsText(page, u"Alerts"_s) && showsText(page, u"Messages from your schools and ORLAVI."_s));
        QTRY_VERIFY(!page->isLoading());
        // Comparing the whole list also proves what is absent: the loading text has gone, and
        // neither button shows on an empty page.
        QCOMPARE(visibleTexts(page), (QStringList{u"Alerts"_s, u"Messages from your schools and ORLAVI."_s,
                                                  u"All alerts"_s, u"No alerts yet."_s}));
    }

    void failedFirstLoadShowsThePanel() {
        server_->on("GET", "/api/v1/notifications", 500,
                    R"({"error": {"code": "x", "message": "Alerts are resting."}})");
        auto* page = new NotificationsPage(session_, window_);
        page->show();
        QTRY_VERIFY(!page->isLoading());
        auto* panel = page->findChild<ErrorPanel*>();
        QVERIFY(panel && panel->isVisibleTo(page));
        // The panel shows the message from the server's error body, not a general one.
        QCOMPARE(panel->message(), u"Alerts are resting."_s);

        server_->on("GET", "/api/v1/notifications", 200, _alertsPage(Json::array({_alert(1, true)})));
        QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->items().size(), 1);
        // The page may either delete the panel or hide it once the retry succeeds; both pass.
        QTRY_VERIFY(!page->findChild<ErrorPanel*>() || !page->findChild<ErrorPanel*>()->isVisibleTo(page));
    }

    void failedOlderPageKeepsTheList() {
        NotificationsPage* page =
            _open(_alertsPage(Json::array({_alert(2, true)}), Json{{"next_before", 2}}));
        QVERIFY(page);
        server_->on("GET", "/api/v1/notifications", 500, R"({"error": {"code": "x", "message": "No."}})");
        QTest::mouseClick(_button(page, u"show-older"_s), Qt::LeftButton);
        // Waits for the second request as well as for the end of loading, so the test cannot go on
        // before the click has had any effect.
        QTRY_VERIFY(!page->isLoading() && server_->requestsTo(u"/api/v1/notifications"_s).size() == 2);
        QCOMPARE(page->items().size(), 1);
        // The cursor outlives the failure, so the same button can try again. The failure itself is
        // quiet: the checks below find neither an error panel nor a notice.
        QVERIFY(_button(page, u"show-older"_s));
        QCOMPARE(_button(page, u"show-older"_s)->text(), u"Show older alerts"_s);
        QVERIFY(!page->findChild<ErrorPanel*>());
        QCOMPARE(noticeTexts(window_), QStringList());
    }

    void markAllAsRead() {
        NotificationsPage* page = _open(_alertsPage(Json::array({_alert(3, true), _alert(2, false)})));
        QVERIFY(page);
        QVERIFY(_button(page, u"mark-all-read"_s));
        server_->on("POST", "/api/v1/notifications/read", 200, R"({"data": {"unread": 0}})");
        QSignalSpy changed(session_, &Session::changed);
        QTest::mouseClick(_button(page, u"mark-all-read"_s), Qt::LeftButton);
        QTRY_COMPARE(session_->unread(), 0);
        // An empty object asks for all alerts to be marked; marking a single one sends its id, as
        // the opening test shows.
        QVERIFY(server_->last().json() == Json::object());
        QTRY_VERIFY(!_button(page, u"mark-all-read"_s));
        // Row 0 was read from the start and row 1 has just become so. Both the page's items and
        // the list's model are checked, because the view paints from the model.
        for (int row = 0; row < 2; ++row) {
            QVERIFY(page->items().at(row).isRead);
            QCOMPARE(rowAt(_list(page)->model()->index(row, 0)).icon, u"notifications_none"_s);
            QVERIFY(!rowAt(_list(page)->model()->index(row, 0)).strongTitle);
        }
        QVERIFY(changed.count() >= 1);
    }

    void failedMarkingSaysSoAndChangesNothing() {
        NotificationsPage* page = _open(_alertsPage(Json::array({_alert(2, false)})));
        QVERIFY(page);
        server_->on("POST", "/api/v1/notifications/read", 500,
                    R"({"error": {"code": "x", "message": "Try later."}})");
        QTest::mouseClick(_button(page, u"mark-all-read"_s), Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Try later."_s});
        // After the failure the alert is still unread, the count is still the 5 set in init(), and
        // the button stays so that the user can try again.
        QVERIFY(!page->items().first().isRead);
        QCOMPARE(session_->unread(), 5);
        QVERIFY(_button(page, u"mark-all-read"_s));
    }

    void opening_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<QString>("opened"); // "" when nothing opens
        QTest::newRow("unread without a link: marked, nothing opens")
            << false << QString() << true << QString();
        QTest::newRow("read with a link: not posted, opens")
            << true << u"https://elsewhere.example/news"_s << false << u"https://elsewhere.example/news"_s;
        // A link that starts with a slash is completed with the address of the site.
        QTest::newRow("unread with a path: on the site")
            << false << u"/i/north/live/5"_s << true << u"https://learn.example.org/i/north/live/5"_s;
        QTest::newRow("http link unchanged") << true << u"http://learn.example.org/a?b=c#d"_s << false
                                             << u"http://learn.example.org/a?b=c#d"_s;
        // Begins with the letters "http" but is another scheme, so comparing only the start of the
        // link would not be enough to refuse it.
        QTest::newRow("not http(s): never opened")
            << true << u"httpx://evil.example/"_s << false << QString();
        QTest::newRow("a path may not move to another host")
            << true << u"@evil.example/x"_s << false << QString();
        QTest::newRow("a file address is not opened")
            << true << u"file:///etc/passwd"_s << false << QString();
    }
    void opening() {
        QFETCH(bool, read);
        QFETCH(QString, link);
        QFETCH(bool, posts);
        QFETCH(QString, opened);
        // The temporary UTF-8 bytes live until the end of this statement, by which time the alert
        // has been written into the answer. A null link becomes an empty string.
        NotificationsPage* page =
            _open(_alertsPage(Json::array({_alert(9, read, link.toUtf8().constData())})));
        QVERIFY(page);
        server_->on("POST", "/api/v1/notifications/read", 200, R"({"data": {"unread": 4}})");
        _press(page, 0);
        if (posts) {
            QTRY_COMPARE(server_->requestsTo(u"/api/v1/notifications/read"_s).size(), 1);
            // Opening marks just this alert, so the request names its id in a list.
            QVERIFY2(server_->last().json() == (Json{{"ids", {9}}}), server_->last().json().dump().c_str());
            QTRY_VERIFY(page->items().first().isRead);
            QCOMPARE(session_->unread(), 4);
        }
        // That nothing happens cannot be waited for, so an unwanted request or an unwanted opening
        // gets 100 ms to show up before the counts are compared.
        QTest::qWait(100);
        if (!posts)
            QCOMPARE(server_->requestsTo(u"/api/v1/notifications/read"_s).size(), 0);
        QCOMPARE(platform_->opener().opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(platform_->opener().opened.first().toString(), opened);
    }

    void manyAlertsAreOneList() {
        Json many = Json::array();
        // Ids run from the newest down, as in a real page. Those divisible by 3 are read, so both
        // kinds of row are in the list.
        for (int id = 5000; id > 0; --id)
            many.push_back(_alert(id, id % 3 == 0));
        NotificationsPage* page = _open(_alertsPage(many, Json{{"next_before", 1}}));
        QVERIFY(page);
        QCOMPARE(_list(page)->model()->rowCount(), 5000);
        // One view paints them all: no widget per alert.
        QVERIFY(page->findChildren<QWidget*>().size() < 200);
    }
};

ORLAVI_TEST_MAIN(TestNotifications)
#include "test_notifications.moc"
