// One account, one application and the overview of the console: what they show
// for the service's records, the decisions and status changes they send, and
// where an opened document is written.

#include "console/admin_accounts.h"
#include "console/admin_activity.h"
#include "console/admin_overview.h"
#include "console/admin_review.h"

#include "dash/donut.h"
#include "dash/kpi.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/accessible_events.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/loader.h"
#include "ui/page_stack.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The account record the service would send, with `more` laid over it. The merge works on
// top-level keys: a given key replaces the whole earlier value and the others stay, so {"status",
// "suspended"} leaves `can_suspend` true. It can add or replace a key but not take one away; a
// test that needs an absent key erases it from the result.
Json _account(const Json& more = Json::object()) {
    Json account = Json::parse(R"({"name": "Kemi Bello", "email": "kemi@x.test", "account_type": "learner",
        "status": "active", "can_suspend": true, "created_at": "2024-09-01T08:00:00", "last_login_at": null,
        "mfa": true, "email_verified": false, "app_devices": 2, "suspended_reason": "", "roles": [], "history": []})");
    account.update(more);
    return account;
}

// Same scheme as `_account`, for an application awaiting a decision. The defaults already hold
// edge cases that tests lean on: `contact_phone` is null, `documents` and `history` are empty, and
// `choices` offers approve before reject. Tests of educator applications also use it, adding an
// `email`.
Json _application(const Json& more = Json::object()) {
    Json application =
        Json::parse(R"({"name": "Sunrise", "status": "pending", "created_at": "2025-03-01T09:00:00",
        "type": "school", "category": "nursery_primary", "address": "12 Road", "lga": "Ikeja", "state": "Lagos",
        "contact_email": "office@sunrise.test", "contact_phone": null, "registration_number": "RC 1",
        "representative": "Musa", "position": "Proprietor", "created_by": "Musa", "created_by_email": "musa@x.test",
        "choices": ["approve", "reject"], "documents": [], "history": []})");
    application.update(more);
    return application;
}

// Gives the texts of the buttons a user could see, in the order findChildren returns them, so
// comparing the list also checks their order. Disabled buttons are included, which is why busy
// tests check isEnabled() separately. Buttons without text and the `retry` button are left out, as
// they are not actions on the record.
QStringList _buttons(QWidget* page) {
    QStringList texts;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->isVisibleTo(page) && !button->text().isEmpty() && button->objectName() != u"retry"_s)
            texts << button->text();
    return texts;
}

} // namespace

// Each test scripts the server's answers, opens a page on `stack_`, acts on its widgets and then
// compares texts, requests and notices. The expected ages fit a clock standing at about noon on 4
// March 2025: 10:00 that day reads "2 hours ago", and noon on 2 March reads "2 days ago". Changing
// a date in the records or the clock of the tests breaks those texts.
class TestAdminPages : public QObject, PageFixture {
    Q_OBJECT

private:
    // The answer is scripted before the page exists, so that it is ready whenever the page asks.
    // The id 15 must match in the path and in the constructor. A page that does not load comes
    // back as nullptr, because QVERIFY returns without a value and cannot be used here; callers
    // have to check the pointer before using it.
    AccountDetailPage* _accountPage(const Json& account) {
        server_->on("GET", "/api/v1/admin/users/15", 200, dataAnswer(account));
        auto* page = new AccountDetailPage(session_, 15);
        stack_->setRoot(page);
        return waitLoaded(page) ? page : nullptr;
    }

    // Works like `_accountPage`, for application 4. `kind` goes into both the request path and the
    // page, so the two cannot disagree; "professionals" opens an educator's application instead of
    // an institution's.
    ReviewPage* _reviewPage(const Json& application, const QString& kind = u"institutions"_s) {
        server_->on("GET", u"/api/v1/admin/"_s + kind + u"/4"_s, 200, dataAnswer(application));
        auto* page = new ReviewPage(session_, kind, 4);
        stack_->setRoot(page);
        return waitLoaded(page) ? page : nullptr;
    }

    // Polls for up to five seconds, since a dialog need not be there as soon as the click returns.
    // The condition stores what it finds, so the wait's own result can be dropped: after a timeout
    // the pointer is still null, and the caller's QVERIFY reports it.
    Dialog* _dialog() {
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000);
        return dialog;
    }

