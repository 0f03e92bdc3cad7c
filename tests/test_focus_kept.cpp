// The keyboard focus stays with the user when a page rebuilds what holds it:
// each page that rebuilds after an action, driven with the keyboard alone, gives
// the focus back to the same control (or the page's first one) and never to
// the top bar; the back keys work wherever the focus is.

#include "app/orlavi_app.h"
#include "console/admin_accounts.h"
#include "console/admin_overview.h"
#include "console/admin_review.h"
#include "learning/assignments.h"
#include "learning/calendar.h"
#include "learning/exams.h"
#include "learning/notifications.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kept {

using Answer = ScriptedServer::Answer;

// Builds an answer with `meta` beside `data`, for the lists that read their paging or the start of
// the next batch from there. Without a second argument `meta` is still sent, as an empty object.
QByteArray full(const Json& data, const Json& meta = Json::object()) {
    return QByteArray::fromStdString(Json{{"data", data}, {"meta", meta}}.dump());
}

// A pending application. `more` replaces whole top-level keys and leaves the rest, so a changed
// status keeps the same `choices`. consoleDecision depends on that: the button it pressed has to
// exist again on the rebuilt page.
Json application(const Json& more = Json::object()) {
    Json a = Json::parse(R"({"name": "Sunrise", "status": "pending", "created_at": "2025-03-01T09:00:00",
        "type": "school", "category": "nursery_primary", "address": "12 Road", "lga": "Ikeja", "state": "Lagos",
        "contact_email": "office@sunrise.test", "contact_phone": null, "registration_number": "RC 1",
        "representative": "Musa", "position": "Proprietor", "created_by": "Musa", "created_by_email": "musa@x.test",
        "choices": ["approve", "request_info", "reject"], "documents": [], "history": []})");
    a.update(more);
    return a;
}

// An active account that may be suspended. Overriding `status` with "suspended" is what makes the
// page offer "reactivate" in place of "suspend".
Json account(const Json& more = Json::object()) {
    Json a = Json::parse(R"({"name": "Kemi Bello", "email": "kemi@x.test", "account_type": "learner",
        "status": "active", "can_suspend": true, "created_at": "2024-09-01T08:00:00", "last_login_at": null,
        "mfa": true, "email_verified": false, "app_devices": 2, "suspended_reason": "", "roles": [], "history": []})");
    a.update(more);
    return a;
}

// Four rows with ids 11 to 14, so the row at index 2 is id 13, the one account that
// backFromAPageOnTop has an answer for. Change the ids and that path has to change too.
Json accountRows() {
    Json rows = Json::array();
    for (int id = 11; id <= 14; ++id)
        rows.push_back({{"id", id},
                        {"name", "Person " + std::to_string(id)},
                        {"email", "p" + std::to_string(id) + "@x.test"},
                        {"account_type", "learner"},
                        {"last_login_at", nullptr},
                        {"status", "active"}});
    return rows;
}

// Offers two periods, "today" and "7d", and names 7d as the current one whichever was asked for.
Json overview() {
    return Json::parse(
        R"({"range": {"key": "7d", "label": "7 DAYS"}, "ranges": {"today": "Today", "7d": "7 days"},
        "kpis": [], "queue": {"institutions": 0, "professionals": 0, "suspended": 0}, "mix": [], "features": [],
        "can": {}, "review_queue": [], "recent": []})");
}

// Makes unread alerts with ids `from` to `from + count - 1`. alerts(1, 3) and alerts(4, 3) give 1
// to 3 and 4 to 6, so a second batch repeats no id from the first.
Json alerts(int from, int count) {
    Json alerts = Json::array();
    for (int id = from; id < from + count; ++id)
        alerts.push_back({{"id", id},
                          {"title", "Alert " + std::to_string(id)},
                          {"body", "A message."},
                          {"created_at", "2025-03-04T10:00:00"},
                          {"read", false},
                          {"link", ""}});
    return alerts;
}

// An open assignment with nothing handed in. handIn overrides `submission` to describe the state
// after the hand-in.
Json assignment(const Json& more = Json::object()) {
    Json a = Json::parse(R"({"id": 5, "title": "Fractions worksheet", "due_at": "2025-03-05T15:05:00",
        "max_score": 20, "allow_late": false, "instructions": "Answer all questions.", "files": [],
        "open": true, "status": "open", "submission_type": "both", "submission": null})");
    a.update(more);
    return a;
}

// An exam with none of its two attempts used. With `attempts_used` set to 1 there is still one
// left, so the page goes on offering a start button.
Json exam(const Json& more = Json::object()) {
    Json exam = Json::parse(R"({"id": 5, "title": "Fractions quiz", "kind": "test", "class": "9B",
        "subject": "Maths", "duration_minutes": 30, "opens_at": "2025-03-03T09:00:00",
        "closes_at": "2025-03-07T17:00:00", "window_open": true, "in_progress": false, "attempts_used": 0,
        "max_attempts": 2, "free_navigation": true, "instructions": ""})");
    exam.update(more);
    return exam;
}

