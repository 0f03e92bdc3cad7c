// The console's paged lists (activity log, accounts, review queue): what their
// rows read, the requests their filters, searches and pager send, and which
// answer is shown when several loads overlap.

#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "console/admin_review.h"

#include "dash/dash_body.h"
#include "session/session.h"
#include "support/accessible_events.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/error_panel.h"
#include "ui/page_stack.h"
#include "ui/spinner.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Wraps rows in the envelope the pages read. Without the second argument meta is an empty object,
// so page, pages and total are all absent.
QByteArray _rowsPage(const Json& rows, const Json& meta = Json::object()) {
    return QByteArray::fromStdString(Json{{"data", rows}, {"meta", meta}}.dump());
}

// Each row as the texts it paints, in order.
QList<QStringList> _rows(RowList* list) {
    // Asks the delegate what it paints instead of reading model roles, so labels, separators and
    // dates are checked as the user sees them. The list's delegate has to implement
    // PaintsItemText.
    QList<QStringList> rows;
    auto* delegate = dynamic_cast<PaintsItemText*>(list->itemDelegate());
    for (int n = 0; n < list->model()->rowCount(); ++n)
        rows.append(delegate->paintedTexts(list->model()->index(n, 0)));
    return rows;
}

using Query = QList<QPair<QString, QString>>;

} // namespace

// PageFixture supplies server_, session_ and stack_. Qt Test calls init() and cleanup() around
// each data row as well as each plain test, so scripted answers and request counts start afresh
// every time.
class TestAdminLists : public QObject, PageFixture {
    Q_OBJECT

private:
    // Waits for the first load to end either way, with a result or with an error, so tests of
    // failures can use it too. It returns null after five seconds, hence the QVERIFY(page) that
    // follows in the callers.
    template <typename Page> Page* _show(Page* page) {
        stack_->setRoot(page);
        return QTest::qWaitFor([page] { return page->result() || page->error(); }, 5000) ? page : nullptr;
    }

private slots:
    void init() { setUp({.window = {1280, 820}}); }
    void cleanup() { tearDown(); }

    // --- shared pieces ---

