// Keys of the whole page: Page Up, Page Down, Home and End scroll it wherever
// the focus is (but in a text field, a drop-down or a list, which use them);
// F5 reloads it and moves the top bar's "Refreshed" time as the refresh button
// does.

#include "learning/notifications.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/clock.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/page_stack.h"
#include "ui/refresh_area.h"
#include "ui/row_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace pagekeys {

QByteArray alerts(int count) {
    Json rows = Json::array();
    for (int id = 1; id <= count; ++id)
        rows.push_back({{"id", id},
                        {"title", "Alert " + std::to_string(id)},
                        {"body", "A message."},
                        {"created_at", "2025-03-04T10:00:00"},
                        {"read", false},
                        {"link", ""}});
    return QByteArray::fromStdString(Json{{"data", rows}, {"meta", Json::object()}}.dump());
}

QByteArray alertsFrom(int first, int count, const Json& meta) {
    Json rows = Json::array();
    for (int id = first; id < first + count; ++id)
        rows.push_back({{"id", id},
                        {"title", "Alert " + std::to_string(id)},
                        {"body", "A message."},
                        {"created_at", "2025-03-04T10:00:00"},
                        {"read", true},
                        {"link", ""}});
    return QByteArray::fromStdString(Json{{"data", rows}, {"meta", meta}}.dump());
}

void wheelUp(QWidget* target) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace pagekeys

class TestPageKeys : public QObject, PageFixture {
    Q_OBJECT

    QToolButton* topBar_ = nullptr; // a control outside the pages, as the top bar's are
    QScrollBar* bar_ = nullptr;     // the page's

    void _openAlerts() {
        server_->on("GET", "/api/v1/notifications", 200, pagekeys::alerts(40));
        auto* page = new NotificationsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(!page->isLoading());
        auto* body = page->findChild<RefreshArea*>();
        QVERIFY(body);
        bar_ = body->verticalScrollBar();
        QTRY_VERIFY(bar_->maximum() > 2 * bar_->pageStep());
    }

private slots:
    void init() {
        setUp();
        topBar_ = new QToolButton(window_);
        topBar_->setObjectName(u"top-bar-button"_s);
        topBar_->setFocusPolicy(Qt::StrongFocus);
        topBar_->setGeometry(900, 8, 40, 40);
        topBar_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    void cleanup() { tearDown(); }

    void pageKeysScrollThePage_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("a button of the page") << u"mark-all-read"_s;
        QTest::newRow("outside the pages") << u"top-bar-button"_s;
    }

    void pageKeysScrollThePage() {
        QFETCH(QString, focus);
        _openAlerts();
        QWidget* control = window_->findChild<QWidget*>(focus);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QCOMPARE(bar_->value(), 0);
        QTest::keyClick(control, Qt::Key_PageDown);
        QCOMPARE(bar_->value(), bar_->pageStep());
        QTest::keyClick(control, Qt::Key_End);
        QCOMPARE(bar_->value(), bar_->maximum());
        QTest::keyClick(control, Qt::Key_PageUp);
        QCOMPARE(bar_->value(), bar_->maximum() - bar_->pageStep());
        QTest::keyClick(control, Qt::Key_Home);
        QCOMPARE(bar_->value(), 0);
        QCOMPARE(QApplication::focusWidget(), control); // the focus stays where it was
    }

    // In a text field the keys move the caret; the page stays.
    void textFieldsKeepTheirKeys() {
        _openAlerts();
        auto* field = new QLineEdit(window_);
        field->setGeometry(600, 8, 200, 32);
        field->show();
        field->setText(u"three words here"_s);
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Home);
        QCOMPARE(field->cursorPosition(), 0);
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(field->cursorPosition(), 16);
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(bar_->value(), 0);
    }

    // Alerts with an older page loaded: a wheel that scrolls back up to the top,
    // click by click and on past it, keeps every alert; a deliberate pull (after
    // a moment at the top) refreshes.
    void wheelToTheTopKeepsOlderAlerts() {
        server_->on("GET", "/api/v1/notifications", 200, pagekeys::alertsFrom(1, 20, {{"next_before", 900}}));
        auto* page = new NotificationsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(!page->isLoading());
        server_->on("GET", "/api/v1/notifications", 200, pagekeys::alertsFrom(21, 20, Json::object()));
        page->findChild<QPushButton*>(u"show-older"_s)->click();
        auto* list = page->findChild<RowList*>(u"alerts-list"_s);
        QTRY_COMPARE(list->model()->rowCount(), 40);
        auto* area = page->findChild<RefreshArea*>();
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 600);
        bar->setValue(400);
        for (int click = 0; click < 12; ++click) {
            pagekeys::wheelUp(area->viewport());
            QTest::qWait(260);
        }
        QCOMPARE(bar->value(), 0);
        QTest::qWait(300);
        QCOMPARE(server_->requestsTo(u"/api/v1/notifications"_s).size(), 2);
        QCOMPARE(list->model()->rowCount(), 40);

        QTest::qWait(500);
        server_->on("GET", "/api/v1/notifications", 200, pagekeys::alertsFrom(1, 20, {{"next_before", 900}}));
        pagekeys::wheelUp(area->viewport());
        pagekeys::wheelUp(area->viewport());
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/notifications"_s).size(), 3);
        QTRY_COMPARE(list->model()->rowCount(), 20);
    }

    // F5 in the frame: the page loads again (it is not rebuilt: what it shows
    // stays), and the top bar says when, as after its refresh button.
    void f5MovesTheRefreshedTime() {
        delete stack_;
        stack_ = nullptr;
        signIn(Json::parse(R"({"id": 7, "name": "Ada Obi", "roles": ["learner"]})"));
        server_->on("GET", "/api/v1/home", 200, R"({"data": {}})");
        server_->on("GET", "/api/v1/notifications", 200, pagekeys::alerts(3));
        auto* shell = new Shell(session_, window_);
        shell->resize(window_->size());
        shell->show();
        shell->state()->select(u"notifications"_s);
        QTRY_VERIFY(shell->findChild<NotificationsPage*>());
        QPointer<NotificationsPage> page = shell->findChild<NotificationsPage*>();
        QTRY_VERIFY(!page->isLoading());
        auto* refreshed = shell->findChild<QLabel*>(u"refreshed-at"_s);
        QVERIFY(refreshed);
        QCOMPARE(refreshed->text(), u"Refreshed 12:00:00"_s);

        clock_->set(QDateTime(QDate(2025, 3, 4), QTime(12, 5, 9)));
        auto* markAll = page->findChild<QPushButton*>(u"mark-all-read"_s);
        markAll->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(markAll->hasFocus());
        QTest::keyClick(markAll, Qt::Key_F5);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/notifications"_s).size(), 2);
        QCOMPARE(refreshed->text(), u"Refreshed 12:05:09"_s);
        QVERIFY(page); // the same page, loaded again
        QCOMPARE(shell->state()->refreshCount(), 0);

        clock_->set(QDateTime(QDate(2025, 3, 4), QTime(12, 7, 0)));
        shell->findChild<QToolButton*>(u"refresh"_s)->click();
        QTRY_COMPARE(refreshed->text(), u"Refreshed 12:07:00"_s);
    }
};

ORLAVI_TEST_MAIN(TestPageKeys)
#include "test_page_keys.moc"
