// The long lists of rows with the keyboard (review queues, accounts, alerts):
// the current row shows the focus ring and stays in view as the keys move it,
// and Enter or Space opens the row that shows it.

#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "console/admin_review.h"
#include "learning/notifications.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/theme.h"

#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace rowkeys {

// Wraps rows in the data and meta envelope that the pages read. meta defaults to an empty object,
// so an answer without paging details still carries the key as an object and not as null.
QByteArray full(const Json& data, const Json& meta = Json::object()) {
    return QByteArray::fromStdString(Json{{"data", data}, {"meta", meta}}.dump());
}

// Ids start at 101 while list rows start at 0, so row n has id 101 + n: row 2 is account 103 and
// row 13 is account 114. The tests rely on this to name the detail address a row must open.
Json accounts(int count) {
    Json rows = Json::array();
    for (int id = 1; id <= count; ++id)
        rows.push_back({{"id", 100 + id},
                        {"name", "Person " + std::to_string(id)},
                        {"email", "p" + std::to_string(id) + "@x.test"},
                        {"account_type", "learner"},
                        {"last_login_at", nullptr},
                        {"status", "active"}});
    return rows;
}

// Same numbering as accounts() but from 201, so row 13 is application 214 and cannot be mistaken
// for an account id in a request.
Json applications(int count) {
    Json rows = Json::array();
    for (int id = 1; id <= count; ++id)
        rows.push_back({{"id", 200 + id},
                        {"name", "School " + std::to_string(id)},
                        {"status", "pending"},
                        {"created_at", "2025-03-01T09:00:00"},
                        {"type", "school"},
                        {"state", "Lagos"},
                        {"representative", "Musa"}});
    return rows;
}

// Row 13 is alert 314. The alerts are unread, so opening one has something to report to the
// server, and their link is empty, so the test looks at that report and not at a page change.
Json alerts(int count) {
    Json rows = Json::array();
    for (int id = 1; id <= count; ++id)
        rows.push_back({{"id", 300 + id},
                        {"title", "Alert " + std::to_string(id)},
                        {"body", "A message."},
                        {"created_at", "2025-03-04T10:00:00"},
                        {"read", false},
                        {"link", ""}});
    return rows;
}

// These rows carry no id of their own. They are used only for moving through the list, not for
// opening a row.
Json activity(int count) {
    Json rows = Json::array();
    for (int id = 1; id <= count; ++id)
        rows.push_back({{"label", "Signed in " + std::to_string(id)},
                        {"actor", "Person " + std::to_string(id)},
                        {"target_type", "user"},
                        {"target_id", std::to_string(id)},
                        {"created_at", "2025-03-04T10:00:00"}});
    return rows;
}