    void typeLabels_data() {
        // Known words map to fixed labels. A word without a label is shown as it is with
        // underscores turned into spaces, so a new account type from the service still reads
        // sensibly, and an empty word stays empty.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::newRow("school") << u"school"_s << u"School"_s;
        QTest::newRow("cbt organisation") << u"cbt_organisation"_s << u"CBT organisation"_s;
        QTest::newRow("learner") << u"learner"_s << u"Learner"_s;
        QTest::newRow("guardian") << u"guardian"_s << u"Parent or guardian"_s;
        QTest::newRow("professional") << u"professional"_s << u"Independent educator"_s;
        QTest::newRow("institution staff") << u"institution_staff"_s << u"School or organisation staff"_s;
        QTest::newRow("platform staff") << u"platform_staff"_s << u"ORLAVI staff"_s;
        QTest::newRow("managed child") << u"managed_child"_s << u"Child (parent-managed)"_s;
        QTest::newRow("unknown words joined by _") << u"night_school_tutor"_s << u"night school tutor"_s;
        QTest::newRow("case counts") << u"School"_s << u"School"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void typeLabels() {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QCOMPARE(typeLabel(word), label);
    }

    void activityEntries_data() {
        // A missing or null actor reads "System", but an empty string is kept, which leaves the
        // subtitle starting with its separator: " · user #9". The target id may be text or a
        // number, and it is dropped when the target type is empty, as with "3" in the last row.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no actor: System")
            << QByteArray(R"({"label": "Backup", "target_type": "", "target_id": ""})") << u"System"_s;
        QTest::newRow("null actor: System") << QByteArray(R"({"label": "x", "actor": null})") << u"System"_s;
        QTest::newRow("empty actor stays empty")
            << QByteArray(R"({"label": "x", "actor": "", "target_type": "user", "target_id": "9"})")
            << u" · user #9"_s;
        QTest::newRow("target of two words")
            << QByteArray(R"({"label": "x", "actor": "Tunde", "target_type": "live_class", "target_id": 42})")
            << u"Tunde · live class #42"_s;
        QTest::newRow("no target type: the actor alone")
            << QByteArray(R"({"label": "x", "actor": "Zainab", "target_type": "", "target_id": "3"})")
            << u"Zainab"_s;
    }
    void activityEntries() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, subtitle);
        // Covers the whole path from JSON text through Record and AuditEntry to the subtitle,
        // without a page or a request.
        QCOMPARE(activitySubtitle(AuditEntry::read(Record(Json::parse(entry.toStdString())))), subtitle);
    }

    void pager_data() {
        // In the data, 0 pages stands for an answer that leaves the key out. Both that and a
        // single page must hide the pager.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("one page: no pager") << 1 << 1 << false << false << false;
        QTest::newRow("pages absent: no pager") << 1 << 0 << false << false << false;
        QTest::newRow("first of three") << 1 << 3 << true << false << true;
        QTest::newRow("middle") << 2 << 3 << true << true << true;
        QTest::newRow("last of three") << 3 << 3 << true << true << false;
    }
    void pager() {
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(bool, shown);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        Json meta = {{"page", page}, {"total", 61}};
        if (pages)
            meta["pages"] = pages;
        server_->on("GET", "/api/v1/admin/audit", 200,
                    _rowsPage(Json::array({{{"label", "Signed in"}}}), meta));
        auto* logPage = _show(new ActivityPage(session_));
        QVERIFY(logPage);
        auto* pager = logPage->findChild<Pager*>();
        // The pager may be missing or merely hidden when there is one page. Both count as not
        // shown, so the test does not tie the page to either way.
        QTRY_COMPARE(pager != nullptr && pager->isVisibleTo(logPage), shown);
        if (!shown)
            return;
        QCOMPARE(pager->summary()->text(), u"61 in all · page %1 of %2"_s.arg(page).arg(pages));
        QCOMPARE(pager->previous()->isEnabled(), previous);
        QCOMPARE(pager->next()->isEnabled(), next);
        QCOMPARE(pager->previous()->toolTip(), u"Previous page"_s);
        if (next) {
            // The server repeats the same answer, so only the request is checked here: from page 1
            // of 3 the click must ask for page 2.
            pager->next()->click();
            QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 2);
            QCOMPARE(server_->last().queryValue(u"page"), QString::number(page + 1));
        }
    }

    // --- activity log ---

    void activitySearchWaitsForTheLastKey() {
        server_->on("GET", "/api/v1/admin/audit", 200, _rowsPage(Json::array()));
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        // Query is an ordered list of pairs, so these comparisons check the order of the
        // parameters and that no others were sent. An empty search sends no q at all.
        QCOMPARE(server_->last().query, (Query{{u"page"_s, u"1"_s}}));
        QElapsedTimer typed;
        // The clock starts before the first key, so the measured time covers the typing as well as
        // the pause after it. Three keys must give one request, carrying the whole word.
        typed.start();
        QTest::keyClicks(page->search(), u"sus"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 2, 5000);
        QVERIFY2(typed.elapsed() >= 400, "the search waited less than 400 ms");
        QCOMPARE(server_->last().query, (Query{{u"page"_s, u"1"_s}, {u"q"_s, u"sus"_s}}));
        // Longer than the 400 ms checked above, so a search left over from one of the earlier keys
        // would have been sent by now.
        QTest::qWait(600); // no second search follows
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 2);

        // Spaces alone are trimmed to nothing. The list is asked for again, since "sus" no longer
        // applies, but without q.
        page->search()->setText(u"   "_s);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 3, 5000);
        QCOMPARE(server_->last().query, (Query{{u"page"_s, u"1"_s}}));
    }

    void activityNewestAnswerWins() {
        // This standing answer serves the opening load. The one-time answers below are added after
        // it, or the page would use up the slow one before anything is typed.
        server_->on("GET", "/api/v1/admin/audit", 200, _rowsPage(Json::array({{{"label", "First"}}})));
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        // A slow answer for "a", then a quick one for "ab": the list stays on "ab".
        server_->once("GET", "/api/v1/admin/audit",
                      ScriptedServer::Answer::of(200, _rowsPage(Json::array({{{"label", "Old search"}}})))
                          .after(900ms));
        server_->once("GET", "/api/v1/admin/audit", 200, _rowsPage(Json::array({{{"label", "New search"}}})));
        page->search()->setText(u"a"_s);
        // Waits for the request for "a" to reach the server before typing on. Otherwise the pause
        // between keys would merge both texts into one search, and no loads would overlap.
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 2, 5000);
        page->search()->setText(u"ab"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(_rows(page->list()).value(0).value(0), u"New search"_s, 5000);
        // The slow answer takes 900 ms, so after this wait it has come in and had its chance to
        // overwrite the newer rows.
        QTest::qWait(1200); // the slow answer has arrived by now
        QCOMPARE(_rows(page->list()).value(0).value(0), u"New search"_s);
    }

    void activityFailureKeepsTheList() {
        server_->on(
            "GET", "/api/v1/admin/audit", 200,
            _rowsPage(Json::array(
                {{{"label", "Signed in"}, {"actor", "Ada"}, {"created_at", "2025-03-04T10:05:00"}}})));
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        // Also fixes the row's layout: label, subtitle, then the time written out, so
        // 2025-03-04T10:05:00 is painted as "Tue 4 Mar, 10:05 am". With no target type the
        // subtitle is the actor alone.
        QCOMPARE(_rows(page->list()),
                 (QList<QStringList>{{u"Signed in"_s, u"Ada"_s, u"Tue 4 Mar, 10:05 am"_s}}));
        // Replaces the standing answer, so the reload fails while the rows of the first load are
        // still there. The message and the old rows must then be visible together.
        server_->on("GET", "/api/v1/admin/audit", 503, errorAnswer("server", "Down for a moment."));
        page->load();
        QTRY_VERIFY(page->error().has_value());
        QVERIFY2(showsText(page, u"Down for a moment."_s), qPrintable(visibleText(page)));
        QVERIFY(showsText(page, u"Signed in"_s));
    }

    // A refusal is shown with a lock, not as a service out of reach.
    void aRefusalShowsALock_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("icon");
        QTest::newRow("a role that does not allow it") << 403 << u"lock"_s;
        QTest::newRow("the service failed") << 503 << u"error_outline"_s;
    }
    void aRefusalShowsALock() {
        QFETCH(int, status);
        QFETCH(QString, icon);
        // Both data rows send the same body, code "forbidden" included, so the HTTP status alone
        // decides between the lock and the general error icon.
        server_->on("GET", "/api/v1/admin/users", status,
                    errorAnswer("forbidden", "Your role does not allow this."));
        auto* page = _show(new AccountsPage(session_));
        QVERIFY(page);
        QTRY_VERIFY(page->error().has_value());
        auto* panel = page->findChild<ErrorPanel*>();
        QVERIFY(panel);
        QCOMPARE(panel->icon(), icon);
    }

    void activityFirstFailureShowsOnlyThePanel() {
        server_->on("GET", "/api/v1/admin/audit", 503, errorAnswer("server", "Down for a moment."));
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        // The first three visible texts are left out of the comparison. After them there may be
        // nothing but the message and its button, so an empty-list note beside the failure would
        // break this.
        QCOMPARE(visibleTexts(page).mid(3), (QStringList{u"Down for a moment."_s, u"Try again"_s}));
        QVERIFY(!page->list()->isVisibleTo(page));
    }

    // --- accounts ---

    void accountRows_data() {
        // The painted order is initial, name, "email · kind", last sign-in, status. The initial is
        // in capitals even for "tolu" and becomes "?" without a name, in which case the name
        // itself is not painted and the row has four texts instead of five.
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("child profile, never signed in")
            << QByteArray(R"({"id": 3, "name": "tolu", "email": "", "account_type": "managed_child",
                 "last_login_at": null, "status": "active"})")
            << QStringList{u"T"_s, u"tolu"_s, u"No email (child profile) · Child (parent-managed)"_s,
                           u"Never signed in"_s, u"Active"_s};
        // "2 hours ago" is counted from 10:00 on 4 March 2025, so this row depends on the test
        // clock standing about two hours later. Changing that clock changes the expected text.
        QTest::newRow("signed in, suspended")
            << QByteArray(R"({"id": 4, "name": "Segun", "email": "segun@x.test", "account_type": "learner",
                 "last_login_at": "2025-03-04T10:00:00", "status": "suspended"})")
            << QStringList{u"S"_s, u"Segun"_s, u"segun@x.test · Learner"_s, u"Signed in 2 hours ago"_s,
                           u"Suspended"_s};
        // An empty part takes its separator with it; an empty time is no sign-in.
        QTest::newRow("empty sign-in time, no kind, no name")
            << QByteArray(
                   R"({"id": 5, "name": "", "email": "a@x.test", "last_login_at": "", "status": "active"})")
            << QStringList{u"?"_s, u"a@x.test"_s, u"Never signed in"_s, u"Active"_s};
    }
    void accountRows() {
        QFETCH(QByteArray, account);
        QFETCH(QStringList, texts);
        // The account is spliced in as raw JSON, so a null, an empty string and a missing key each
        // reach the page as different input.
        server_->on("GET", "/api/v1/admin/users", 200, "{\"data\": [" + account + "], \"meta\": {}}");
        auto* page = _show(new AccountsPage(session_));
        QVERIFY(page);
        QCOMPARE(_rows(page->list()), QList<QStringList>{texts});
    }

    void accountFilters() {
        // The answer says page 4 although page 1 was asked for. The pager must follow the answer,
        // which is why its next button asks for page 5 further down.
        server_->on("GET", "/api/v1/admin/users", 200,
                    _rowsPage(Json::array(), {{"page", 4}, {"pages", 9}, {"total", 210}}));
        auto* page = _show(new AccountsPage(session_));
        QVERIFY(page);
        QCOMPARE(server_->last().query, (Query{{u"page"_s, u"1"_s}}));
        QVERIFY(showsText(page, u"No accounts match."_s));

        // The order matters beyond looks: the steps below choose by index, and index 2 has to be
        // "Parent or guardian", sent as type=guardian.
        QStringList kinds;
        for (int n = 0; n < page->kindFilter()->count(); ++n)
            kinds << page->kindFilter()->itemText(n);
        QCOMPARE(kinds, (QStringList{u"All kinds"_s, u"Learner"_s, u"Parent or guardian"_s,
                                     u"Independent educator"_s, u"School or organisation staff"_s,
                                     u"Child (parent-managed)"_s, u"ORLAVI staff"_s}));

        page->findChild<Pager*>()->next()->click(); // to page 5
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 2);
        QCOMPARE(server_->last().queryValue(u"page"), u"5"_s);

        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the test emits it itself. The new filter has to go back to page 1, since
        // page 5 of the old list means nothing in the new one.
        page->statusFilter()->setCurrentIndex(2);
        emit page->statusFilter()->activated(2);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 3);
        QCOMPARE(server_->last().query, (Query{{u"status"_s, u"suspended"_s}, {u"page"_s, u"1"_s}}));

        page->kindFilter()->setCurrentIndex(2);
        emit page->kindFilter()->activated(2);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 4);
        QCOMPARE(server_->last().query,
                 (Query{{u"type"_s, u"guardian"_s}, {u"status"_s, u"suspended"_s}, {u"page"_s, u"1"_s}}));

        // The first entry takes the parameter out of the request instead of sending an empty
        // value, and the other filter is kept.
        page->statusFilter()->setCurrentIndex(0);
        emit page->statusFilter()->activated(0);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 5);
        QCOMPARE(server_->last().query, (Query{{u"type"_s, u"guardian"_s}, {u"page"_s, u"1"_s}}));

        // The spaces around the word are trimmed before it is sent, and the search joins the kind
        // filter already set instead of replacing it.
        QTest::keyClicks(page->search(), u" ada "_s);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 6, 5000);
        QCOMPARE(server_->last().query,
                 (Query{{u"q"_s, u"ada"_s}, {u"type"_s, u"guardian"_s}, {u"page"_s, u"1"_s}}));
    }

    void accountRowOpensItsPageAndReloads() {
        // The row's id, 12, becomes the last part of the detail address, so both addresses need an
        // answer here.
        server_->on("GET", "/api/v1/admin/users", 200,
                    _rowsPage(Json::array({{{"id", 12}, {"name", "Ada"}, {"status", "active"}}})));
        server_->on("GET", "/api/v1/admin/users/12", 200,
                    QByteArray(R"({"data": {"name": "Ada", "email": "ada@x.test", "status": "active"}})"));
        auto* page = _show(new AccountsPage(session_));
        QVERIFY(page);
        emit page->list()->rowActivated(0);
        QTRY_COMPARE(stack_->depth(), 1);
        QTRY_VERIFY(stack_->findChild<AccountDetailPage*>());
        stack_->back();
        // Coming back loads the list a second time, so that a change made on the account's own
        // page shows in its row.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users"_s).size(), 2);
    }

    // --- review queue ---

    void reviewChipsCount() {
        // A status missing from counts reads 0, and one whose value is not a number is passed
        // over. "All" is the sum of the counts, 3 + 10 = 13, and not the total, which is 0 here
        // because it belongs to the list being shown.
        server_->on("GET", "/api/v1/admin/institutions", 200,
                    _rowsPage(Json::array(), {{"page", 1},
                                              {"pages", 1},
                                              {"total", 0},
                                              {"counts", {{"pending", 3}, {"approved", 10}, {"odd", "x"}}}}));
        auto* page = _show(new ReviewListPage(session_, u"institutions"_s));
        QVERIFY(page);
        QStringList chips;
        for (QPushButton* chip : page->statusChips())
            chips << chip->text();
        QCOMPARE(chips, (QStringList{u"Waiting  3"_s, u"More info asked  0"_s, u"Approved  10"_s,
                                     u"Rejected  0"_s, u"Suspended  0"_s, u"All  13"_s}));
        QVERIFY(page->statusChips().first()->isChecked());
        QVERIFY(showsText(page, u"Nothing here."_s));
        QVERIFY(!page->findChild<Pager*>());
        // The queue opens on the waiting entries, so a status is sent from the very first request.
        QCOMPARE(server_->last().query, (Query{{u"status"_s, u"pending"_s}, {u"page"_s, u"1"_s}}));

        page->statusChips().last()->click();
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions"_s).size(), 2);
        // "All" is sent as the word status=all, unlike the accounts list, which leaves the
        // parameter out. Here leaving it out would not be the same request.
        QCOMPARE(server_->last().query, (Query{{u"status"_s, u"all"_s}, {u"page"_s, u"1"_s}}));
        QVERIFY(page->statusChips().last()->isChecked());
        QVERIFY(!page->statusChips().first()->isChecked());
    }

    void reviewTypeFilterStartsOnPageOne() {
        server_->on("GET", "/api/v1/admin/institutions", 200,
                    _rowsPage(Json::array(), {{"page", 3}, {"pages", 5}, {"total", 101}}));
        auto* page = _show(new ReviewListPage(session_, u"institutions"_s));
        QVERIFY(page);
        // From page 3 of 5 this asks for page 4, which makes the later return to page 1 the
        // filter's doing and not a leftover.
        page->findChild<Pager*>()->next()->click();
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions"_s).size(), 2);
        page->typeFilter()->setCurrentIndex(1);
        emit page->typeFilter()->activated(1);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions"_s).size(), 3);
        // The type joins the chosen status between it and the page number. Changing the type must
        // not reset the chip.
        QCOMPARE(server_->last().query,
                 (Query{{u"status"_s, u"pending"_s}, {u"type"_s, u"school"_s}, {u"page"_s, u"1"_s}}));
    }

    void reviewEducatorsHaveNoTypeFilter() {
        server_->on("GET", "/api/v1/admin/professionals", 200,
                    _rowsPage(Json::array({{{"id", 1},
                                            {"name", "grace"},
                                            {"status", "pending"},
                                            {"email", "g@x.test"},
                                            {"expertise", "Maths"},
                                            {"created_at", "2025-03-01T09:00:00"}}})));
        // A kind the page does not know, "anything", is read as professionals, so the request
        // still goes to an address that exists.
        auto* page = _show(new ReviewListPage(session_, u"anything"_s));
        QVERIFY(page);
        QCOMPARE(page->kind(), u"professionals"_s);
        // typeFilter() is null for educators, so code that handles both kinds has to test it
        // before use.
        QVERIFY(!page->typeFilter());
        QVERIFY(showsText(page, u"Independent educators"_s));
        QCOMPARE(_rows(page->list()), (QList<QStringList>{{u"G"_s, u"grace"_s, u"g@x.test · Maths"_s,
                                                           u"Sat 1 Mar"_s, u"Pending"_s}}));
        // The text is typed and cleared within the pause, so the two changes end in one request
        // without q. A second one, or one for "x", would show in the count below.
        QTest::keyClicks(page->search(), u"x"_s);
        page->search()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/professionals"_s).size(), 2, 5000);
        QCOMPARE(server_->last().query, (Query{{u"status"_s, u"pending"_s}, {u"page"_s, u"1"_s}}));
        QTest::qWait(600);
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/professionals"_s).size(), 2);
    }

    void reviewSchoolRows_data() {
        // Student and teacher counts are shown for approved schools and left out for pending ones,
        // even when the answer has them. An empty state goes together with its separator, but the
        // "by" part stays without a representative, so a row with just a name reads "by ".
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("approved shows counts")
            << QByteArray(R"({"name": "Unity", "type": "school", "state": "Lagos", "representative": "Musa",
                 "status": "approved", "students": 120, "teachers": 8})")
            << u"School · Lagos · by Musa · 120 students · 8 teachers"_s;
        QTest::newRow("pending shows none")
            << QByteArray(
                   R"({"name": "Unity", "type": "cbt_organisation", "state": "", "representative": "Musa",
                 "status": "pending", "students": 120, "teachers": 8})")
            << u"CBT organisation · by Musa"_s;
        QTest::newRow("missing keys: by is always there") << QByteArray(R"({"name": "Unity"})") << u"by "_s;
    }
    void reviewSchoolRows() {
        QFETCH(QByteArray, row);
        QFETCH(QString, subtitle);
        server_->on("GET", "/api/v1/admin/institutions", 200, "{\"data\": [" + row + "]}");
        auto* page = _show(new ReviewListPage(session_, u"institutions"_s));
        QVERIFY(page);
        // Index 2 is the subtitle; the initial and the name are painted before it.
        QCOMPARE(_rows(page->list()).value(0).value(2), subtitle);
    }

    // The painted rows give their e-mail address and name to copy from a right
    // click; a left click still opens the row.
    void rowsOfferTheirAddressToCopy_data() {
        // The e-mail address comes first when there is one. With an empty address the entry is
        // left out instead of being offered greyed, so the name becomes the first choice and is
        // what gets copied.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("copied");
        QTest::newRow("an account") << u"users"_s
                                    << QByteArray(R"({"id": 12, "name": "Kemi", "email": "kemi@x.test"})")
                                    << QStringList{u"Copy email address"_s, u"Copy name"_s}
                                    << u"kemi@x.test"_s;
        QTest::newRow("a child profile: the name alone")
            << u"users"_s << QByteArray(R"({"id": 12, "name": "Tobi", "email": ""})")
            << QStringList{u"Copy name"_s} << u"Tobi"_s;
        QTest::newRow("an educator") << u"professionals"_s
                                     << QByteArray(R"({"id": 12, "name": "Ada", "email": "ada@x.test"})")
                                     << QStringList{u"Copy email address"_s, u"Copy name"_s}
                                     << u"ada@x.test"_s;
    }
    void rowsOfferTheirAddressToCopy() {
        QFETCH(QString, list);
        QFETCH(QByteArray, row);
        QFETCH(QStringList, choices);
        QFETCH(QString, copied);
        server_->on("GET", u"/api/v1/admin/"_s + list, 200, "{\"data\": [" + row + "]}");
        AdminListPage* page = nullptr;
        if (list == u"users"_s)
            page = new AccountsPage(session_);
        else
            page = new ReviewListPage(session_, list);
        stack_->setRoot(page);
        // visualRect() below needs a row to measure, so the test waits for the model to be filled
        // before it takes the position.
        QTRY_COMPARE(page->list()->model()->rowCount(), 1);
        RowList* rows = page->list();
        const QPoint at = rows->visualRect(rows->model()->index(0, 0)).center();
        // The event carries the point twice, in the viewport's own coordinates to find the row and
        // in screen coordinates to place the menu. It goes to the viewport, since that is where a
        // real right click on a row lands.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
        QApplication::sendEvent(rows->viewport(), &click);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = rows->findChild<QMenu*>(u"copy-menu"_s)) != nullptr);
        QStringList offered;
        for (QAction* action : menu->actions())
            offered << action->text();
        QCOMPARE(offered, choices);
        // Clears what an earlier data row may have copied, so that the comparison can pass only on
        // text put there by this menu.
        QGuiApplication::clipboard()->clear();
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // The menu is closed before the left click, so that the click meets the list with no popup
        // open over it.
        menu->close();

        // The right click must not have opened the row. Its detail address gets an answer just
        // now, ready for the left click that does open it.
        server_->on("GET", u"/api/v1/admin/"_s + list + u"/12"_s, 200, dataAnswer(R"({"name": "Kemi"})"));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(stack_->depth(), 1);
    }

    // --- shared by the three lists ---

    // A reload of a page that is past the end now (its last rows went
    // elsewhere) shows the last page, with its pager, not an empty list.
    void pastTheEndShowsTheLastPage_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("accounts") << u"accounts"_s;
        QTest::newRow("schools under review") << u"institutions"_s;
        QTest::newRow("educators under review") << u"professionals"_s;
        QTest::newRow("activity") << u"audit"_s;
    }
    void pastTheEndShowsTheLastPage() {
        QFETCH(QString, list);
        // The accounts list is served under "users"; the other data words are already the last
        // part of their address.
        const QString path = u"/api/v1/admin/"_s + (list == u"accounts"_s ? u"users"_s : list);
        Json rows = Json::array();
        for (int n = 0; n < 25; ++n)
            rows.push_back({{"id", n + 1}, {"name", "Row " + std::to_string(n + 1)}, {"label", "Entry"}});
        const Json last = Json::array({{{"id", 26}, {"name", "Last one"}, {"label", "Entry"}}});
        // The five one-time answers are used in the order they are added. 51 rows at 25 a page
        // make three pages, the last with a single row; once that row has gone, 50 rows fill
        // exactly two.
        server_->once("GET", path, 200, _rowsPage(rows, {{"page", 1}, {"pages", 3}, {"total", 51}}));
        server_->once("GET", path, 200, _rowsPage(rows, {{"page", 2}, {"pages", 3}, {"total", 51}}));
        server_->once("GET", path, 200, _rowsPage(last, {{"page", 3}, {"pages", 3}, {"total", 51}}));
        // The one row of the last page has gone: that page is empty now.
        server_->once("GET", path, 200, _rowsPage(Json::array(), {{"page", 3}, {"pages", 2}, {"total", 50}}));
        server_->once("GET", path, 200, _rowsPage(rows, {{"page", 2}, {"pages", 2}, {"total", 50}}));
        AdminListPage* page = nullptr;
        if (list == u"accounts"_s)
            page = new AccountsPage(session_);
        else if (list == u"audit"_s)
            page = new ActivityPage(session_);
        else
            page = new ReviewListPage(session_, list);
        stack_->setRoot(page);
        for (int n = 2; n <= 3; ++n) {
            // Next must be enabled before it is clicked, which it is once the previous answer is
            // in. Checking page and request count in each round keeps the clicks in step with the
            // queued answers.
            QTRY_VERIFY(page->findChild<Pager*>() && page->findChild<Pager*>()->next()->isEnabled());
            page->findChild<Pager*>()->next()->click();
            QTRY_COMPARE(page->page(), qint64(n));
            QTRY_COMPARE(server_->requestsTo(path).size(), n);
        }
        QTRY_COMPARE(_rows(page->list()).size(), 1);
        // One call must lead to two requests: page 3 again, whose empty answer says there are two
        // pages now, and then page 2. That makes five with the three before it.
        page->load(); // as after coming back from the last row's page
        QTRY_COMPARE(server_->requestsTo(path).size(), 5);
        QStringList asked;
        for (const auto& request : server_->requestsTo(path))
            asked << request.queryValue(u"page");
        QCOMPARE(asked, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"3"_s, u"2"_s}));
        QTRY_COMPARE(_rows(page->list()).size(), 25);
        // page() has to follow the correction too. Were it left at 3, the next reload would ask
        // for the missing page once more.
        QCOMPARE(page->page(), qint64(2));
        QVERIFY(page->list()->isVisibleTo(page));
        QVERIFY(!page->findChild<QWidget*>(u"empty-note"_s)->isVisibleTo(page));
        auto* pager = page->findChild<Pager*>();
        QVERIFY(pager && pager->isVisibleTo(page));
        QCOMPARE(pager->summary()->text(), u"50 in all · page 2 of 2"_s);
        // A short pause to show that the correction ends after one step. Asking again for a page
        // that has rows would turn it into a loop.
        QTest::qWait(100);
        QCOMPARE(server_->requestsTo(path).size(), 5);
    }

    // An answer whose list is not one (an object in its place) is a failed
    // load with a retry, on each list; never a spinner for ever.
    void aListOfTheWrongTypeIsAFailure_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("accounts") << u"accounts"_s;
        QTest::newRow("schools under review") << u"institutions"_s;
        QTest::newRow("activity") << u"audit"_s;
    }
    void aListOfTheWrongTypeIsAFailure() {
        QFETCH(QString, list);
        const QString path = u"/api/v1/admin/"_s + (list == u"accounts"_s ? u"users"_s : list);
        // The status is 200, so the failure has to come from reading the body. With no message
        // from the service to show, the page uses its general one.
        server_->on("GET", path, 200, R"({"data": {"id": 1, "name": "Not a list"}, "meta": {}})");
        AdminListPage* page = nullptr;
        if (list == u"accounts"_s)
            page = new AccountsPage(session_);
        else if (list == u"audit"_s)
            page = new ActivityPage(session_);
        else
            page = new ReviewListPage(session_, list);
        stack_->setRoot(page);
        QTRY_VERIFY(page->error().has_value());
        QCOMPARE(*page->error(), u"Something went wrong. Try again."_s);
        QVERIFY(showsText(page, u"Try again"_s));
        // A load that stops while reading its rows must still put the spinner away, or the page
        // would look busy with nothing under way.
        QVERIFY(!page->findChild<Spinner*>()->isVisibleTo(page));

        // The good answer is set before retry is clicked, since the click sends the request at
        // once. A row in the list and no error show that the page recovers completely.
        server_->on("GET", path, 200,
                    _rowsPage(Json::array({{{"id", 3}, {"name", "Ada"}, {"label", "Signed in"}}})));
        page->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_COMPARE(_rows(page->list()).size(), 1);
        QVERIFY(!page->error());
    }

    // What a load brings is said, as the list changes where the user may not be
    // looking: the count of the pager's line, the empty card's words, or the
    // failure as its panel appears. A search that answers is said again.
    void anAnswerIsSaid_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("searched"); // said when a search answers the same
        const Json two = Json::array({{{"label", "Signed in"}}, {{"label", "Signed out"}}});
        // With no meta the count is taken from the rows themselves, so two rows are said as "2 in
        // all". With a total of 45 the answer's own numbers are used, and the pager's dot is
        // spoken as a comma.
        QTest::newRow("one page") << 200 << _rowsPage(two) << u"2 in all"_s << u"2 in all"_s;
        QTest::newRow("one page of several")
            << 200 << _rowsPage(two, {{"page", 2}, {"pages", 3}, {"total", 45}})
            << u"45 in all, page 2 of 3"_s << u"45 in all, page 2 of 3"_s;
        QTest::newRow("empty") << 200 << _rowsPage(Json::array()) << u"No activity yet."_s
                               << u"No activity matches this search."_s;
        // An empty last column ends the test after the first announcement, as there is no search
        // to repeat after a failure.
        QTest::newRow("failed") << 503 << errorAnswer("server", "Down for a moment.")
                                << u"Down for a moment."_s << QString();
    }
    void anAnswerIsSaid() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, said);
        QFETCH(QString, searched);
        server_->on("GET", "/api/v1/admin/audit", status, answer);
        // The log has to exist before the page, because the first announcement comes with the
        // opening load, inside _show().
        AccessibleEventLog heard;
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        const QStringList once{u"shown notification: "_s + said};
        // Compared as a whole list, so the announcement must come exactly once. Saying it twice,
        // for the rows and again for the pager, would fail here.
        QTRY_COMPARE(heard.told().filter(u"shown"_s), once);
        if (searched.isEmpty())
            return;
        // The words can be the same for the search as for the opening load. With the log cleared,
        // a match below has to be a new announcement.
        heard.clear();
        page->search()->setText(u"sign"_s);
        QTRY_COMPARE_WITH_TIMEOUT(heard.told().filter(u"shown"_s),
                                  QStringList{u"shown notification: "_s + searched}, 5000);
    }

    // The empty log is a card with a short line saying so, whether or not a
    // search found nothing.
    void anEmptyLogIsSaid() {
        server_->on("GET", "/api/v1/admin/audit", 200, _rowsPage(Json::array()));
        auto* page = _show(new ActivityPage(session_));
        QVERIFY(page);
        auto* note = page->findChild<QWidget*>(u"empty-note"_s);
        QTRY_VERIFY(note->isVisibleTo(page));
        auto* card = page->findChild<QWidget*>(u"rows"_s);
        // The card has no rows to give it height, so the note must hold it open. 48 pixels is the
        // least it may shrink to.
        QVERIFY2(card->height() >= 48, qPrintable(QString::number(card->height())));
        QCOMPARE(page->findChild<QLabel*>(u"empty-text"_s)->text(), u"No activity yet."_s);
        page->search()->setText(u"nobody"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(u"/api/v1/admin/audit"_s).size(), 2, 5000);
        // The request count is reached before the answer is shown, so the text is polled as well.
        // The words depend on whether a search is set, as both answers are the same empty list.
        QTRY_COMPARE(page->findChild<QLabel*>(u"empty-text"_s)->text(),
                     u"No activity matches this search."_s);
        QVERIFY(note->isVisibleTo(page));
        QVERIFY(showsText(page, u"No activity matches this search."_s));
    }

    // A failure after paging from the bottom of a long list is scrolled into
    // view; "Try again" leaves the list where it is on screen.
    void aFailureIsSeenAndTryAgainKeepsThePlace() {
        Json rows = Json::array();
        for (int n = 0; n < 25; ++n)
            rows.push_back({{"id", n + 1}, {"name", "Row " + std::to_string(n + 1)}});
        // The same bytes serve the first load and the retry. The list is then equally long both
        // times, so any shift in its position comes from the scrolling and not from the content.
        const QByteArray first = _rowsPage(rows, {{"page", 1}, {"pages", 2}, {"total", 40}});
        server_->on("GET", "/api/v1/admin/users", 200, first);
        auto* page = _show(new AccountsPage(session_));
        QVERIFY(page);
        QScrollBar* scroll = page->body()->verticalScrollBar();
        // Without a good way to scroll, the failure panel would be in view whatever the page did,
        // and the test would prove nothing.
        QTRY_VERIFY(scroll->maximum() > 400);
        scroll->setValue(scroll->maximum());
        auto* next = page->findChild<Pager*>()->next();
        // Set after the first load, so that it is paging from the bottom that fails and the 25
        // rows stay in place.
        server_->on("GET", "/api/v1/admin/users", 503, errorAnswer("server", "Down for a moment."));
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY(page->error().has_value());
        auto* panel = page->findChild<ErrorPanel*>();
        QVERIFY(panel);
        // Maps the panel into the viewport's coordinates and asks for the whole of it to be
        // inside, so a panel cut off at the edge does not count as seen.
        const auto seen = [&] {
            const QRect inView(panel->mapTo(page->body()->viewport(), QPoint()), panel->size());
            return page->body()->viewport()->rect().contains(inView);
        };
        QTRY_VERIFY2(seen(), qPrintable(QString::number(scroll->value())));

        // Scrolled a little down the list, the user tries again.
        scroll->setValue(scroll->value() + 150);
        // Taken after the small scroll, as the place the user is looking at. It is measured on the
        // viewport because the scroll value alone does not tell where the rows are once the panel
        // has come or gone.
        const int rowsAt = page->list()->mapTo(page->body()->viewport(), QPoint()).y();
        server_->on("GET", "/api/v1/admin/users", 200, first);
        auto* retry = panel->findChild<QPushButton*>(u"retry"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(!page->error().has_value());
        // The page may hide the panel or delete it. findChild is asked again instead of trusting
        // one answer, so either way of clearing it passes.
        QTRY_VERIFY(!panel->isVisible() || !page->findChild<ErrorPanel*>());
        // Gives the layout and any late scrolling time to settle; a jump that comes just after the
        // panel goes would otherwise be missed.
        QTest::qWait(50);
        QVERIFY2(scroll->value() < scroll->maximum(), "the page jumped to its end");
        const int rowsNow = page->list()->mapTo(page->body()->viewport(), QPoint()).y();
        // Two pixels of tolerance allow for rounding in the layout, while a jump to either end of
        // the list is far larger.
        QVERIFY2(qAbs(rowsNow - rowsAt) <= 2,
                 qPrintable(u"the rows moved from %1 to %2"_s.arg(rowsAt).arg(rowsNow)));
    }
};

ORLAVI_TEST_MAIN(TestAdminLists)
#include "test_admin_lists.moc"