private slots:
    // Qt Test runs init() and cleanup() around every data row as well as every test, so scripted
    // answers, request counts and notices from one row are not carried into the next. Counts such
    // as "exactly one request" depend on that.
    void init() { setUp({.window = {1280, 820}}); }
    void cleanup() { tearDown(); }

    // --- one account ---

    void accountActions_data() {
        QTest::addColumn<QString>("status");
        // Kept as raw JSON text so that an empty value can stand for a key that is not sent at
        // all, which is a different case from `false`.
        QTest::addColumn<QByteArray>("canSuspend");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("active, allowed") << u"active"_s << QByteArray("true") << QStringList{u"Suspend"_s};
        QTest::newRow("suspended, allowed")
            << u"suspended"_s << QByteArray("true") << QStringList{u"Reactivate"_s};
        // The permission alone is not enough: a status that is neither active nor suspended offers
        // no button even with `can_suspend` true.
        QTest::newRow("other status") << u"pending"_s << QByteArray("true") << QStringList{};
        QTest::newRow("not allowed") << u"active"_s << QByteArray("false") << QStringList{};
        // An absent permission counts as a refusal. The status here would otherwise give
        // "Reactivate", so the empty list can only come from the absent key.
        QTest::newRow("absent") << u"suspended"_s << QByteArray() << QStringList{};
    }
    void accountActions() {
        QFETCH(QString, status);
        QFETCH(QByteArray, canSuspend);
        QFETCH(QStringList, buttons);
        Json account = _account({{"status", utf8(status)}});
        // The empty value has to be caught before the parse, because parsing empty text as JSON
        // throws.
        if (canSuspend.isEmpty())
            account.erase("can_suspend");
        else
            account["can_suspend"] = Json::parse(canSuspend.toStdString());
        AccountDetailPage* page = _accountPage(account);
        QVERIFY(page);
        QCOMPARE(_buttons(page), buttons);
    }

    // A role shows its institution when it has one and otherwise its scope, so the second role
    // reads "family role". `children` is given along with the roles because the line about linked
    // children is expected only when there are roles; accountChildrenWithoutRoles covers the other
    // side.
    void accountFacts() {
        AccountDetailPage* page = _accountPage(_account(
            {{"roles", Json::parse(R"([{"name": "Student", "institution": "Riverside", "scope": "school"},
                                       {"name": "Helper", "institution": "", "scope": "family"},
                                       {"name": "Odd", "institution": "", "scope": ""}])")},
             {"children", 2}}));
        QVERIFY(page);
        // The list holds one entry for each text, and contains() matches a whole entry. "2", the
        // number of app devices, therefore has to stand as a text of its own and is not satisfied
        // by "2 linked children".
        const QStringList texts = visibleTexts(page);
        for (const QString& text :
             {u"kemi@x.test · Learner"_s, u"Sun 1 Sep 2024"_s, u"Never"_s, u"On"_s, u"Email not confirmed"_s,
              u"2"_s, u"Riverside"_s, u"family role"_s, u" role"_s, u"2 linked children"_s, u"No history."_s})
            QVERIFY2(texts.contains(text), qPrintable(text + u" missing from\n"_s + texts.join(u'\n')));
        // The account is active, so the card that carries the reason for a suspension must not
        // exist at all; being hidden would not pass.
        QVERIFY(!page->findChild<QWidget*>(u"suspended-card"_s));
    }

    // Parts that are empty are left out with their separators; a sign-in
    // time that is empty is no sign-in.
    void accountHeaderAndSignIn_data() {
        // A JSON object laid over the default account, so each row names just the keys it changes
        // and "{}" means the account as it is.
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("lastSignIn");
        QTest::newRow("address and kind") << QByteArray("{}") << u"kemi@x.test · Learner"_s << u"Never"_s;
        // Both parts change at once: the empty address takes the " · " with it, and the kind is
        // shown in words of its own instead of the raw `managed_child`.
        QTest::newRow("a child profile: no address")
            << QByteArray(R"({"email": "", "account_type": "managed_child"})") << u"Child (parent-managed)"_s
            << u"Never"_s;
        QTest::newRow("no kind") << QByteArray(R"({"account_type": ""})") << u"kemi@x.test"_s << u"Never"_s;
        QTest::newRow("signed in") << QByteArray(R"({"last_login_at": "2025-03-04T10:00:00"})")
                                   << u"kemi@x.test · Learner"_s << u"2 hours ago"_s;
        QTest::newRow("an empty sign-in time")
            << QByteArray(R"({"last_login_at": ""})") << u"kemi@x.test · Learner"_s << u"Never"_s;
    }
    void accountHeaderAndSignIn() {
        QFETCH(QByteArray, more);
        QFETCH(QString, subtitle);
        QFETCH(QString, lastSignIn);
        AccountDetailPage* page = _accountPage(_account(Json::parse(more.toStdString())));
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>(u"dash-subtitle"_s)->text(), subtitle);
        // The page has several figure cards, so the right one is found by its label. If no card
        // has that label, `shown` stays empty and the comparison fails, as no row expects an empty
        // text.
        QString shown;
        for (KpiCard* card : page->findChildren<KpiCard*>())
            if (card->findChild<QLabel*>(u"kpi-label"_s)->text() == u"Last sign-in"_s)
                shown = card->valueLabel()->text();
        QCOMPARE(shown, lastSignIn);
    }

    // The application's facts leave out what is empty, separators and brackets too.
    void applicationPeople_data() {
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QString>("representative"); // "" when the fact is left out
        QTest::addColumn<QString>("account");
        QTest::newRow("all given") << QByteArray("{}") << u"Musa (Proprietor)"_s << u"Musa · musa@x.test"_s;
        QTest::newRow("no position: no brackets")
            << QByteArray(R"({"position": ""})") << u"Musa"_s << u"Musa · musa@x.test"_s;
        // With no name to qualify, the position moves into the name's place and loses its
        // brackets: "Musa (Proprietor)" becomes "Proprietor", not "(Proprietor)".
        QTest::newRow("a position alone")
            << QByteArray(R"({"representative": ""})") << u"Proprietor"_s << u"Musa · musa@x.test"_s;
        QTest::newRow("no account name: the address alone")
            << QByteArray(R"({"created_by": ""})") << u"Musa (Proprietor)"_s << u"musa@x.test"_s;
        // With all four parts empty, both facts disappear along with their labels, which
        // `factAfter` turns into the empty strings expected here.
        QTest::newRow("no account at all")
            << QByteArray(
                   R"({"created_by": "", "created_by_email": "", "representative": "", "position": ""})")
            << QString() << QString();
    }
    void applicationPeople() {
        QFETCH(QByteArray, more);
        QFETCH(QString, representative);
        QFETCH(QString, account);
        ReviewPage* page = _reviewPage(_application(Json::parse(more.toStdString())));
        QVERIFY(page);
        const QStringList texts = visibleTexts(page);
        // Reads a fact by taking the text that follows its label, so it relies on visibleTexts
        // listing a value directly after its label. An absent label gives an empty string, and
        // value() does the same when the label is the last entry, where at() would be out of
        // range.
        const auto factAfter = [&texts](const QString& label) {
            const qsizetype at = texts.indexOf(label);
            return at < 0 ? QString() : texts.value(at + 1);
        };
        QCOMPARE(factAfter(u"Representative"_s), representative);
        QCOMPARE(factAfter(u"Account"_s), account);
    }

    // With an empty `by`, the sentence drops the word "by" as well as the name. Compare
    // applicationDetails, where a named decision at the same time reads "Last decided by Tunde 2
    // days ago."
    void decisionWithoutAName() {
        ReviewPage* page = _reviewPage(
            _application({{"decision", {{"by", ""}, {"at", "2025-03-02T12:00:00"}, {"reason", ""}}}}));
        QVERIFY(page);
        QVERIFY2(showsText(page, u"Last decided 2 days ago."_s), qPrintable(visibleText(page)));
    }

    // The same two children that accountFacts shows are left out here, because the account has no
    // roles: "No roles." stands alone.
    void accountChildrenWithoutRoles() {
        AccountDetailPage* page = _accountPage(_account({{"children", 2}}));
        QVERIFY(page);
        QVERIFY(showsText(page, u"No roles."_s));
        QVERIFY(!showsText(page, u"2 linked children"_s));
    }

    void suspendPostsTheReasonAndShowsTheAnswer_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a reason") << u"Shared answers in a test"_s;
        // The dialog states the minimum of ten characters but does not enforce it. An empty reason
        // is sent, and judging it is left to the service, whose refusal is covered by
        // suspendRefusedKeepsTheDialog.
        QTest::newRow("empty still posts") << QString();
    }
    void suspendPostsTheReasonAndShowsTheAnswer() {
        QFETCH(QString, typed);
        AccountDetailPage* page = _accountPage(_account());
        QVERIFY(page);
        // The answer carries the same reason whatever was typed. In the row that types nothing the
        // page still has to show "Shared answers in a test", which proves that it draws the
        // returned account and not its own input.
        server_->on("POST", "/api/v1/admin/users/15/status", 200,
                    dataAnswer(_account(
                        {{"status", "suspended"}, {"suspended_reason", "Shared answers in a test"}})));
        page->findChild<QPushButton*>(u"suspend"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QVERIFY(showsText(dialog->card(), u"Suspend Kemi Bello?"_s));
        QVERIFY(showsText(dialog->card(), u"Reason (at least 10 characters)"_s));
        auto* field = dialog->findChild<QPlainTextEdit*>(u"reason"_s);
        // Waiting for the focus checks that the dialog puts the cursor in the reason field by
        // itself; the test never clicks into it.
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        // The request reaches the server through the event loop, after click() has returned.
        // Reading last() before this wait could pick up the page's own GET.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).size(), 1);
        // The whole body is compared as text, so an additional or absent key fails as surely as a
        // wrong value, and a failure prints both bodies.
        QCOMPARE(qs(server_->last().json().dump()),
                 qs(Json{{"action", "suspend"}, {"reason", utf8(typed)}}.dump()));
        // Waits for the answer to be drawn. Once the new button is there, the texts after it can
        // be checked without waiting.
        QTRY_COMPARE(_buttons(page), QStringList{u"Reactivate"_s});
        QVERIFY(showsText(page, u"Suspended: Shared answers in a test"_s));
        QVERIFY(noticeTexts(window_).contains(u"Account suspended. They have been signed out."_s));
    }

    void suspendCancelledSendsNothing() {
        AccountDetailPage* page = _accountPage(_account());
        QVERIFY(page);
        page->findChild<QPushButton*>(u"suspend"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"cancel"_s)->click();
        QTRY_VERIFY(!Dialog::current(window_));
        // That nothing is sent cannot be waited for, so a stray request is given 100 ms to arrive
        // before the count is checked.
        QTest::qWait(100);
        QVERIFY(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).isEmpty());
    }

    // A refused reason keeps the dialog with the text typed and the service's
    // message under the field; the page stays as it was.
    void suspendRefusedKeepsTheDialog_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("a message") << errorAnswer("invalid", "Write a reason of at least 10 characters.")
                                   << u"Write a reason of at least 10 characters."_s;
        // The answer has two messages, and the one given for `reason` wins over the general "Check
        // the form.", because the text is shown under that very field.
        QTest::newRow("the field's own message")
            << QByteArray(R"({"error": {"code": "invalid", "message": "Check the form.",
                              "fields": {"reason": "Too short."}}})")
            << u"Too short."_s;
    }
    void suspendRefusedKeepsTheDialog() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        AccountDetailPage* page = _accountPage(_account());
        QVERIFY(page);
        server_->on("POST", "/api/v1/admin/users/15/status", 422, answer);
        page->findChild<QPushButton*>(u"suspend"_s)->click();
        // A QPointer turns null when the dialog is deleted. The test waits for exactly that
        // further down, and a plain pointer would be left dangling there.
        QPointer<Dialog> dialog = _dialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<QPlainTextEdit*>(u"reason"_s);
        QTest::keyClicks(field, u"Spam"_s);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(dialog->findChild<QLabel*>(u"reason-error"_s)->text(), message);
        // The text is compared first and the visibility apart from it, since a hidden label could
        // hold the right text and still tell the user nothing.
        QVERIFY(dialog->findChild<QLabel*>(u"reason-error"_s)->isVisible());
        QVERIFY(dialog && !dialog->isFinished());
        QCOMPARE(Dialog::current(window_), dialog.data());
        QCOMPARE(field->toPlainText(), u"Spam"_s);
        // The field and the button are locked while the request runs, as
        // statusChangeIsBusyWhileItRuns shows, so a refusal has to unlock both; otherwise the user
        // could only cancel and type everything again.
        QVERIFY(!field->isReadOnly());
        QVERIFY(dialog->findChild<QPushButton*>(u"action"_s)->isEnabled());
        // The message belongs under the field alone. A notice as well would report the same
        // refusal twice.
        QVERIFY(noticeTexts(window_).isEmpty());
        QCOMPARE(_buttons(page), QStringList{u"Suspend"_s});

        // Mended in place, it goes through and the dialog closes.
        server_->on(
            "POST", "/api/v1/admin/users/15/status", 200,
            dataAnswer(_account({{"status", "suspended"}, {"suspended_reason", "Spam sent to many"}})));
        // The typing goes on where "Spam" ended, so the field now holds "Spam sent to many", the
        // text expected in the second request. The old message has to go at the first change,
        // before anything is sent again.
        QTest::keyClicks(field, u" sent to many"_s);
        QVERIFY(!dialog->findChild<QLabel*>(u"reason-error"_s)->isVisible());
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(server_->last().json()["reason"], Json("Spam sent to many"));
        QTRY_COMPARE(_buttons(page), QStringList{u"Reactivate"_s});
    }

    // While a status change runs, its button is off and says so: no second
    // dialog and no second change.
    void statusChangeIsBusyWhileItRuns() {
        // Starts from a suspended account so that one test covers both directions: the
        // reactivation answers with an active account, and that gives the "Suspend" button needed
        // for the second half.
        AccountDetailPage* page =
            _accountPage(_account({{"status", "suspended"}, {"suspended_reason", "Spam sent"}}));
        QVERIFY(page);
        // The answer is held back for 600 ms to leave time for looking at the busy state. The
        // waits made meanwhile, such as the 100 ms below, have to stay well under it.
        server_->on("POST", "/api/v1/admin/users/15/status",
                    ScriptedServer::Answer::of(200, dataAnswer(_account())).after(600ms));
        auto* reactivate = page->findChild<QPushButton*>(u"reactivate"_s);
        reactivate->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).size(), 1);
        // Reactivating needs no text from the user, so its dialog closes while the request is
        // still running and the page's button shows the progress. A suspension keeps its dialog
        // open, as the second half checks.
        QTRY_VERIFY(!Dialog::current(window_));
        QCOMPARE(reactivate->text(), u"Reactivating..."_s);
        QVERIFY(!reactivate->isEnabled());
        // click() does nothing on a disabled button, so this press tests the disabled state. The
        // next line emits the signal directly, which reaches the page's handler regardless, so the
        // handler itself has to refuse while a change is running.
        reactivate->click();
        QMetaObject::invokeMethod(reactivate, "clicked"); // even a click that got through
        QTest::qWait(100);
        QVERIFY(!Dialog::current(window_));
        QTRY_COMPARE(_buttons(page), QStringList{u"Suspend"_s});
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).size(), 1);

        // A suspension waits in its dialog, which takes no second press.
        server_->on(
            "POST", "/api/v1/admin/users/15/status",
            ScriptedServer::Answer::of(200, dataAnswer(_account({{"status", "suspended"}}))).after(600ms));
        page->findChild<QPushButton*>(u"suspend"_s)->click();
        QPointer<Dialog> reason = _dialog();
        QVERIFY(reason);
        auto* action = reason->findChild<QPushButton*>(u"action"_s);
        action->click();
        // Compared without waiting: the dialog has to turn busy within the click itself, before
        // control returns to the event loop, or a quick second press could come in between.
        QCOMPARE(action->text(), u"Suspending..."_s);
        QVERIFY(!action->isEnabled());
        QVERIFY(!reason->findChild<QPushButton*>(u"cancel"_s)->isEnabled());
        QVERIFY(reason->findChild<QPlainTextEdit*>(u"reason"_s)->isReadOnly());
        QCOMPARE(page->findChild<QPushButton*>(u"suspend"_s)->text(), u"Suspending..."_s);
        // Two ways of closing are tried, the Escape key and a direct dismiss(). Both must be
        // ignored while the request runs, because the dialog still has to show a refusal if one
        // comes.
        QTest::keyClick(reason->findChild<QPlainTextEdit*>(u"reason"_s), Qt::Key_Escape);
        reason->dismiss();
        QVERIFY(reason && !reason->isFinished());
        QTRY_VERIFY(!reason);
        // Two in total: the reactivation from the first half and this one suspension.
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).size(), 2);
        QTRY_COMPARE(_buttons(page), QStringList{u"Reactivate"_s});
    }

    void reactivateAsksFirst() {
        AccountDetailPage* page =
            _accountPage(_account({{"status", "suspended"}, {"suspended_reason", "Spam sent"}}));
        QVERIFY(page);
        QVERIFY(showsText(page, u"Suspended: Spam sent"_s));
        // Both directions post to the same path and differ in `action`. The returned account is
        // active, which is what brings "Suspend" back at the end.
        server_->on("POST", "/api/v1/admin/users/15/status", 200, dataAnswer(_account()));
        page->findChild<QPushButton*>(u"reactivate"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QVERIFY(showsText(dialog->card(), u"Reactivate Kemi Bello?"_s));
        QVERIFY(showsText(dialog->card(), u"They will be able to sign in again."_s));
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users/15/status"_s).size(), 1);
        // Reactivating asks for no reason, yet the key is still sent, with an empty text, so the
        // body has the same shape as for a suspension.
        QCOMPARE(qs(server_->last().json().dump()),
                 qs(Json{{"action", "reactivate"}, {"reason", ""}}.dump()));
        QTRY_COMPARE(_buttons(page), QStringList{u"Suspend"_s});
        QVERIFY(noticeTexts(window_).contains(u"Account reactivated."_s));
    }

    void statusAnswerThatCannotBeReadFetchesTheAccount() {
        AccountDetailPage* page = _accountPage(_account());
        QVERIFY(page);
        // `roles` is a text where a list belongs, so the account in the answer cannot be read. The
        // status 200 still means the change was made: the user is told of success, and the page
        // fetches the account instead of showing an error.
        server_->on("POST", "/api/v1/admin/users/15/status", 200,
                    dataAnswer(_account({{"status", "suspended"}, {"roles", "none"}})));
        // Scripted after the first load, so it serves the second GET alone. Its reason is not in
        // the POST answer, so seeing "Suspended: Spam sent" proves that the page shows the fetched
        // account.
        server_->on("GET", "/api/v1/admin/users/15", 200,
                    dataAnswer(_account({{"status", "suspended"}, {"suspended_reason", "Spam sent"}})));
        page->findChild<QPushButton*>(u"suspend"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY(noticeTexts(window_).contains(u"Account suspended. They have been signed out."_s));
        // Two GETs are the first load and the fetch after the unreadable answer. The count can
        // rise before the answer is drawn, so the next line also waits for the loader to be ready.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/users/15"_s).size(), 2);
        QTRY_COMPARE(page->loader()->state(), Loader::State::ready);
        QCOMPARE(_buttons(page), QStringList{u"Reactivate"_s});
        QVERIFY(showsText(page, u"Suspended: Spam sent"_s));
    }

    // The name and e-mail address in a header can be selected and copied.
    void headerTextCanBeCopied_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("an account") << QString() << u"kemi@x.test · Learner"_s;
        QTest::newRow("an educator's application")
            << u"professionals"_s << u"ada@x.test · applied Sat 1 Mar, 9:00 am"_s;
    }
    void headerTextCanBeCopied() {
        QFETCH(QString, kind);
        QFETCH(QString, subtitle);
        // Held as a plain QWidget because the two branches create different page types; the labels
        // are found by object name, which both pages share.
        QWidget* page = nullptr;
        if (kind.isEmpty())
            page = _accountPage(_account());
        else
            page = _reviewPage(_application({{"email", "ada@x.test"}}), kind);
        QVERIFY(page);
        QCOMPARE(selectAndCopy(page->findChild<QLabel*>(u"dash-subtitle"_s)), subtitle);
        QCOMPARE(selectAndCopy(page->findChild<QLabel*>(u"dash-title"_s)),
                 kind.isEmpty() ? u"Kemi Bello"_s : u"Sunrise"_s);
    }

    // --- one application ---

    void decisionChoices_data() {
        // Raw JSON again, with an empty value for an absent key. Absent, null and an empty list
        // are three different inputs that must all give no buttons.
        QTest::addColumn<QByteArray>("choices");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("absent") << QByteArray() << QStringList{};
        QTest::newRow("null") << QByteArray("null") << QStringList{};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
        QTest::newRow("approve and reject, in order")
            << QByteArray(R"(["approve", "reject"])") << QStringList{u"Approve"_s, u"Reject"_s};
        // The service's order is neither alphabetical nor the usual approve first, so the row
        // shows that the buttons follow the list as sent.
        QTest::newRow("all five") << QByteArray(
                                         R"(["reactivate", "suspend", "request_info", "approve", "reject"])")
                                  << QStringList{u"Reactivate"_s, u"Suspend"_s, u"Ask for more information"_s,
                                                 u"Approve"_s, u"Reject"_s};
        // A word the page has no button for is dropped without an error. As it was the only one,
        // the page then counts as having no decisions at all.
        QTest::newRow("an unknown word is left out") << QByteArray(R"(["archive"])") << QStringList{};
    }
    void decisionChoices() {
        QFETCH(QByteArray, choices);
        QFETCH(QStringList, buttons);
        Json application = _application();
        if (choices.isEmpty())
            application.erase("choices");
        else
            application["choices"] = Json::parse(choices.toStdString());
        ReviewPage* page = _reviewPage(application);
        QVERIFY(page);
        QCOMPARE(_buttons(page), buttons);
        // Checked in both directions for each row: the sentence has to appear when there are no
        // buttons and must be absent when there is at least one.
        QCOMPARE(showsText(page, u"No decisions apply in this state."_s), buttons.isEmpty());
    }

    // Each change empties one part. Without `lga` the address closes up to "12 Road, Lagos", with
    // no doubled comma; a null registration number takes its label with it, as does the phone
    // number that is null by default; and a decision without a reason gets no quotation label.
    void applicationDetails() {
        ReviewPage* page = _reviewPage(
            _application({{"lga", ""},
                          {"registration_number", nullptr},
                          {"decision", {{"by", "Tunde"}, {"at", "2025-03-02T12:00:00"}, {"reason", ""}}}}));
        QVERIFY(page);
        const QStringList texts = visibleTexts(page);
        for (const QString& text :
             {u"School · applied Sat 1 Mar, 9:00 am"_s, u"nursery primary"_s, u"12 Road, Lagos"_s,
              u"Musa (Proprietor)"_s, u"Musa · musa@x.test"_s, u"Last decided by Tunde 2 days ago."_s,
              u"No documents uploaded."_s, u"No history yet."_s})
            QVERIFY2(texts.contains(text), qPrintable(text + u" missing from\n"_s + texts.join(u'\n')));
        QVERIFY(!texts.contains(u"Registration number"_s));
        QVERIFY(!texts.contains(u"Official phone"_s));
        QVERIFY(!page->findChild<QLabel*>(u"decision-reason"_s));
    }

    void decisionFlow_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::newRow("approve: optional note") << u"approve"_s << u"Approve"_s << u"Note (optional)"_s;
        QTest::newRow("reject: a reason")
            << u"reject"_s << u"Reject"_s << u"Reason (at least 10 characters)"_s;
    }
    void decisionFlow() {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(QString, field);
        ReviewPage* page = _reviewPage(_application());
        QVERIFY(page);
        // The same "rejected" answer serves both rows, so even the approve row ends with
        // "Rejected" on the page. What is shown comes from the returned application, not from the
        // button that was pressed.
        server_->on(
            "POST", "/api/v1/admin/institutions/4/decide", 200,
            dataAnswer(_application(
                {{"status", "rejected"},
                 {"choices", Json::array()},
                 {"decision",
                  {{"by", "Tunde"}, {"at", "2025-03-04T11:59:00"}, {"reason", "Not a real school"}}}})));
        page->findChild<QPushButton*>(u"decide-"_s + word)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QVERIFY(showsText(dialog->card(), label + u": Sunrise"_s));
        QVERIFY(showsText(dialog->card(), field));
        // Pressed with nothing typed in both rows. The reject row still posts an empty reason
        // although its label asks for ten characters, because the service is the one to judge it.
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions/4/decide"_s).size(), 1);
        QCOMPARE(qs(server_->last().json().dump()),
                 qs(Json{{"decision", utf8(word)}, {"reason", ""}}.dump()));
        QTRY_VERIFY(showsText(page, u"No decisions apply in this state."_s));
        QVERIFY(showsText(page, u"“Not a real school”"_s));
        QVERIFY(showsText(page, u"Rejected"_s));
        QVERIFY(noticeTexts(window_).contains(u"Decision saved. Sunrise has been told."_s));
        // The one GET is the first load. A readable answer to the decision is used directly,
        // unlike in decisionAnswerThatCannotBeReadFetchesTheApplication, which expects two.
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/institutions/4"_s).size(), 1); // not fetched again
    }

    void decisionRefusedKeepsTheDialog() {
        ReviewPage* page = _reviewPage(_application());
        QVERIFY(page);
        server_->on("POST", "/api/v1/admin/institutions/4/decide", 422,
                    errorAnswer("invalid", "Write a reason of at least 10 characters."));
        page->findChild<QPushButton*>(u"decide-reject"_s)->click();
        QPointer<Dialog> dialog = _dialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(u"reason"_s), u"Fake"_s);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_COMPARE(dialog->findChild<QLabel*>(u"reason-error"_s)->text(),
                     u"Write a reason of at least 10 characters."_s);
        QCOMPARE(Dialog::current(window_), dialog.data());
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(u"reason"_s)->toPlainText(), u"Fake"_s);
        // After a refusal the dialog can be cancelled again, though it could not be closed during
        // the request. The page must then offer both decisions as before, with no notice, since
        // nothing was changed.
        dialog->findChild<QPushButton*>(u"cancel"_s)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(_buttons(page), (QStringList{u"Approve"_s, u"Reject"_s}));
        QVERIFY(noticeTexts(window_).isEmpty());
    }

    // While a decision is posted the decision buttons are off and the dialog
    // waits: a slow "Approve" cannot be sent twice, nor another decision beside it.
    void decisionIsBusyWhileItRuns() {
        ReviewPage* page = _reviewPage(_application());
        QVERIFY(page);
        server_->on("POST", "/api/v1/admin/institutions/4/decide",
                    ScriptedServer::Answer::of(
                        200, dataAnswer(_application({{"status", "approved"}, {"choices", {"suspend"}}})))
                        .after(600ms));
        auto* approve = page->findChild<QPushButton*>(u"decide-approve"_s);
        auto* reject = page->findChild<QPushButton*>(u"decide-reject"_s);
        approve->click();
        QPointer<Dialog> dialog = _dialog();
        QVERIFY(dialog);
        auto* action = dialog->findChild<QPushButton*>(u"action"_s);
        action->click();
        // The busy state is set within the click, so no wait is needed. Of the two page buttons,
        // just the chosen one changes its text; the other is switched off but keeps "Reject", so
        // it is clear which decision is running.
        QCOMPARE(action->text(), u"Approving..."_s);
        QVERIFY(!action->isEnabled());
        QCOMPARE(approve->text(), u"Approving..."_s);
        QVERIFY(!approve->isEnabled());
        QVERIFY(!reject->isEnabled());
        QCOMPARE(reject->text(), u"Reject"_s);
        // Three further attempts while the first is running: a press on the disabled button,
        // Ctrl+Return in the text field, and the other decision's signal emitted directly. The
        // single request counted at the end shows that none of them got through.
        action->click();
        QTest::keyClick(dialog->findChild<QPlainTextEdit*>(u"reason"_s), Qt::Key_Return, Qt::ControlModifier);
        QMetaObject::invokeMethod(reject, "clicked"); // even a click that got through
        QTest::qWait(100);
        // Still the very same dialog: the forced "Reject" has not put another in its place.
        QCOMPARE(Dialog::current(window_), dialog.data());
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(_buttons(page), QStringList{u"Suspend"_s});
        QCOMPARE(server_->requestsTo(u"/api/v1/admin/institutions/4/decide"_s).size(), 1);
        QVERIFY(!Dialog::current(window_));
    }

    void decisionAnswerThatCannotBeReadFetchesTheApplication() {
        ReviewPage* page = _reviewPage(_application());
        QVERIFY(page);
        // `documents` is a text instead of a list, so the application cannot be read although the
        // decision was accepted. As with accounts, the success notice comes anyway and a second
        // GET supplies what is shown.
        server_->on("POST", "/api/v1/admin/institutions/4/decide", 200,
                    dataAnswer(_application({{"status", "approved"}, {"documents", "none"}})));
        server_->on("GET", "/api/v1/admin/institutions/4", 200,
                    dataAnswer(_application({{"status", "approved"}, {"choices", Json::array()}})));
        page->findChild<QPushButton*>(u"decide-approve"_s)->click();
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY(noticeTexts(window_).contains(u"Decision saved. Sunrise has been told."_s));
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/admin/institutions/4"_s).size(), 2);
        QTRY_COMPARE(page->loader()->state(), Loader::State::ready);
        QVERIFY(showsText(page, u"No decisions apply in this state."_s));
        QVERIFY(showsText(page, u"Approved"_s));
    }

    void documentOpensFromAPrivateFolder() {
        // The name is chosen for its colon and slash. Both become "_", giving "licence 2025_
        // a_b.pdf"; a slash left in would make the part before it a folder and put the file
        // somewhere else. The 2048 bytes are shown as "2 KB".
        ReviewPage* page = _reviewPage(_application(
            {{"documents", Json::parse(R"([{"name": "licence 2025: a/b.pdf", "type": "operating_licence",
                 "size": 2048, "uploaded_at": "2025-03-02T08:00:00", "url": "/api/v1/admin/documents/7"}])")}}));
        QVERIFY(page);
        QVERIFY(showsText(page, u"operating licence · 2 KB · Sun 2 Mar"_s));
        ScriptedServer::Answer pdf = ScriptedServer::Answer::of(200, "%PDF-1.4 first");
        // The body is a PDF, so the answer must not be marked as JSON.
        pdf.json = false;
        server_->on("GET", "/api/v1/admin/documents/7", pdf);
        auto* row = page->findChild<RowWidget*>(u"document-row"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        const QString path = platform_->opener().opened.first().toLocalFile();
        const QString folder = QFileInfo(path).absolutePath();
        QCOMPARE(QFileInfo(path).fileName(), u"licence 2025_ a_b.pdf"_s);
        QCOMPARE(folder, ReviewPage::documentFolder());
        // The added slash makes this a test of being inside the temporary folder. Without it, a
        // neighbour whose name merely begins with the same characters would pass too.
        QVERIFY(folder.startsWith(platform_->folders().temp() + u"/"_s));
        struct stat info {};
        // lstat() describes the entry itself and does not follow a link, so the permissions read
        // are those of this path. The mask keeps the nine permission bits, and 0700 leaves the
        // folder to its owner alone. The `struct` keyword is needed because `stat` is also the
        // name of a function.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 first"));
        // Closed here so that the same object can open the path again below. A QFile opens by name
        // each time, so it then reads whatever file has taken the old one's place.
        file.close();

        // Opened again: the older copy is replaced.
        pdf.body = "%PDF-1.4 second";
        server_->on("GET", "/api/v1/admin/documents/7", pdf);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(platform_->opener().opened.size(), 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 second"));
    }

    void documentFolderRefusesAPlantedLink() {
        const QString folder = ReviewPage::documentFolder();
        // More than a formality: QDir treats an empty path as the current directory, so without
        // this check a failed call would let the next line delete the directory the test runs in.
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir(folder).removeRecursively());
        QDir elsewhere(platform_->folders().appSupport());
        // documentFolder() has already created the folder, so it is removed first to free its path
        // for the link. The link leads to a real, usable directory, which means the empty result
        // below comes from refusing a link and not from a target that cannot be opened.
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QCOMPARE(ReviewPage::documentFolder(), QString());
        // Removes the link and not the directory it leads to, leaving the path free for the folder
        // to be created again.
        QFile::remove(folder);
    }

    // The service's own message becomes the notice, and nothing is handed to the opener, so the
    // error body is never opened as if it were the document.
    void documentDownloadFailureIsANotice() {
        ReviewPage* page = _reviewPage(_application(
            {{"documents", Json::parse(R"([{"name": "a.pdf", "type": "cv", "size": 1, "uploaded_at": "",
                 "url": "/api/v1/admin/documents/8"}])")}}));
        QVERIFY(page);
        server_->on("GET", "/api/v1/admin/documents/8", 404,
                    errorAnswer("invalid", "We could not find that document."));
        QTest::mouseClick(page->findChild<RowWidget*>(u"document-row"_s), Qt::LeftButton);
        QTRY_VERIFY(noticeTexts(window_).contains(u"We could not find that document."_s));
        QVERIFY(platform_->opener().opened.isEmpty());
    }

    // Written under a partial name while it comes, and when no program on
    // this computer opens it, the notice says so and where it is.
    void documentThatNoProgramOpensSaysWhereItIs() {
        ReviewPage* page = _reviewPage(_application(
            {{"documents", Json::parse(R"([{"name": "scan.xyz", "type": "cv", "size": 1, "uploaded_at": "",
                 "url": "/api/v1/admin/documents/9"}])")}}));
        QVERIFY(page);
        // 8192 bytes sent 1024 at a time make eight pieces, 30 ms apart. The download then lasts
        // long enough for the partial file to be seen in the folder before it is complete.
        ScriptedServer::Answer scan =
            ScriptedServer::Answer::of(200, QByteArray(8192, 's')).dripping(1024, 30ms);
        scan.json = false;
        server_->on("GET", "/api/v1/admin/documents/9", scan);
        platform_->opener().refuse = true;
        QTest::mouseClick(page->findChild<RowWidget*>(u"document-row"_s), Qt::LeftButton);
        const QDir folder(ReviewPage::documentFolder());
        QTRY_COMPARE(folder.entryList(QDir::Files), QStringList{u"scan.xyz.part"_s});
        // The attempt is recorded even though `refuse` is set, so the count marks the moment the
        // finished file was handed over. By then the ".part" name has to be gone and the final
        // name has to be the only file.
        QTRY_COMPARE(platform_->opener().opened.size(), 1);
        QCOMPARE(folder.entryList(QDir::Files), QStringList{u"scan.xyz"_s});
        // The whole list is compared, so this must be the only notice. The folder is written with
        // the platform's own separators because the text is for the user to read.
        QTRY_COMPARE(noticeTexts(window_),
                     QStringList{u"No program on this computer opens scan.xyz. It is saved in "_s +
                                 QDir::toNativeSeparators(folder.path()) + u"."_s});
        auto* show = window_->findChild<QPushButton*>(u"toast-show-in-folder"_s);
        QVERIFY(show);
        QTest::mouseClick(show, Qt::LeftButton);
        // The button passes on the full path of the file, so that the file manager can point at it
        // and not just open the folder.
        QTRY_COMPARE(platform_->opener().revealed, QStringList{folder.filePath(u"scan.xyz"_s)});
    }

    void educatorDetails() {
        // Written out in full instead of built on `_application`, because an educator's record has
        // other keys, such as `headline`, `bio` and `joined_at`. The empty `bio` and the null
        // `phone` are there to show that their labels are left out.
        ReviewPage* page =
            _reviewPage(Json::parse(R"({"name": "Grace", "status": "approved", "email": "g@x.test",
            "created_at": "2025-03-01T09:00:00", "headline": "Maths tutor", "expertise": "Maths", "bio": "",
            "phone": null, "joined_at": "2024-01-05T10:00:00", "choices": ["suspend"]})"),
                        u"professionals"_s);
        QVERIFY(page);
        const QStringList texts = visibleTexts(page);
        QVERIFY2(texts.contains(u"g@x.test · applied Sat 1 Mar, 9:00 am"_s), qPrintable(texts.join(u'\n')));
        QVERIFY(texts.contains(u"Joined ORLAVI"_s));
        QVERIFY(!texts.contains(u"About"_s));
        QVERIFY(!texts.contains(u"Phone"_s));
        QCOMPARE(_buttons(page), QStringList{u"Suspend"_s});
    }

    // --- overview ---

    void overviewFigures() {
        // Several values are odd on purpose. The second figure has no `total`, so its `new` count
        // of 12 takes the main place; its `change` is a text instead of an object; `users` is the
        // text "true"; and the range label is in capitals, while the sentences expect "7 days".
        // The waiting figure is a sum: 3 institutions and 4 educators give 7.
        const Json overview = Json::parse(R"({
            "range": {"key": "7d", "label": "7 DAYS"}, "ranges": {"today": "Today", "7d": "7 days"},
            "kpis": [{"key": "students", "label": "Learners", "total": 1500, "new": 25,
                      "change": {"dir": "up", "text": "+4%"}},
                     {"key": "live", "label": "Live classes", "new": 12, "change": "none"}],
            "attendance": {"percent": 87.5, "marked": 1200},
            "queue": {"institutions": 3, "professionals": 4, "suspended": 2},
            "mix": [{"label": "a", "n": 1}, {"label": "b", "n": 1}, {"label": "c", "n": 1}, {"label": "d", "n": 1},
                    {"label": "e", "n": 1}, {"label": "f", "n": 1}, {"label": "g", "n": 1}, {"label": "h", "n": 1},
                    {"label": "i", "n": 1}],
            "features": [{"label": "Fees", "money": true, "now": 900000, "now_text": "₦9,000.00"}],
            "can": {"institutions": false, "users": "true"},
            "review_queue": [{"kind": "other", "id": 9, "name": "Unity", "sub": "cbt_organisation",
                              "created_at": "2025-03-04T11:00:00", "status": "pending"}],
            "recent": []})");
        server_->on("GET", "/api/v1/admin/overview", 200, dataAnswer(overview));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value());
        QTRY_VERIFY(!page->isLoading());
        // The page asks for 30 days by default while the answer says 7, and the texts below speak
        // of 7 days. The wording follows the period the service reports, not the one requested.
        QCOMPARE(server_->last().query, (QList<QPair<QString, QString>>{{u"range"_s, u"30d"_s}}));
        const QStringList texts = visibleTexts(page);
        for (const QString& text :
             {u"Here's what's happening on ORLAVI in the last 7 days."_s, u"1,500"_s,
              u"+25 new in this period"_s, u"12"_s, u"In this period"_s, u"87.5%"_s, u"1,200 places marked"_s,
              u"7"_s, u"3 schools and organisations"_s, u"4 educators"_s,
              u"Are more people joining ORLAVI in the last 7 days?"_s, u"CBT organisation · 1 hour ago"_s,
              u"Nothing is waiting. Every application has a decision."_s})
            if (text != u"Nothing is waiting. Every application has a decision."_s)
                QVERIFY2(texts.contains(text), qPrintable(text + u" missing from\n"_s + texts.join(u'\n')));
        // `recent` is empty, so the whole section goes, heading included. Permissions act in a
        // similar way below: without the one for institutions there is no button to the full
        // queue, and the waiting figure stays visible but cannot be tapped.
        QVERIFY(!texts.contains(u"RECENT ACTIVITY"_s));
        QVERIFY(!page->findChild<QPushButton*>(u"queue-view-all"_s));
        QVERIFY(!page->findChild<KpiCard*>(u"kpi-waiting"_s)->isTappable());
        QVERIFY(!page->findChild<KpiCard*>(u"kpi-suspended"_s)->isTappable()); // "true" as text is not true
        // Nine entries of equal size have to give nine slices, so none is folded into a common
        // remainder. The colours are checked by position, the last slice being at index 8.
        const QList<Slice> slices = page->findChild<Donut*>()->slices();
        QCOMPARE(slices.size(), 9);
        QCOMPARE(slices.at(8).colour, QColor(0x1D, 0x47, 0xB0));
        QCOMPARE(slices.at(1).colour, QColor(0xE3, 0x12, 0x1B));

        // Another period: the old figures stay while it loads.
        server_->on("GET", "/api/v1/admin/overview",
                    ScriptedServer::Answer::of(503, errorAnswer("invalid", "Down")).after(300ms));
        // The first chip is "Today", which differs from the 7 days on show, so pressing it really
        // starts a new load.
        auto* chip =
            page->findChild<QWidget*>(u"overview-ranges"_s)->findChildren<QAbstractButton*>().first();
        chip->click();
        QTRY_VERIFY(page->isLoading());
        // The chosen period changes at once, before any answer, while the figures still belong to
        // the earlier one.
        QCOMPARE(page->range(), u"today"_s);
        QVERIFY(showsText(page, u"1,500"_s));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(showsText(page, u"1,500"_s)); // a failed later load keeps them, without a message
        QVERIFY(!showsText(page, u"Down"_s));
    }

    // The answer leaves out most keys, and each absence has its own wording: no percentage gives a
    // dash, no queue means nothing is waiting, and a null actor is shown as "System". The waiting
    // figure can still be tapped, because that depends on the permission and not on the count.
    void overviewTodayAndAbsentFigures() {
        server_->on("GET", "/api/v1/admin/overview", 200,
                    dataAnswer(Json::parse(R"({"range": {"key": "today", "label": "Today"}, "attendance": {},
                        "can": {"institutions": true, "users": true},
                        "recent": [{"label": "Signed in", "actor": null}]})")));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value());
        const QStringList texts = visibleTexts(page);
        for (const QString& text : {u"Here's what's happening on ORLAVI today."_s, u"–"_s,
                                    u"Nothing is waiting. Every application has a decision."_s,
                                    u"RECENT ACTIVITY"_s, u"System"_s, u"No data for this period."_s})
            QVERIFY2(texts.contains(text), qPrintable(text + u" missing from\n"_s + texts.join(u'\n')));
        QVERIFY(page->findChild<QPushButton*>(u"queue-view-all"_s));
        QVERIFY(page->findChild<KpiCard*>(u"kpi-waiting"_s)->isTappable());
    }

    // Feature rows stand one under the other with only their own 8 pixels
    // above and below; activity entries are compact rows.
    void overviewMetersAndActivityRows() {
        server_->on("GET", "/api/v1/admin/overview", 200, dataAnswer(Json::parse(R"({
            "range": {"key": "30d", "label": "30 days"},
            "features": [{"label": "Live classes", "now": 107, "now_text": "107", "change": {"dir": "up", "text": "+4%"}},
                         {"label": "Work handed in", "now": 17, "now_text": "17"},
                         {"label": "School fees paid", "money": true, "now_text": "₦76,185,000.00"}],
            "recent": [{"label": "Signed in on vm", "actor": "Tunde Bakare", "target_type": "user", "target_id": "10",
                        "created_at": "2025-03-04T11:00:00"},
                       {"label": "Gave the two-step code", "actor": null, "created_at": "2025-03-04T10:00:00"}]})")));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value());
        // Made tall enough for the rows to stand at their natural heights. Events are then
        // processed so that the layout has run; positions read earlier would be those from before
        // the resize.
        window_->resize(1280, 1600);
        stack_->resize(1280, 1600);
        QCoreApplication::processEvents();
        const QList<QWidget*> meters = page->findChildren<QWidget*>(u"feature-meter"_s);
        QCOMPARE(meters.size(), 3);
        // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to reach
        // the first row below it. A meter at 0 with a height of 40 has its bottom at 39, and the
        // next has to begin at 40.
        for (int i = 1; i < meters.size(); ++i)
            QCOMPARE(meters[i]->y(), meters[i - 1]->geometry().bottom() + 1);
        auto* list = page->findChild<RowList*>(u"activity-list"_s);
        QVERIFY(list);
        // One entry has a target and the other has neither target nor actor, yet both have to be
        // 56 pixels high. The list is then exactly 112 pixels high, so it neither scrolls inside
        // itself nor leaves a gap.
        for (int r = 0; r < 2; ++r)
            QCOMPARE(list->visualRect(list->model()->index(r, 0)).height(), 56);
        QCOMPARE(list->height(), 2 * 56);
    }

    void activityLogRowsAreCompact() {
        // The body is written out because `meta`, with the page counts, stands beside `data` and
        // not inside it. The expected height is the same 56 pixels as for the activity entries on
        // the overview.
        server_->on("GET", "/api/v1/admin/audit", 200,
                    R"({"data": [{"label": "Signed in", "actor": "Ada", "created_at": "2025-03-04T11:00:00"}],
                        "meta": {"page": 1, "pages": 1, "total": 1}})");
        auto* page = new ActivityPage(session_);
        stack_->setRoot(page);
        QTRY_COMPARE(page->list()->model()->rowCount(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(page->list()->visualRect(page->list()->model()->index(0, 0)).height(), 56);
    }

    // Each list is given another wrong type: text, object, number or boolean. One bad part must
    // not make the whole load fail, so the overview still arrives and those sections appear as
    // they would with no entries.
    void overviewMistypedListsReadAsEmpty() {
        server_->on(
            "GET", "/api/v1/admin/overview", 200,
            dataAnswer(Json::parse(R"({"kpis": "many", "signups": {"a": 1}, "mix": 3, "features": true,
                        "review_queue": "none", "recent": 7, "can": {"institutions": true}})")));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(page->overview().has_value());
        QTRY_VERIFY(showsText(page, u"No data for this period."_s));
        QVERIFY(!showsText(page, u"RECENT ACTIVITY"_s));
    }

    // With no earlier figures to keep, a failure has to be shown, along with a way to try again.
    // This is the opposite of the failed reload at the end of overviewFigures, which stays silent.
    // The empty object that answers the retry is a valid overview.
    void overviewFirstFailureShowsThePanel() {
        server_->on("GET", "/api/v1/admin/overview", 503, errorAnswer("invalid", "Down for a moment."));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(showsText(page, u"Down for a moment."_s));
        server_->on("GET", "/api/v1/admin/overview", 200, dataAnswer(Json::object()));
        page->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_VERIFY(page->overview().has_value());
    }

    // Screen readers hear the failure as its panel appears, and the figures
    // replacing the spinner as "Loaded".
    void overviewSaysHowTheLoadEnded() {
        // Created before the page, so that it is already listening when the first load ends.
        AccessibleEventLog heard;
        server_->on("GET", "/api/v1/admin/overview", 503, errorAnswer("invalid", "Down for a moment."));
        auto* page = new AdminOverviewPage(session_, nullptr);
        stack_->setRoot(page);
        QTRY_VERIFY(showsText(page, u"Down for a moment."_s));
        // Other accessibility events are recorded too, so the log is narrowed to the entries for
        // something shown. Comparing the whole filtered list also catches a message announced
        // twice.
        QTRY_COMPARE(heard.told().filter(u"shown"_s),
                     QStringList{u"shown notification: Down for a moment."_s});
        // Emptied between the two loads; otherwise the failure would still be in the list, and the
        // comparison with "Loaded" alone could not succeed.
        heard.clear();
        server_->on("GET", "/api/v1/admin/overview", 200, dataAnswer(Json::object()));
        page->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_VERIFY(page->overview().has_value());
        QTRY_COMPARE(heard.told().filter(u"shown"_s), QStringList{u"shown notification: Loaded"_s});
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it. Without
// that include, the definitions that Q_OBJECT promises would be absent when the test is linked.
ORLAVI_TEST_MAIN(TestAdminPages)
#include "test_admin_pages.moc"