// Starts at the widget itself and climbs through its parents, so the dialog counts as well as
// anything in it. Null gives false.
bool inDialog(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const Dialog*>(w))
            return true;
    return false;
}

// A notice's own buttons, at the bottom of the window: the keyboard may go there.
bool inNotice(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"toast"_s)
            return true;
    return false;
}

// Names a widget by class and object name, as in "QToolButton#calendar-previous", for comparisons
// and failure messages. No widget at all gives "nothing".
QString describe(const QWidget* w) {
    if (!w)
        return u"nothing"_s;
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
}

} // namespace kept

// A scenario method scripts the answers, acts with the keyboard and leaves the name of the control
// it expects in `expected_`; focusStaysAfterTheAction runs it and makes the final checks.
// Meanwhile a listener connected in init notes in `outside_` each control outside the pages that
// takes the focus, so a short visit is caught even if the focus comes back. Scenarios and helpers
// stand above `private slots`, since Qt Test would run each slot as a test of its own.
class TestFocusKept : public QObject, PageFixture {
    Q_OBJECT

    // Stands for the top bar's Refresh button: outside the page area and, as in
    // the window, first in its Tab chain: where Qt hands a focus that falls off
    // the end of the page, or off a notice (the last in the chain).
    QToolButton* topBar_ = nullptr;
    QStringList outside_;    // every control outside the pages that took the focus
    QString expected_;       // the control that should hold the focus after the action
    // A QPointer becomes null when its widget is deleted. The shell can replace its page area
    // during a test, and the listener must be able to notice that.
    QPointer<QWidget> area_; // the page area the focus must not leave
    QPointer<Shell> frame_;  // with a frame: it may hold the focus while its page area is made afresh

    // The shown widget of that name under `root`.
    template <typename T = QWidget> static T* _shown(QWidget* root, const QString& name) {
        // A hidden widget may carry the same name, so the first visible one is taken.
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Puts the focus on the control `name` as Tab does and presses `key` on it.
    void _press(const QString& name, Qt::Key key = Qt::Key_Space) {
        QWidget* target = nullptr;
        // The search is repeated on each try, since the page may build the control late. A failure
        // here leaves this helper alone and the calling scenario runs on, which is why
        // focusStaysAfterTheAction asks afterwards whether the test has failed.
        QTRY_VERIFY2((target = _shown(stack_, name)) != nullptr, qPrintable(name));
        target->setFocus(Qt::TabFocusReason);
        // The key is pressed once the focus has really arrived; otherwise the action could work
        // without the keyboard ever being on the control.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, key);
    }

    // Waits up to five seconds for a dialog over the window. The result of the wait can be
    // ignored, because null already says that none came; callers check for it.
    Dialog* _dialog() {
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000);
        return dialog;
    }

    // Types into the dialog's field and sends it with Ctrl+Enter, or presses its
    // main button with Enter.
    void _answerDialog(const QString& typed = {}) {
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        // The dialog must hold the focus before anything is typed, or the keys would go to the
        // page beneath it.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()) || dialog->hasFocus());
        QWidget* focus = QApplication::focusWidget();
        // In a plain text field Enter starts a new line, so sending takes Ctrl+Enter. Without such
        // a field `typed` is not used and Enter goes to the focused control.
        if (auto* field = qobject_cast<QPlainTextEdit*>(focus)) {
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        } else {
            QTest::keyClick(focus, Qt::Key_Return);
        }
        // Callers go on to look at the page, so this returns once the dialog has gone and can no
        // longer hold the focus.
        QTRY_VERIFY(!Dialog::current(window_));
    }

    // --- the pages, each rebuilt after an action pressed with the keyboard ---

    void calendarMonth() {
        // The calendar opens on March 2025, as tryAgainWorking also sees, so two steps back lead
        // to February and then January.
        server_->on("GET", "/api/v1/schools/north-high/calendar", 200, R"({"data": []})");
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        _press(u"calendar-previous"_s);
        QTRY_VERIFY(showsText(page, u"February 2025"_s));
        // And again, with the same key: the focus is still there.
        QTRY_COMPARE(kept::describe(QApplication::focusWidget()), u"QToolButton#calendar-previous"_s);
        // The key goes to whatever has the focus, not to the button by name. Had the rebuild lost
        // the focus, January would never appear.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(showsText(page, u"January 2025"_s));
        expected_ = u"calendar-previous"_s;
    }

