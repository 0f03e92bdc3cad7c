/*
 * Runs the missed-class page against a scripted HTTP server, from the loaded JSON to the visible
 * texts and the JSON sent back. Tests script the GET answer, and the POST answer where one is
 * needed, then call _open(), find widgets by object name, click or type, and wait for the outcome.
 * The answers have to be in place before _open(), because the page loads as soon as it is opened.
 * closed_ is the shared signal: _open() clears it and the _opener() coroutine sets it once
 * openAbsencePage() has returned. init() and cleanup() run around each data row too, so drafts and
 * recorded requests start afresh there.
 */
#include "learning/absence.h"

#include "api/api.h"
#include "learning/drafts.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The 31 in both paths has to match the id that _opener() passes to openAbsencePage() and the one
// looked up in Drafts.
const char* absencePath = "/api/v1/absences/31";
const char* reasonPath = "/api/v1/absences/31/reason";

// The missed class 31, its reply-by time, the school's reasons; `more` adds or
// replaces keys, `drop` removes one.
QByteArray _absence(const QByteArray& more, const char* drop = nullptr) {
    // The order of "reasons" counts: the form is expected to list sick, appointment, other as
    // written here, not sorted by key.
    Json data = Json::parse(R"({"class_title": "Year 9 Maths", "student": "Ada Obi",
        "missed_at": "2025-03-03T09:00:00", "label": "Reason needed", "reply_by": "2025-03-07T17:00:00",
        "open": true, "reason": null,
        "reasons": {"sick": "Ill or injured", "appointment": "Medical appointment", "other": "Other"}})");
    // update() replaces whole top-level keys. {"reply_by": null} therefore leaves the key present
    // with a null value, which is a different case from the key being absent; that one needs
    // `drop`.
    if (!more.isEmpty())
        data.update(Json::parse(more.toStdString()));
    // Erased after the merge, so a key named in both `more` and `drop` ends up absent.
    if (drop)
        data.erase(drop);
    // The page's data sits under "data", the envelope the scripted success answers share.
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

// A body as compared: its JSON text, keys in the order sent.
QByteArray _dump(const Json& json) {
    // Comparing text makes key order part of the check: {"reason","note"} and {"note","reason"}
    // would differ. A mismatch also prints as readable JSON.
    return QByteArray::fromStdString(json.dump());
}

} // namespace

// QObject has to stay the first base for moc. PageFixture brings server_, session_, stack_ and
// window_, which the tests use directly.
class TestAbsence : public QObject, PageFixture {
    Q_OBJECT

private:
    // A member and not a local of _open(), because the coroutine writes to it through a pointer
    // long after _open() has returned.
    bool closed_ = false;

    // Opens the page on a page stack, as the home page does.
    AbsencePage* _open() {
        // Some tests open the page twice. Without this reset the true left by the first visit
        // would satisfy the next QTRY_VERIFY(closed_) at once.
        closed_ = false;
        // The task is deliberately not awaited: it runs up to its first suspension and goes on by
        // itself after the returned object is dropped. The page must be in the stack by then,
        // since the next line looks for it without waiting.
        _opener(stack_, session_, &closed_);
        auto* page = stack_->findChild<AbsencePage*>();
        if (!page)
            return nullptr;
        auto* loader = page->findChild<Loader*>();
        // Waits up to 5 seconds for the loader to leave the loading state. A failed load counts as
        // finished as well, so loadFailureOffersRetry() also gets a page. Trouble is reported as
        // null because QVERIFY returns without a value and cannot be used in a function that
        // returns a pointer.
        if (!QTest::qWaitFor([loader] { return loader->state() != Loader::State::loading; }, 5000))
            return nullptr;
        return page;
    }
    // Static, with what it needs passed as arguments, which are copied into the coroutine frame.
    // `closed` must stay valid until the page has closed.
    static QCoro::Task<> _opener(QWidget* from, Session* session, bool* closed) {
        co_await openAbsencePage(from, session, 31);
        *closed = true;
    }
    // Gives null when no widget of that type and name exists, after logging the name, so that a
    // failing test tells which widget was missing.
    template <typename T> static T* _find(QWidget* page, const QString& name) {
        auto* found = page->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }

private slots:
    // The root page lies under the missed-class page: depth() is 1 while that page is open and 0
    // once it has closed.
    void init() { setUp({.root = u"Home"_s}); }
    void cleanup() { tearDown(); }