// Whether all of `row` of `list` is inside what its page shows.
bool inView(RowList* list, int row) {
    QScrollArea* page = nullptr;
    // The list sits inside a page that scrolls, so the search climbs from its parent and stops at
    // the nearest QScrollArea.
    for (QWidget* w = list->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea*>(w);
    // Without a scrolling page there is nothing to measure against; false makes the calling check
    // fail instead of passing by accident.
    if (!page)
        return false;
    // visualRect() answers in the coordinates of the list's viewport and the page has its own, so
    // both rectangles are moved to global coordinates before they are compared.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const QRect shown(page->viewport()->mapToGlobal(QPoint(0, 0)), page->viewport()->size());
    // contains() needs the whole row inside, so a row cut off by even one pixel at the top or
    // bottom counts as out of view.
    return shown.contains(QRect(list->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

// How many pixels of the ring's blue the row shows at its left edge, where
// nothing else of a row is drawn (its icon or avatar starts further in).
int ringPixels(RowList* list, int row) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // grab() draws the widget into a picture instead of reading the screen, so the result does not
    // depend on other windows lying over it.
    const QImage image = list->viewport()->grab(rect).toImage();
    // Only pixels of exactly the brand blue count; blended edge pixels do not. That is why callers
    // ask for more than 20 when a ring is expected, but for exactly 0 when none is.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 8; ++x)
            if (image.pixelColor(x, y) == Brand::blue)
                ++blue;
    return blue;
}

} // namespace rowkeys

// QObject has to stay the first base, because moc requires it. Each test calls _open() first,
// which fills list_, and then drives that list with real key and mouse events.
class TestRowKeys : public QObject, PageFixture {
    Q_OBJECT

    RowList* list_ = nullptr;

    // The page of `kind` with 30 rows, at the root of the stack, and its list.
    void _open(const QString& kind) {
        if (kind == u"accounts"_s) {
            // The answer is registered before the page exists, so the page finds it whenever it
            // sends its request. One page of 30 in the meta puts the whole list on screen, with
            // last row 29.
            server_->on("GET", "/api/v1/admin/users", 200,
                        rowkeys::full(rowkeys::accounts(30), {{"page", 1}, {"pages", 1}, {"total", 30}}));
            auto* page = new AccountsPage(session_);
            stack_->setRoot(page);
            QTRY_VERIFY(page->result().has_value());
            list_ = page->list();
        } else if (kind == u"review queue"_s) {
            server_->on(
                "GET", "/api/v1/admin/institutions", 200,
                rowkeys::full(rowkeys::applications(30),
                              {{"page", 1}, {"pages", 1}, {"total", 30}, {"counts", {{"pending", 30}}}}));
            auto* page = new ReviewListPage(session_, u"institutions"_s);
            stack_->setRoot(page);
            QTRY_VERIFY(page->result().has_value());
            list_ = page->list();
        } else if (kind == u"activity"_s) {
            server_->on("GET", "/api/v1/admin/audit", 200,
                        rowkeys::full(rowkeys::activity(30), {{"page", 1}, {"pages", 1}, {"total", 30}}));
            auto* page = new ActivityPage(session_);
            stack_->setRoot(page);
            QTRY_VERIFY(page->result().has_value());
            list_ = page->list();
        } else {
            // Any kind that is not named above ends here, not just alerts. This page has no
            // result() to wait for in the test, so isLoading() is polled and the list is found by
            // its object name.
            server_->on("GET", "/api/v1/notifications", 200, rowkeys::full(rowkeys::alerts(30)));
            auto* page = new NotificationsPage(session_);
            stack_->setRoot(page);
            QTRY_VERIFY(!page->isLoading());
            list_ = page->findChild<RowList*>(u"alerts-list"_s);
        }
        QVERIFY(list_);
        // Focus and the ring can only be checked on a visible list, and setRoot() may not have
        // shown the page yet.
        QTRY_VERIFY(list_->isVisible());
    }

private slots:
    void init() {
        setUp();
        window_->activateWindow();
        // A widget has keyboard focus only while its window is active, so without this wait the
        // hasFocus() checks would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // The pointer still refers to a list of the previous test's page, so it is cleared before
        // a new page is opened.
        list_ = nullptr;
    }
    void cleanup() { tearDown(); }

    void keysMoveAVisibleCurrentRow_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("accounts") << u"accounts"_s;
        QTest::newRow("review queue") << u"review queue"_s;
        QTest::newRow("alerts") << u"alerts"_s;
        QTest::newRow("activity") << u"activity"_s;
    }

    // Tab into the list: its first row shows the ring. Down, Page Down, End and
    // Home move it, and the page scrolls so that it is always in view.
    void keysMoveAVisibleCurrentRow() {
        QFETCH(QString, kind);
        _open(kind);
        // The reason matters: focus that arrives by Tab shows the ring, whereas a mouse click
        // leaves it hidden, as clickedRowShowsTheRingOnceKeysAreUsed() checks.
        list_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list_->hasFocus());
        QCOMPARE(list_->currentIndex().row(), 0);
        QVERIFY(list_->showsCurrent());
        QTRY_VERIFY(rowkeys::ringPixels(list_, 0) > 20);
        QCOMPARE(rowkeys::ringPixels(list_, 1), 0);

        // Thirteen steps from row 0 end on row 13, far enough down that the page has to scroll to
        // keep the row in view.
        for (int n = 0; n < 13; ++n)
            QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(list_->currentIndex().row(), 13);
        QVERIFY2(rowkeys::inView(list_, 13), "row 13 is off screen");
        QVERIFY(rowkeys::ringPixels(list_, 13) > 20);
        QCOMPARE(rowkeys::ringPixels(list_, 0), 0);

        QTest::keyClick(list_, Qt::Key_PageDown);
        const int paged = list_->currentIndex().row();
        // Starting from row 13, Page Down must move at least three rows (to 16) and stop before
        // the last one, 29. The exact step depends on row and window height, so only the range is
        // checked.
        QVERIFY2(paged > 15 && paged < 29, qPrintable(QString::number(paged))); // a page, not the end
        QVERIFY(rowkeys::inView(list_, paged));
        QTest::keyClick(list_, Qt::Key_End);
        QCOMPARE(list_->currentIndex().row(), 29);
        QVERIFY(rowkeys::inView(list_, 29));
        QTest::keyClick(list_, Qt::Key_Home);
        QCOMPARE(list_->currentIndex().row(), 0);
        QVERIFY(rowkeys::inView(list_, 0));

        // Focus elsewhere: no ring on the row any more.
        list_->clearFocus();
        QTRY_COMPARE(rowkeys::ringPixels(list_, 0), 0);
    }

    // Enter and Space open the current row, the one on screen.
    void enterAndSpaceOpenTheRow_data() {
        QTest::addColumn<QString>("kind");
        // The key travels through the data table as an int and is cast back to Qt::Key when it is
        // pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("accounts, Enter") << u"accounts"_s << int(Qt::Key_Return);
        QTest::newRow("accounts, Space") << u"accounts"_s << int(Qt::Key_Space);
        QTest::newRow("review queue, Enter") << u"review queue"_s << int(Qt::Key_Return);
        QTest::newRow("review queue, Space") << u"review queue"_s << int(Qt::Key_Space);
        QTest::newRow("alerts, Space") << u"alerts"_s << int(Qt::Key_Space);
    }

    void enterAndSpaceOpenTheRow() {
        QFETCH(QString, kind);
        QFETCH(int, key);
        _open(kind);
        // Row 13 is the fourteenth, hence ids 114 and 214. The answers for the different kinds are
        // registered together; a run uses just the one that its own page asks for.
        server_->on("GET", "/api/v1/admin/users/114", 200, R"({"data": {"name": "Person 14"}})");
        server_->on("GET", "/api/v1/admin/institutions/214", 200, R"({"data": {"name": "School 14"}})");
        server_->on("POST", "/api/v1/notifications/read", 200, R"({"data": {"unread": 29}})");
        list_->setFocus(Qt::TabFocusReason);
        for (int n = 0; n < 13; ++n)
            QTest::keyClick(list_, Qt::Key_Down);
        QVERIFY(rowkeys::inView(list_, 13));
        QTest::keyClick(list_, Qt::Key(key));
        if (kind == u"alerts"_s) {
            QTRY_COMPARE(server_->requestsTo(u"/api/v1/notifications/read"_s).size(), 1);
            // The exact body shows that the alert on the current row, 300 + 14, was reported, and
            // no other one with it.
            QCOMPARE(server_->last().json().dump(), std::string(R"({"ids":[314]})"));
        } else {
            // The root page counts as depth 0, so 1 means that a single page was opened on top of
            // it.
            QTRY_COMPARE(stack_->depth(), 1);
            QTRY_COMPARE(server_->last().path, kind == u"accounts"_s ? u"/api/v1/admin/users/114"_s
                                                                     : u"/api/v1/admin/institutions/214"_s);
        }
    }

    // Back from a row's page by Escape, even after a click on that page: the
    // list has the focus again and its row shows the ring.
    void backToTheListShowsItsRow() {
        _open(u"accounts"_s);
        server_->on("GET", "/api/v1/admin/users/103", 200, R"({"data": {"name": "Person 3"}})");
        list_->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list_, Qt::Key_Down);
        QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(list_->currentIndex().row(), 2);
        QTest::keyClick(list_, Qt::Key_Return);
        QTRY_COMPARE(stack_->depth(), 1);
        QWidget* opened = stack_->findChild<AccountDetailPage*>();
        QVERIFY(opened);
        // The click puts the mouse to use on the opened page, so the list must get its focus and
        // ring back even though the last input before Escape was not a key.
        QTest::mouseClick(opened, Qt::LeftButton, {}, QPoint(4, 4));
        // After the click no widget may hold the focus; the window then receives Escape instead.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_Escape);
        QTRY_COMPARE(stack_->depth(), 0);
        QTRY_VERIFY(list_->hasFocus());
        QCOMPARE(list_->currentIndex().row(), 2);
        QVERIFY(list_->showsCurrent());
        QTRY_VERIFY(rowkeys::ringPixels(list_, 2) > 20);
    }

    // A row clicked with the mouse shows no ring; as soon as a key moves on from
    // it, or Tab comes back to the list, the current row shows it.
    void clickedRowShowsTheRingOnceKeysAreUsed() {
        _open(u"alerts"_s);
        server_->on("POST", "/api/v1/notifications/read", 200, R"({"data": {"unread": 29}})");
        // Index 3 is the fourth row. The rectangle is in viewport coordinates, which is why the
        // clicks go to list_->viewport() and not to the list itself.
        const QRect third = list_->visualRect(list_->model()->index(3, 0));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, third.center());
        QTRY_COMPARE(list_->currentIndex().row(), 3);
        QVERIFY(!list_->showsCurrent());
        QCOMPARE(rowkeys::ringPixels(list_, 3), 0);
        QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(list_->currentIndex().row(), 4);
        QVERIFY(list_->showsCurrent());
        QTRY_VERIFY(rowkeys::ringPixels(list_, 4) > 20);

        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, third.center());
        QVERIFY(!list_->showsCurrent());
        // The focus has to go to another widget and come back, because setting it on a list that
        // already has it would not be a new Tab arrival.
        QWidget* other = stack_->findChild<QWidget*>(u"mark-all-read"_s);
        QVERIFY(other);
        other->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(!list_->hasFocus());
        list_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list_->showsCurrent());
        QCOMPARE(list_->currentIndex().row(), 3);
        QTRY_VERIFY(rowkeys::ringPixels(list_, 3) > 20);
    }
};

ORLAVI_TEST_MAIN(TestRowKeys)
#include "test_row_keys.moc"