    void consoleDecision() {
        // An empty root below the page puts it at depth 1, so that the Escape check at the end of
        // focusStaysAfterTheAction has somewhere to go back to.
        stack_->setRoot(new QWidget);
        server_->on("GET", "/api/v1/admin/institutions/4", 200, dataAnswer(kept::application()));
        stack_->push(new ReviewPage(session_, u"institutions"_s, 4), u"Application"_s);
        QVERIFY(waitLoaded(stack_->findChild<ReviewPage*>()));
        // The reply is a whole application with a new status, and the page is rebuilt from it.
        // "request_info" is still among its choices, so the focus can return to the very button
        // that was pressed.
        server_->on("POST", "/api/v1/admin/institutions/4/decide", 200,
                    dataAnswer(kept::application({{"status", "info_requested"}})));
        _press(u"decide-request_info"_s);
        _answerDialog(u"Send the registration papers, please."_s);
        // Exactly one request: Ctrl+Enter in the dialog must not send the decision twice.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions/4/decide"_s).size(), 1);
        QTRY_VERIFY(noticeTexts(window_).contains(u"Decision saved. Sunrise has been told."_s));
        expected_ = u"decide-request_info"_s;
    }

    void consoleStatus() {
        stack_->setRoot(new QWidget);
        server_->on("GET", "/api/v1/admin/users/15", 200, dataAnswer(kept::account()));
        stack_->push(new AccountDetailPage(session_, 15), u"Account"_s);
        QVERIFY(waitLoaded(stack_->findChild<AccountDetailPage*>()));
        server_->on(
            "POST", "/api/v1/admin/users/15/status", 200,
            dataAnswer(kept::account({{"status", "suspended"}, {"suspended_reason", "Shared answers"}})));
        _press(u"suspend"_s);
        _answerDialog(u"Shared answers in a test"_s);
        // The "reactivate" button exists once the page has been rebuilt from the reply, so seeing
        // it means the old controls have been replaced.
        QTRY_VERIFY(_shown(stack_, u"reactivate"_s));
        expected_ = u"reactivate"_s; // the suspend button is gone: the page's first control
    }

    void backFromAPageOnTop() {
        server_->on("GET", "/api/v1/admin/users", 200,
                    kept::full(kept::accountRows(), {{"page", 1}, {"pages", 1}, {"total", 4}}));
        server_->on("GET", "/api/v1/admin/users/13", 200, dataAnswer(kept::account()));
        auto* page = new AccountsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(page->result().has_value());
        _press(u"rows-list"_s, Qt::Key_Down);
        auto* list = _shown<RowList>(stack_, u"rows-list"_s);
        // How many presses it takes depends on whether the list already had a current row when it
        // got the focus. The limit of four keeps the loop from running on if the row does not
        // move.
        for (int down = 0; down < 4 && list->currentIndex().row() < 2; ++down)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(stack_->depth(), 1);
        QVERIFY(waitLoaded(stack_->findChild<AccountDetailPage*>()));
        // Escape goes to whatever the opened page has put the focus on, so this also needs that
        // page to have taken it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(stack_->depth(), 0);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 2); // the list loads again
        QTRY_COMPARE(kept::describe(QApplication::focusWidget()), u"RowList#rows-list"_s);
        // The list has been loaded again, yet the current row must still be index 2, the one that
        // was opened. The class name compared just before makes the cast certain to succeed.
        QCOMPARE(qobject_cast<RowList*>(QApplication::focusWidget())->currentIndex().row(), 2);
        expected_ = u"rows-list"_s;
    }