    // The expected lists are in reading order and complete, so an extra text fails a row just as a
    // missing one does. `head` and `form` hold the parts that several rows share.
    void shows_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("texts");
        const QStringList head{u"Year 9 Maths"_s, u"Ada Obi · Mon 3 Mar, 9:00 am"_s, u"Status"_s,
                               u"Reason needed"_s};
        const QStringList form{u"Why was the class missed?"_s,
                               u"Ill or injured"_s,
                               u"Medical appointment"_s,
                               u"Other"_s,
                               u"More detail (needed for \"Other\")"_s,
                               u"Send reason"_s};
        QTest::newRow("open, no reason yet")
            << _absence({}) << head + QStringList{u"Give a reason by Fri 7 Mar, 5:00 pm"_s} + form;
        // Null here and a missing key in the next row must look the same: the reply-by line is
        // left out and the form stays.
        QTest::newRow("no reply-by: no second status line")
            << _absence(R"({"reply_by": null})") << head + form;
        QTest::newRow("reply-by absent") << _absence({}, "reply_by") << head + form;
        // The answer still carries its three reasons, so it is "open" alone that decides whether
        // the form appears. The reply-by line remains on a closed class.
        QTest::newRow("closed: no form, whatever the reasons")
            << _absence(R"({"open": false, "label": "Reason given", "reason": "sick"})")
            << QStringList{
                   u"Year 9 Maths"_s,
                   u"Ada Obi · Mon 3 Mar, 9:00 am"_s,
                   u"Status"_s,
                   u"Reason given"_s,
                   u"Give a reason by Fri 7 Mar, 5:00 pm"_s,
                   u"This can no longer be changed here. Speak to the teacher if something is wrong."_s};
        // The text "true" is not the boolean true. The page takes it as closed, while the label
        // from the answer still reads "Reason needed".
        QTest::newRow("open given as text is not open")
            << _absence(R"({"open": "true", "reply_by": null})")
            << head +
                   QStringList{
                       u"This can no longer be changed here. Speak to the teacher if something is wrong."_s};
        // An empty student and a null time leave just the separator, " · ". visibleTexts() drops
        // empty texts, but this one has characters in it and so is listed.
        QTest::newRow("empty parts of the subtitle are still joined")
            << _absence(R"({"student": "", "missed_at": null, "open": false, "reply_by": null})")
            << QStringList{
                   u"Year 9 Maths"_s, u" · "_s, u"Status"_s, u"Reason needed"_s,
                   u"This can no longer be changed here. Speak to the teacher if something is wrong."_s};
    }
    void shows() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, texts);
        server_->on("GET", absencePath, 200, answer);
        AbsencePage* page = _open();
        QVERIFY(page);
        // One level above the root shows that the page was pushed on the stack and did not open
        // some other way.
        QCOMPARE(stack_->depth(), 1);
        QCOMPARE(window_->findChild<QLabel*>(u"page-title-bar-title"_s)->text(), u"Missed class"_s);
        // The title bar belongs to the stack, not to the page.
        QCOMPARE(visibleTexts(page), texts);
    }

    // A reason the school already holds comes back selected, so Send is enabled with nothing
    // touched. The body still carries both keys, with "" for the note that was never typed.
    void reasonGivenIsSelectedAndSentAsIs() {
        server_->on("GET", absencePath, 200,
                    _absence(R"({"reason": "appointment", "label": "Reason given"})"));
        server_->on("POST", reasonPath, 200, R"({"data": {"ok": true}})");
        AbsencePage* page = _open();
        QVERIFY(page);
        QVERIFY(_find<QRadioButton>(page, u"reason-appointment"_s)->isChecked());
        auto* send = _find<QPushButton>(page, u"send-reason"_s);
        QVERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        // Spins the event loop until the POST has been answered and the page has closed. The
        // checks below rely on that having happened.
        QTRY_VERIFY(closed_);
        const auto posts = server_->requestsTo(QString::fromLatin1(reasonPath));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(_dump(posts.first().json()), _dump(Json{{"reason", "appointment"}, {"note", ""}}));
        // Looked for in the window, as the page itself has gone by now.
        QCOMPARE(noticeTexts(window_), QStringList{u"Thank you. The teacher will see your reason."_s});
        QCOMPARE(stack_->depth(), 0);
    }

    void noReasonKeepsSendDisabledUntilOneIsPicked() {
        server_->on("GET", absencePath, 200, _absence({}));
        // The 200 ms delay keeps the request under way while the "Sending..." text and the
        // disabled button are checked.
        server_->on("POST", reasonPath, ScriptedServer::Answer::of(200, R"({"data": null})").after(200ms));
        AbsencePage* page = _open();
        QVERIFY(page);
        auto* send = _find<QPushButton>(page, u"send-reason"_s);
        QVERIFY(!send->isEnabled());
        // A click on a disabled button should do nothing. The short wait gives a request sent by
        // mistake time to reach the server before the count is compared with 0.
        QTest::mouseClick(send, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(server_->requestsTo(QString::fromLatin1(reasonPath)).size(), 0);

        QTest::mouseClick(_find<QRadioButton>(page, u"reason-other"_s), Qt::LeftButton);
        QVERIFY(send->isEnabled());
        _find<QPlainTextEdit>(page, u"note"_s)->setPlainText(u"A family wedding."_s);
        QTest::mouseClick(send, Qt::LeftButton);
        // Compared without waiting: the button must change within the click itself, which is also
        // what stops a second click from sending twice.
        QCOMPARE(send->text(), u"Sending..."_s);
        QVERIFY(!send->isEnabled());
        QTRY_VERIFY(closed_);
        QCOMPARE(_dump(server_->last().json()),
                 _dump(Json{{"reason", "other"}, {"note", "A family wedding."}}));
    }

    // From the keyboard alone: the reason picked with its radio button and
    // sent with Enter; from the note box, where Enter starts a line, Ctrl+Enter.
    void sentFromTheKeyboard_data() {
        // The modifiers travel as an int and are turned back into Qt::KeyboardModifiers at the key
        // press. `focus` is the object name of the widget that gets the final Return.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("note");
        // keyClicks() with an empty text types nothing, so this row expects "note": "" in the
        // body.
        QTest::newRow("Enter on the radio button") << u"reason-other"_s << int(Qt::NoModifier) << QString();
        QTest::newRow("Ctrl+Enter in the note") << u"note"_s << int(Qt::ControlModifier) << u"Wedding"_s;
    }
    void sentFromTheKeyboard() {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        QFETCH(QString, note);
        server_->on("GET", absencePath, 200, _absence({}));
        server_->on("POST", reasonPath, 200, R"({"data": {"ok": true}})");
        AbsencePage* page = _open();
        QVERIFY(page);
        window_->activateWindow();
        // QApplication::focusWidget() is null unless a window of the application is active, so the
        // focus checks have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // The form opens with the keyboard on its first reason.
        QTRY_COMPARE(QApplication::focusWidget(), _find<QRadioButton>(page, u"reason-sick"_s));
        auto* radio = _find<QRadioButton>(page, u"reason-other"_s);
        // Focus alone does not check the radio button; the Space key below does.
        radio->setFocus(Qt::TabFocusReason);
        QTest::keyClick(radio, Qt::Key_Space);
        QVERIFY(radio->isChecked());
        // Looked up as a plain QWidget because it is a radio button in one row and a text box in
        // the other.
        auto* target = page->findChild<QWidget*>(focus);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(target, note);
        QTest::keyClick(target, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(closed_);
        QCOMPARE(_dump(server_->last().json()),
                 _dump(Json{{"reason", "other"}, {"note", note.toStdString()}}));
    }

    // Two refusals in a row: a 422 with field errors, then a 409 with a message alone. The form
    // must survive both, with the choice and the note still in place and the page open.
    void refusalShowsErrorsAndKeepsTheForm() {
        server_->on("GET", absencePath, 200, _absence({}));
        // The once() answers are used up in the order given. Both fields carry the same text here,
        // so that merging equal messages can be seen.
        server_->once("POST", reasonPath, 422, R"({"error": {"code": "validation_failed",
            "message": "Check the form.", "fields": {"note": "Tell the teacher a little more.",
            "reason": "Tell the teacher a little more."}}})");
        server_->once("POST", reasonPath, 409, R"({"error": {"code": "closed",
            "message": "The school no longer accepts a reason for this class."}})");
        AbsencePage* page = _open();
        QVERIFY(page);
        QTest::mouseClick(_find<QRadioButton>(page, u"reason-other"_s), Qt::LeftButton);
        auto* send = _find<QPushButton>(page, u"send-reason"_s);
        QTest::mouseClick(send, Qt::LeftButton);
        // The click has already set "Sending...", so the return of "Send reason" marks the point
        // where the answer has been dealt with.
        QTRY_COMPARE(send->text(), u"Send reason"_s);

        // The distinct messages above the reasons, and the note's own under the note.
        QList<QLabel*> lines = page->findChildren<QLabel*>(u"absence-error"_s);
        // Two field errors with one text make a single line, and the general "Check the form." is
        // not shown beside them.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first()->text(), u"Tell the teacher a little more."_s);
        auto* noteError = _find<QLabel>(page, u"note-error"_s);
        QVERIFY(noteError->isVisible());
        QCOMPARE(noteError->text(), u"Tell the teacher a little more."_s);
        QVERIFY(send->isEnabled());
        QVERIFY(_find<QRadioButton>(page, u"reason-other"_s)->isChecked());
        QVERIFY(!closed_);
        QCOMPARE(noticeTexts(window_), QStringList());

        // A refusal without field errors shows its message alone; the note's error goes.
        _find<QPlainTextEdit>(page, u"note"_s)->setPlainText(u"Wedding."_s);
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(send->text(), u"Send reason"_s);
        // Fetched again, because the error lines of the first refusal need not be the same objects
        // now. noteError is reused on purpose: that label is hidden, not rebuilt.
        lines = page->findChildren<QLabel*>(u"absence-error"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first()->text(), u"The school no longer accepts a reason for this class."_s);
        QVERIFY(!noteError->isVisible());
        QCOMPARE(_find<QPlainTextEdit>(page, u"note"_s)->toPlainText(), u"Wedding."_s);
        QCOMPARE(_dump(server_->last().json()), _dump(Json{{"reason", "other"}, {"note", "Wedding."}}));
    }

    // Three field errors with two distinct texts give two lines: "reason" gives the first, "note"
    // the second, and "other" repeats the first and adds none. Sorted by key, "Too long." would
    // come first, so this also pins the server's order.
    void distinctErrorsInTheOrderMet() {
        server_->on("GET", absencePath, 200, _absence(R"({"reason": "sick"})"));
        server_->on("POST", reasonPath, 422,
                    R"({"error": {"code": "validation_failed", "message": "Check the form.",
            "fields": {"reason": "Pick one of the school's reasons.", "note": "Too long.",
                       "other": "Pick one of the school's reasons."}}})");
        AbsencePage* page = _open();
        QVERIFY(page);
        auto* send = _find<QPushButton>(page, u"send-reason"_s);
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(page->findChildren<QLabel*>(u"absence-error"_s).size(), 2);
        const QList<QLabel*> lines = page->findChildren<QLabel*>(u"absence-error"_s);
        QCOMPARE(lines.at(0)->text(), u"Pick one of the school's reasons."_s);
        QCOMPARE(lines.at(1)->text(), u"Too long."_s);
    }

    void pageGoneBeforeTheAnswerShowsNothing() {
        server_->on("GET", absencePath, 200, _absence(R"({"reason": "sick"})"));
        server_->on("POST", reasonPath, ScriptedServer::Answer::of(200, R"({"data": null})").after(300ms));
        AbsencePage* page = _open();
        QVERIFY(page);
        QTest::mouseClick(_find<QPushButton>(page, u"send-reason"_s), Qt::LeftButton);
        // The request must have reached the server before the page goes, otherwise nothing would
        // be left to answer.
        QTRY_COMPARE(server_->requestsTo(QString::fromLatin1(reasonPath)).size(), 1);
        stack_->popToRoot(); // the back action while the reason is on its way
        QTRY_VERIFY(closed_);
        // Longer than the 300 ms the answer takes, so a thank-you notice shown by mistake would be
        // there by now.
        QTest::qWait(500);
        QCOMPARE(noticeTexts(window_), QStringList());
    }

    // A reason picked or a note typed and not sent: leaving asks to keep it
    // for the run, let it go, or stay; kept, it is back when the missed class
    // is opened again, and leaving again keeps it without asking.
    void leavingWithADraftAsks_data() {
        QTest::addColumn<QString>("answer"); // the button pressed; "" is Escape
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("kept");
        // `kept` has a meaning only where `leaves` is true; the test returns before reading it in
        // the other rows.
        QTest::newRow("keep draft") << u"keep"_s << true << true;
        QTest::newRow("discard") << u"discard"_s << true << false;
        QTest::newRow("cancel") << u"cancel"_s << false << false;
        QTest::newRow("escape") << QString() << false << false;
    }
    void leavingWithADraftAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, leaves);
        QFETCH(bool, kept);
        server_->on("GET", absencePath, 200, _absence({}));
        AbsencePage* page = _open();
        QVERIFY(page);
        QTest::mouseClick(_find<QRadioButton>(page, u"reason-other"_s), Qt::LeftButton);
        _find<QPlainTextEdit>(page, u"note"_s)->setPlainText(u"A family wedding"_s);
        // Escape pressed inside the note box has to act as the back action, not be swallowed by
        // the editor.
        QTest::keyClick(_find<QPlainTextEdit>(page, u"note"_s), Qt::Key_Escape);
        Dialog* dialog = nullptr;
        // The assignment is the condition: it is tried again until a dialog is there, and `dialog`
        // then points to it.
        QTRY_VERIFY((dialog = Dialog::current(window_)));
        QCOMPARE(
            visibleTexts(dialog),
            (QStringList{u"Keep your draft?"_s,
                         u"Your reason has not been sent. ORLAVI can keep it until you close the app, so "
                         u"that it is here when you open this missed class again."_s,
                         u"Discard"_s, u"Cancel"_s, u"Keep draft"_s}));
        if (answer.isEmpty())
            dialog->dismiss();
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::current(window_));
        // Gives the page time to close after the dialog has gone, and in the cancel and escape
        // rows gives a wrong close time to show itself.
        QTest::qWait(50);
        QCOMPARE(closed_, leaves);
        if (!leaves)
            return;
        // Opened again in the same session, which is where a kept draft lives. The server still
        // answers with no reason, so a checked radio button can come from the draft alone.
        page = _open();
        QVERIFY(page);
        QCOMPARE(_find<QRadioButton>(page, u"reason-other"_s)->isChecked(), kept);
        QCOMPARE(_find<QPlainTextEdit>(page, u"note"_s)->toPlainText(),
                 kept ? u"A family wedding"_s : QString());
        QCOMPARE(_find<QWidget>(page, u"reason-draft"_s)->isVisible(), kept);
        if (!kept)
            return;
        // The restored draft counts as kept already, so going back must close the page with no
        // second question.
        stack_->back();
        QTRY_VERIFY(closed_);
        QVERIFY(!Dialog::current(window_));
    }

    void nothingChangedLeavesWithoutAsking() {
        server_->on("GET", absencePath, 200, _absence(R"({"reason": "sick"})"));
        AbsencePage* page = _open();
        QVERIFY(page);
        // Clicking the reason that is already checked leaves the form equal to what was loaded, so
        // there is nothing to ask about.
        QTest::mouseClick(_find<QRadioButton>(page, u"reason-sick"_s), Qt::LeftButton); // the one given
        stack_->back();
        QTRY_VERIFY(closed_);
        QVERIFY(!Dialog::current(window_));
    }

    // Sent, the draft is gone; discarded from the page, the form is as loaded.
    void sentOrDiscardedDraftsGo() {
        // Three visits in one session: the first keeps a draft, the second discards it and then
        // sends a reason, the third must find no draft.
        server_->on("GET", absencePath, 200, _absence({}));
        server_->on("POST", reasonPath, 200, R"({"data": {"ok": true}})");
        AbsencePage* page = _open();
        QVERIFY(page);
        _find<QPlainTextEdit>(page, u"note"_s)->setPlainText(u"Kept"_s);
        QTest::mouseClick(_find<QRadioButton>(page, u"reason-sick"_s), Qt::LeftButton);
        stack_->back();
        QTRY_VERIFY(Dialog::current(window_));
        QTest::mouseClick(Dialog::current(window_)->findChild<QPushButton*>(u"keep"_s), Qt::LeftButton);
        QTRY_VERIFY(closed_);

        page = _open();
        QTest::mouseClick(_find<QPushButton>(page, u"discard-draft"_s), Qt::LeftButton);
        QTRY_VERIFY(Dialog::current(window_));
        QTest::mouseClick(Dialog::current(window_)->findChild<QPushButton*>(u"action"_s), Qt::LeftButton);
        // Waited for, as the form goes back to its loaded state some time after the dialog's
        // button is pressed.
        QTRY_COMPARE(_find<QPlainTextEdit>(page, u"note"_s)->toPlainText(), QString());
        QVERIFY(!_find<QRadioButton>(page, u"reason-sick"_s)->isChecked());
        QVERIFY(!_find<QPushButton>(page, u"send-reason"_s)->isEnabled());
        QVERIFY(!_find<QWidget>(page, u"reason-draft"_s)->isVisible());

        QTest::mouseClick(_find<QRadioButton>(page, u"reason-sick"_s), Qt::LeftButton);
        QTest::mouseClick(_find<QPushButton>(page, u"send-reason"_s), Qt::LeftButton);
        QTRY_VERIFY(closed_); // sent: the page closes without asking
        QVERIFY(!Dialog::current(window_));
        page = _open();
        QVERIFY(!_find<QWidget>(page, u"reason-draft"_s)->isVisible());
    }

    // Leaving while the reason is sent asks; left, it stays a draft until it has
    // arrived, and arrived it is gone.
    void leavingWhileSendingAsks() {
        server_->on("GET", absencePath, 200, _absence({}));
        // The 400 ms delay has to cover the question, the answer to it and the check that the
        // draft is still there.
        server_->on("POST", reasonPath, ScriptedServer::Answer::of(200, R"({"data": null})").after(400ms));
        AbsencePage* page = _open();
        QVERIFY(page);
        QTest::mouseClick(_find<QRadioButton>(page, u"reason-sick"_s), Qt::LeftButton);
        QTest::mouseClick(_find<QPushButton>(page, u"send-reason"_s), Qt::LeftButton);
        stack_->back();
        QTRY_VERIFY(Dialog::current(window_));
        QCOMPARE(visibleTexts(Dialog::current(window_)).value(0), u"Leave while sending?"_s);
        QTest::mouseClick(Dialog::current(window_)->findChild<QPushButton*>(u"leave"_s), Qt::LeftButton);
        QTRY_VERIFY(closed_);
        // Has to be read before the delayed answer arrives, since the draft is dropped then.
        QVERIFY(Drafts::of(session_)->reason(31));
        QTRY_COMPARE(server_->requestsTo(QString::fromLatin1(reasonPath)).size(), 1);
        // The page has closed by now, so clearing the draft must not depend on it still being
        // there.
        QTRY_VERIFY(!Drafts::of(session_)->reason(31));
    }

    void loadFailureOffersRetry() {
        // once() is used up before on(): the first load gets the 404, and the retry gets the
        // class.
        server_->once("GET", absencePath, 404,
                      R"({"error": {"code": "not_found", "message": "This missed class was not found."}})");
        server_->on("GET", absencePath, 200, _absence({}));
        AbsencePage* page = _open();
        QVERIFY(page);
        QCOMPARE(visibleTexts(page), (QStringList{u"This missed class was not found."_s, u"Try again"_s}));
        QTest::mouseClick(_find<QPushButton>(page, u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(showsText(page, u"Send reason"_s));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code is not linked in.
ORLAVI_TEST_MAIN(TestAbsence)
#include "test_absence.moc"