    void overviewPeriod() {
        server_->on("GET", "/api/v1/admin/overview", 200, dataAnswer(kept::overview()));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value() && !page->isLoading());
        // The second answer is held back for 200 ms so that the loading state lasts long enough to
        // be seen. With an instant answer the wait for isLoading() could miss it.
        server_->on("GET", "/api/v1/admin/overview",
                    kept::Answer::of(200, dataAnswer(kept::overview())).after(200ms));
        _press(u"range-today"_s);
        QTRY_VERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        // The chosen period is the page's own: the scripted answer still names 7d.
        QCOMPARE(page->range(), u"today"_s);
        expected_ = u"range-today"_s;
    }

    void tryAgainFailingAgain() {
        server_->on("GET", "/api/v1/schools/north-high/calendar", 503,
                    errorAnswer("unavailable", "Down for a moment."));
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        // waitLoaded is satisfied by a load that failed, too; here it means that the error and its
        // "retry" button are in place.
        QVERIFY(waitLoaded(page));
        _press(u"retry"_s);
        // Wait for the second request first. The page already counts as loaded from the first
        // failure, so waitLoaded alone could return before the retry had begun.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north-high/calendar"_s).size(), 2);
        QVERIFY(waitLoaded(page));
        expected_ = u"retry"_s;
    }

    void tryAgainWorking() {
        server_->on("GET", "/api/v1/schools/north-high/calendar", 503,
                    errorAnswer("unavailable", "Down for a moment."));
        auto* page = new CalendarPage(session_, u"north-high"_s);
        stack_->setRoot(page);
        QVERIFY(waitLoaded(page));
        // From here on the service answers. The 100 ms give the page a while in which the pressed
        // button may be gone and the calendar not yet there, and the focus must not escape in
        // between.
        server_->on("GET", "/api/v1/schools/north-high/calendar",
                    kept::Answer::of(200, R"({"data": []})").after(100ms));
        _press(u"retry"_s);
        QTRY_VERIFY(showsText(page, u"March 2025"_s));
        expected_ = u"calendar-previous"_s; // "Try again" is gone: the page's first control
    }

    void olderAlerts() {
        // `next_before` in `meta` says that older alerts exist, which is why the page has a
        // "show-older" button to press.
        server_->on("GET", "/api/v1/notifications", 200,
                    kept::full(kept::alerts(1, 3), {{"next_before", 1200}}));
        auto* page = new NotificationsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(!page->isLoading());
        // The second batch names a `next_before` as well, so the button is still needed afterwards
        // and can take the focus back.
        server_->on(
            "GET", "/api/v1/notifications",
            kept::Answer::of(200, kept::full(kept::alerts(4, 3), {{"next_before", 900}})).after(150ms));
        _press(u"show-older"_s);
        QTRY_VERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        // Three alerts and three older ones: the new batch is added to the list and does not
        // replace it.
        QCOMPARE(page->findChild<RowList*>(u"alerts-list"_s)->model()->rowCount(), 6);
        expected_ = u"show-older"_s;
    }

    void markAllRead() {
        // Without `next_before` there is no button for older alerts, so once "mark-all-read" has
        // gone the list is the first control left.
        server_->on("GET", "/api/v1/notifications", 200, kept::full(kept::alerts(1, 3)));
        auto* page = new NotificationsPage(session_);
        stack_->setRoot(page);
        QTRY_VERIFY(!page->isLoading());
        server_->on("POST", "/api/v1/notifications/read", 200, R"({"data": {"unread": 0}})");
        _press(u"mark-all-read"_s);
        QTRY_VERIFY(!_shown(stack_, u"mark-all-read"_s));
        expected_ = u"alerts-list"_s; // the button is gone: the page's first control
    }

    void handIn() {
        stack_->setRoot(new QWidget);
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200, dataAnswer(kept::assignment()));
        stack_->push(new AssignmentPage(session_, u"north"_s, 5), AssignmentPage::title());
        QVERIFY(waitLoaded(stack_->findChild<AssignmentPage*>()));
        auto* answer = _shown<QPlainTextEdit>(stack_, u"answer"_s);
        QVERIFY(answer);
        answer->setFocus(Qt::TabFocusReason);
        // Some text is typed first, so that there is an answer to hand in.
        QTest::keyClicks(answer, u"Three quarters."_s);
        // The reply to the hand-in is empty, so what the page shows afterwards comes from loading
        // the assignment again. That answer is scripted before the button is pressed, with
        // `can_change` true so that "hand-in" stays on offer.
        server_->on("POST", "/api/v1/schools/north/assignments/5/submit", 200, dataAnswer(Json::object()));
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200,
                    dataAnswer(kept::assignment(
                        {{"submission",
                          Json::parse(R"({"submitted_at": "2025-03-04T11:59:00", "late": false, "revision": 1,
                              "marked": false, "score": null, "feedback": "", "body": "Three quarters.",
                              "can_change": true, "files": []})")}})));
        _press(u"hand-in"_s);
        // One request opened the page and the second follows the hand-in. Waiting for it keeps
        // waitLoaded from being satisfied by the first load.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north/assignments/5"_s).size(), 2);
        QVERIFY(waitLoaded(stack_->findChild<AssignmentPage*>()));
        expected_ = u"hand-in"_s;
    }

    void endOfATest() {
        stack_->setRoot(new QWidget);
        const QString base = u"/api/v1/schools/north-high/exams/5"_s;
        server_->on("GET", base, 200, dataAnswer(kept::exam()));
        server_->on("POST", base + u"/start"_s, 200,
                    dataAnswer(Json::parse(R"({"seconds_left": 600, "free_navigation": true, "questions": [
                        {"id": 1, "type": "single", "prompt": "Pick one", "marks": 1,
                         "options": [{"id": 7, "label": "Seven"}, {"id": 8, "label": "Eight"}]}]})")));
        server_->on("POST", base + u"/answer"_s, 200, dataAnswer({{"seconds_left", 600}}));
        server_->on("POST", base + u"/submit"_s, 200, dataAnswer(Json::object()));
        openExamPage(stack_->root(), session_, u"north-high"_s, 5);
        QTRY_VERIFY(stack_->findChild<ExamPage*>());
        QVERIFY(waitLoaded(stack_->findChild<ExamPage*>()));
        _press(u"start-exam"_s);
        _answerDialog(); // "Start the test?"
        // Depth 2 is the running test on top of the exam's page, which itself lies on the empty
        // root.
        QTRY_COMPARE(stack_->depth(), 2);
        QTRY_VERIFY(_shown(stack_, u"hand-in"_s));
        // Scripted before the hand-in, because the exam's page asks again as soon as the test
        // closes. One of two attempts is used, so "start-exam" is there to receive the focus.
        server_->on("GET", base, 200, dataAnswer(kept::exam({{"attempts_used", 1}})));
        _press(u"hand-in"_s);
        _answerDialog(); // "Hand in?"
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_COMPARE(server_->requestsTo(base).size(), 2); // the exam's page loads again
        QVERIFY(waitLoaded(stack_->findChild<ExamPage*>()));
        expected_ = u"start-exam"_s;
    }

    // A page with a button that raises a notice with an action, and a second
    // button before it; the keyboard goes onto the notice's action.
    QWidget* _pageWithANotice(QWidget* page) {
        auto* layout = new QVBoxLayout(page);
        // "First" comes before "Save" in the page. If the focus fell back to the page's first
        // control and not to where the keyboard came from, it would land here and noticeAction
        // would fail.
        auto* first = new QPushButton(u"First"_s, page);
        first->setObjectName(u"first"_s);
        auto* save = new QPushButton(u"Save"_s, page);
        save->setObjectName(u"save"_s);
        layout->addWidget(first);
        layout->addWidget(save);
        // With the page as context object the connection ends when the page is deleted, so the
        // captured pointer is not used after that. The notice's action does nothing of its own.
        connect(save, &QPushButton::clicked, page, [page] {
            toast(page, u"Saved."_s, {{u"Open"_s, u"toast-open"_s, [] {}}});
        });
        return page;
    }

    // Needs the page from _pageWithANotice to be on the stack already. Ends with the keyboard on
    // the notice's button, outside the page.
    void _onTheNotice() {
        _press(u"save"_s);
        QPushButton* open = nullptr;
        QTRY_VERIFY((open = window_->findChild<QPushButton*>(u"toast-open"_s)) != nullptr);
        open->setFocus(Qt::TabFocusReason); // Tab reaches it after the page
        QTRY_VERIFY(noticeHasFocus(window_));
    }

    void noticeAction() {
        stack_->setRoot(_pageWithANotice(new QWidget));
        _onTheNotice();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Pressing the action also closes the notice, which takes the focused button away; the
        // focus then has to find its way back by itself.
        QTRY_VERIFY(noticeTexts(window_).isEmpty());
        expected_ = u"save"_s; // where the keyboard came from
    }

private slots:
    void init() {
        setUp({.window = {1280, 820}});
        topBar_ = new QToolButton(window_);
        topBar_->setObjectName(u"refresh"_s);
        // A tool button takes the focus by Tab alone unless told otherwise; with StrongFocus it
        // takes it by a click as well.
        topBar_->setFocusPolicy(Qt::StrongFocus);
        topBar_->setGeometry(1200, 8, 40, 40);
        topBar_->show();
        // Puts the button right before the pages in the Tab chain, the order described at
        // `topBar_`.
        QWidget::setTabOrder(topBar_, stack_);
        // One test object serves all rows, so whatever an earlier row left in these members has to
        // be cleared.
        outside_.clear();
        expected_.clear();
        area_ = stack_;
        frame_ = nullptr;
        // Listening to the whole application catches moves between any two widgets, including
        // those that are over before a test could look.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // With a real frame the page area is fetched anew on each change, since the one
            // remembered may have been replaced.
            if (frame_)
                area_ = frame_->state()->pageArea();
            // Not counted as going astray: no focus at all, the window or the frame itself,
            // dialogs and notices. While `area_` is null nothing is noted, which covers the time
            // before a test has a page area.
            if (now && now != window_ && now != frame_ && area_ && !area_->isAncestorOf(now) &&
                !kept::inDialog(now) && !kept::inNotice(now))
                outside_.append(kept::describe(now));
        });
        window_->activateWindow();
        // While no window of the application is active, QApplication::focusWidget() is null and
        // every focus check would fail.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        outside_.clear(); // the window, shown, gives its first control the focus
    }
    void cleanup() {
        // The test object outlives the row, so without this each init would add one more listener.
        // It goes before tearDown because deleting the pages moves the focus about as well.
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        tearDown();
    }

    // Each row names a scenario above: it builds the page, presses its action
    // with the keyboard and says which control should have the focus after.
    void focusStaysAfterTheAction_data() {
        // The value has to be a key of the map in focusStaysAfterTheAction; a name unknown there
        // fails the row. The row's title is just a label.
        QTest::addColumn<QString>("scenario");
        QTest::newRow("calendar: previous month, twice") << u"calendarMonth"_s;
        QTest::newRow("console: a decision") << u"consoleDecision"_s;
        QTest::newRow("console: a status change") << u"consoleStatus"_s;
        QTest::newRow("back from a page opened on top") << u"backFromAPageOnTop"_s;
        QTest::newRow("overview: a period") << u"overviewPeriod"_s;
        QTest::newRow("Try again, failing again") << u"tryAgainFailingAgain"_s;
        QTest::newRow("Try again, working") << u"tryAgainWorking"_s;
        QTest::newRow("Show older alerts") << u"olderAlerts"_s;
        QTest::newRow("Mark all as read") << u"markAllRead"_s;
        QTest::newRow("a hand-in") << u"handIn"_s;
        QTest::newRow("the end of a test") << u"endOfATest"_s;
        QTest::newRow("a notice's action") << u"noticeAction"_s;
    }

    void focusStaysAfterTheAction() {
        QFETCH(QString, scenario);
        // The scenarios are no slots, so they cannot be called by name through the meta-object;
        // this map turns the name into the method.
        const QHash<QString, void (TestFocusKept::*)()> scenarios{
            {u"calendarMonth"_s, &TestFocusKept::calendarMonth},
            {u"consoleDecision"_s, &TestFocusKept::consoleDecision},
            {u"consoleStatus"_s, &TestFocusKept::consoleStatus},
            {u"backFromAPageOnTop"_s, &TestFocusKept::backFromAPageOnTop},
            {u"overviewPeriod"_s, &TestFocusKept::overviewPeriod},
            {u"tryAgainFailingAgain"_s, &TestFocusKept::tryAgainFailingAgain},
            {u"tryAgainWorking"_s, &TestFocusKept::tryAgainWorking},
            {u"olderAlerts"_s, &TestFocusKept::olderAlerts},
            {u"markAllRead"_s, &TestFocusKept::markAllRead},
            {u"handIn"_s, &TestFocusKept::handIn},
            {u"endOfATest"_s, &TestFocusKept::endOfATest},
            {u"noticeAction"_s, &TestFocusKept::noticeAction},
        };
        // value() gives a null method pointer for an unknown name, and calling that is undefined,
        // so the name is checked first.
        QVERIFY(scenarios.contains(scenario));
        (this->*scenarios.value(scenario))();
        // A failed check inside a scenario returns from the scenario alone. Without this stop the
        // checks below would add misleading failures, such as an `expected_` that was never set.
        if (QTest::currentTestFailed())
            return;
        // Waits, because the focus may come back some time after the scenario's last step. No
        // focus reads as "nothing", so the message stays clear.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s,
                     expected_);
        // A matching name is not enough: a control of that name could sit outside the pages.
        QVERIFY(stack_->isAncestorOf(QApplication::focusWidget()));
        QVERIFY2(outside_.isEmpty(), qPrintable(u"the focus went to "_s + outside_.join(u", "_s)));
        // Still a page of the stack: Escape takes it back.
        if (stack_->depth() > 0) {
            // Scenarios that put their page at the root, such as calendarMonth, end at depth 0 and
            // have nothing to go back to. The end of a test finishes at depth 1, so Escape must
            // bring it to 0.
            const int depth = stack_->depth();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(stack_->depth(), depth - 1);
        }
    }

    // Escape, Alt+Left and the platform's Back key, from the page, the top bar or
    // nowhere in particular; not while a dialog is open.
    void backKeysFromAnywhere_data() {
        QTest::addColumn<QString>("from");
        // Key and modifiers travel through the table as plain ints and are turned back into Qt's
        // types at the click.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape in the page") << u"page"_s << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Escape on the top bar") << u"top bar"_s << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left on the top bar") << u"top bar"_s << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Alt+Left on the window") << u"window"_s << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void backKeysFromAnywhere() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        stack_->setRoot(new QWidget);
        auto* page = new QWidget;
        auto* button = new QToolButton(page);
        button->setObjectName(u"on-the-page"_s);
        stack_->push(page, u"On top"_s);
        QWidget* target = from == u"page"_s      ? static_cast<QWidget*>(button)
                          : from == u"top bar"_s ? static_cast<QWidget*>(topBar_)
                                                 : window_;
        target->setFocus(Qt::TabFocusReason);
        // On the "window" row both sides are the same call, so it does not matter which widget
        // holds the focus there; the key is sent to the window directly.
        QTRY_COMPARE(QApplication::focusWidget(), target == window_ ? QApplication::focusWidget() : target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(stack_->depth(), 0);
    }

    void backKeysWaitForTheDialog() {
        stack_->setRoot(new QWidget);
        stack_->push(new QWidget, u"On top"_s);
        topBar_->setFocus(Qt::TabFocusReason);
        ConfirmText text{.title = u"Sure?"_s, .body = u"Really."_s, .action = u"Yes"_s};
        auto asked = confirm(topBar_, std::move(text));
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        // The dialog has the focus, so the first Escape goes to it and must not also reach the
        // page below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!Dialog::current(window_));
        // A short pause gives an Escape passed on by mistake the time to take effect; comparing
        // the depth at once could be too early to see it.
        QTest::qWait(50);
        QCOMPARE(stack_->depth(), 1); // Escape closed the dialog only
        // The second Escape shows that the back key works again once the dialog has gone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(stack_->depth(), 0);
    }

    // Signing in with the keyboard: the signed-in frame's page takes the focus,
    // not its top bar, once it has loaded.
    void signingInLeavesTheFocusInThePage() {
        // The app brings its own frame and pages, so the fixture's stack and button make way for
        // it. `area_` pointed to the stack and becomes null with it, so the sign-in form taking
        // the focus is not counted.
        delete stack_;
        stack_ = nullptr;
        delete topBar_;
        topBar_ = nullptr;
        server_->on(
            "POST", "/api/v1/auth/login", 200,
            R"({"data": {"token": "t1", "user": {"id": 7, "name": "Ada Obi", "roles": ["learner"]}}})");
        server_->on("GET", "/api/v1/home", 200, R"({"data": {}})");
        server_->on("GET", "/api/v1/notifications", 200, kept::full(kept::alerts(1, 2), Json::object()));
        auto* gate = new OrlaviApp(session_, window_);
        gate->resize(window_->size());
        gate->show();
        session_->restore();
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedOut);
        QLineEdit* email = nullptr;
        // The test gives the field no focus of its own: the form has to put the keyboard there
        // when it appears. The cast is part of the wait, so any other focused widget counts as not
        // ready.
        QTRY_VERIFY((email = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr);
        QTest::keyClicks(email, u"ada@orlavi.test"_s);
        // Tab must lead from the email straight to the password, and Enter there sends the form;
        // no control is looked up by name.
        QTest::keyClick(email, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"learner-2025"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(gate->view(), OrlaviApp::View::signedIn);
        auto* shell = gate->findChild<Shell*>();
        QVERIFY(shell);
        // Taken after signing in, because the shell with its page area is not there before.
        area_ = shell->state()->pageArea();
        QTRY_VERIFY(area_ && area_->isAncestorOf(QApplication::focusWidget()));
        // And on to another page by its key: the new page has the focus too.
        frame_ = shell;
        // Recording starts afresh: with `frame_` set, the listener follows the page area when
        // Ctrl+2 changes the page.
        outside_.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(shell->state()->page(), u"notifications"_s);
        // Both scripted alerts are unread, so "mark-all-read" is on the page and is its first
        // control.
        QTRY_COMPARE(kept::describe(QApplication::focusWidget()), u"QPushButton#mark-all-read"_s);
        QVERIFY(shell->state()->pageArea()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY2(outside_.isEmpty(), qPrintable(u"the focus went to "_s + outside_.join(u", "_s)));
    }

    // In the real frame: an assignment opened from the list with the keyboard and
    // left with Escape gives the focus back to its row once the list has loaded
    // again, never to the top bar ("Copy link", the first control of the window);
    // and the keys go on working: the same row opens and closes again, the last
    // time with the keyboard on the page's notice (its "Open" action), which
    // goes with the page.
    void backToAListInTheShell() {
        delete stack_;
        stack_ = nullptr;
        delete topBar_;
        topBar_ = nullptr;
        // The user belongs to a school whose slug, north-high, appears in the paths scripted
        // below.
        signIn(Json::parse(R"({"id": 7, "name": "Ada Obi", "roles": ["learner"],
            "institutions": [{"type": "school", "status": "approved", "slug": "north-high", "name": "North High",
                              "permissions": ["inst.learning"]}]})"));
        server_->on("GET", "/api/v1/home", 200, R"({"data": {}})");
        Json rows = Json::array();
        // Ids 4 to 6, so the second row is assignment 5, the one with an answer of its own.
        for (int id = 4; id <= 6; ++id)
            rows.push_back({{"id", id},
                            {"title", "Worksheet " + std::to_string(id)},
                            {"due_at", "2025-03-05T15:05:00"},
                            {"state", "due"},
                            {"state_label", "Due"}});
        server_->on("GET", "/api/v1/schools/north-high/assignments", 200, dataAnswer(rows));
        server_->on("GET", "/api/v1/schools/north-high/assignments/5", 200, dataAnswer(kept::assignment()));
        auto* shell = new Shell(session_, window_);
        shell->resize(window_->size());
        shell->show();
        shell->state()->select(u"assignments"_s);
        area_ = shell->state()->pageArea();
        frame_ = shell;
        // The rows are painted by one list: "the second row" is that list with
        // its second row current.
        auto list = [shell]() -> RowList* {
            // Looked up anew on each call, since a pointer kept from before might not survive the
            // list being loaded again. Null until the list is visible and has its three rows, so a
            // half-loaded page does not count.
            auto* rows = shell->state()->pageArea()->findChild<RowList*>(u"assignments-to-do-list"_s);
            return rows && rows->isVisible() && rows->model()->rowCount() == 3 ? rows : nullptr;
        };
        // Null unless the second row is current, so comparing the focus with it checks the list
        // and its row at once.
        auto second = [&list]() -> QWidget* {
            RowList* rows = list();
            return rows && rows->currentIndex().row() == 1 ? rows : nullptr;
        };
        QTRY_VERIFY(list());
        list()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list());
        list()->setCurrentIndex(list()->model()->index(1, 0));
        QTRY_COMPARE(QApplication::focusWidget(), second());
        // Getting to the starting position may move the focus about; what counts begins with the
        // first Return.
        outside_.clear();
        for (int time = 1; time <= 3; ++time) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(shell->state()->pageArea()->depth(), 1);
            auto* page = shell->findChild<AssignmentPage*>();
            // The first round could pass by luck; the later ones start from the focus the round
            // before has left behind.
            QVERIFY(waitLoaded(page));
            QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
            // In the last round the keyboard is on the notice and not in the page when Escape is
            // pressed, and the page must close all the same.
            if (time == 3) {
                toast(page, u"Saved to Downloads."_s, {{u"Open"_s, u"toast-open"_s, [] {}}});
                QPushButton* open = nullptr;
                QTRY_VERIFY((open = window_->findChild<QPushButton*>(u"toast-open"_s)) != nullptr);
                open->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(noticeHasFocus(window_));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(shell->state()->pageArea()->depth(), 0);
            // The first load plus one more for each return: 2, 3 and 4 requests. Waiting for it
            // means that the row is checked on the new list and not on the old one.
            QTRY_COMPARE(server_->requestsTo(u"/api/v1/schools/north-high/assignments"_s).size(), 1 + time);
            QTRY_VERIFY(second() && QApplication::focusWidget() == second());
        }
        QVERIFY2(outside_.isEmpty(), qPrintable(u"the focus went to "_s + outside_.join(u", "_s)));
    }

    // In the real frame: "Previous month" twice by the keyboard never reaches the
    // top bar's Refresh, so the month is not reset and nothing refreshes.
    void calendarInTheShellTwice() {
        delete stack_;
        stack_ = nullptr;
        delete topBar_;
        topBar_ = nullptr;
        signIn(Json::parse(R"({"id": 7, "name": "Ada Obi", "roles": ["learner"],
            "institutions": [{"type": "school", "status": "approved", "slug": "north-high", "name": "North High",
                              "permissions": ["inst.learning"]}]})"));
        server_->on("GET", "/api/v1/home", 200, R"({"data": {}})");
        server_->on("GET", "/api/v1/schools/north-high/calendar", 200, R"({"data": []})");
        auto* shell = new Shell(session_, window_);
        shell->resize(window_->size());
        shell->show();
        shell->state()->select(u"calendar"_s);
        QTRY_VERIFY(shell->findChild<CalendarPage*>());
        auto* previous = shell->findChild<QToolButton*>(u"calendar-previous"_s);
        // Searched for within the wait, so a button that the page builds late is still found.
        QTRY_VERIFY((previous = shell->findChild<QToolButton*>(u"calendar-previous"_s)) != nullptr);
        QTRY_VERIFY(previous->isVisible());
        area_ = shell->state()->pageArea();
        previous->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), previous);
        outside_.clear();
        for (const QString& month : {u"February 2025"_s, u"January 2025"_s}) {
            // Sent to whatever holds the focus: had it moved to Refresh, this Space would press
            // that button, and the count below would no longer be 0.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_VERIFY(showsText(shell->state()->pageArea(), month));
            QTRY_COMPARE(kept::describe(QApplication::focusWidget()), u"QToolButton#calendar-previous"_s);
        }
        QCOMPARE(shell->state()->refreshCount(), 0);
        QVERIFY2(outside_.isEmpty(), qPrintable(u"the focus went to "_s + outside_.join(u", "_s)));
    }
};

// The .moc comes after the class for the same reason as with any Q_OBJECT class declared in a
// .cpp: its slots are found through the generated meta-object.
ORLAVI_TEST_MAIN(TestFocusKept)
#include "test_focus_kept.moc"
