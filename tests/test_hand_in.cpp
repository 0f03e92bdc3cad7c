// Nothing a learner hands in is lost or sent twice: an answer lost on the way
// is checked with the service before sending again is offered, leaving while
// work is sent asks first, what is typed and picked is kept for the run as a
// draft (or let go, when asked), and files come from the file manager as well
// as from the chooser.

#include "learning/assignments.h"
#include "learning/drafts.h"
#include "learning/hand_in.h"

#include "session/session.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/section.h"
#include "ui/unsent_work.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char* assignmentPath = "/api/v1/schools/north/assignments/5";
const char* submitPath = "/api/v1/schools/north/assignments/5/submit";

Json _assignment(const Json& more = Json::object()) {
    Json a = Json::parse(R"({"id": 5, "title": "Fractions worksheet", "due_at": "2025-03-05T15:05:00",
        "max_score": 20, "allow_late": false, "instructions": "Answer all questions.", "files": [],
        "open": true, "status": "open", "submission_type": "both", "submission": null})");
    a.update(more);
    return a;
}

Json _submission(int revision, bool late = false) {
    Json s = Json::parse(R"({"submitted_at": "2025-03-03T09:30:00", "marked": false, "score": null,
        "feedback": "", "body": "Handed in text", "can_change": true, "files": []})");
    s["revision"] = revision;
    s["late"] = late;
    s["submitted_at"] = "2025-03-0" + std::to_string(2 + revision) + "T09:30:00";
    return s;
}

QStringList _errorLines(QWidget* form) {
    QStringList lines;
    for (QLabel* line : form->findChildren<QLabel*>(u"hand-in-error"_s))
        lines << line->text();
    return lines;
}

const QString offline = u"Could not reach ORLAVI. Check your internet connection and try again."_s;

} // namespace

class TestHandIn : public QObject, PageFixture {
    Q_OBJECT

private:
    QPointer<AssignmentPage> page_;
    bool closed_ = false;

    // Opens assignment 5 on top of a list, as the assignments page does.
    AssignmentPage* _open() {
        closed_ = false;
        _push(stack_, session_, &closed_);
        page_ = stack_->findChild<AssignmentPage*>();
        return page_ && waitLoaded(page_) ? page_.data() : nullptr;
    }
    static QCoro::Task<> _push(PageStack* stack, Session* session, bool* closed) {
        co_await stack->push(new AssignmentPage(session, u"north"_s, 5), AssignmentPage::title());
        *closed = true;
    }
    HandInForm* _form() const { return page_ ? page_->findChild<HandInForm*>() : nullptr; }
    QPlainTextEdit* _answer() const { return page_->findChild<QPlainTextEdit*>(u"answer"_s); }
    QPushButton* _button(const QString& name) const { return page_->findChild<QPushButton*>(name); }
    // The dialog in front, once it is there.
    Dialog* _dialog() {
        Dialog* dialog = nullptr;
        QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 3000);
        return dialog;
    }
    void _answerDialog(const QString& button) {
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        if (button.isEmpty()) {
            dialog->dismiss();
            return;
        }
        auto* pressed = dialog->findChild<QPushButton*>(button);
        QVERIFY2(pressed, qPrintable(button));
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    // The question's answer reaches the page on the next turns of the event loop.
    static void _settle() { QTest::qWait(50); }
    void _pick(const QString& name, const QByteArray& bytes) {
        platform_->chooser().answers.append({UploadFile{name, bytes}});
        QTest::mouseClick(_button(u"add-files"_s), Qt::LeftButton);
        QTRY_VERIFY(!_form()->picked().isEmpty() && _form()->picked().last().name == name);
    }

private slots:
    void init() { setUp({.window = {1280, 820}, .root = u"Assignments"_s, .deadline = 400ms}); }
    void cleanup() { tearDown(); }

    // --- an answer lost on the way ---

    // The post times out or its connection drops: the assignment is fetched
    // again, and work that reached the service shows as handed in, with its
    // notice, instead of being offered to send twice.
    void lostAnswerIsCheckedFirst_data() {
        QTest::addColumn<Json>("before"); // the submission when the form opened
        QTest::addColumn<ScriptedServer::Answer>("post");
        QTest::addColumn<Json>("after");     // the submission the service has afterwards
        QTest::addColumn<QString>("notice"); // empty: not handed in, the error shows
        const auto late = ScriptedServer::Answer::of(200, dataAnswer(Json::object())).after(2s);
        QTest::newRow("answer too late, first hand-in stored")
            << Json() << late << _submission(1) << u"Handed in. Well done."_s;
        QTest::newRow("answer too late, changes stored")
            << _submission(1) << late << _submission(2) << u"Your changes have been handed in."_s;
        QTest::newRow("answer too late, stored late")
            << Json() << late << _submission(1, true) << u"Handed in (late)."_s;
        QTest::newRow("connection dropped, nothing stored")
            << Json() << ScriptedServer::Answer::dropped() << Json() << QString();
        QTest::newRow("connection dropped, the earlier work unchanged")
            << _submission(1) << ScriptedServer::Answer::dropped() << _submission(1) << QString();
    }
    void lostAnswerIsCheckedFirst() {
        QFETCH(Json, before);
        QFETCH(ScriptedServer::Answer, post);
        QFETCH(Json, after);
        QFETCH(QString, notice);
        server_->once("GET", assignmentPath, 200, dataAnswer(_assignment({{"submission", before}})));
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment({{"submission", after}})));
        server_->on("POST", submitPath, post);
        QVERIFY(_open());
        _answer()->setPlainText(u"My answer"_s);
        _pick(u"work.pdf"_s, "%PDF");
        QTest::mouseClick(_button(u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(server_->requestsTo(QString::fromLatin1(assignmentPath)).size() >= 2, true,
                                  5000);
        if (notice.isEmpty()) {
            QTRY_VERIFY(!_form()->isBusy());
            QCOMPARE(_errorLines(_form()), QStringList{offline});
            QCOMPARE(_answer()->toPlainText(), u"My answer"_s);
            QCOMPARE(_form()->picked().size(), 1);
            QVERIFY(_button(u"hand-in"_s)->isEnabled());
        } else {
            QTRY_COMPARE(noticeTexts(window_), QStringList{notice});
            QTRY_VERIFY(page_->findChild<Section*>(u"your-work"_s));
            QVERIFY(waitLoaded(page_));
            QTRY_VERIFY(_form() && !_form()->isBusy());
            QVERIFY(_errorLines(_form()).isEmpty());
            QVERIFY(_form()->picked().isEmpty());
            QVERIFY(!Drafts::of(session_)->handIn(u"north"_s, 5));
        }
        QCOMPARE(server_->requestsTo(QString::fromLatin1(submitPath)).size(), 1);
    }

    // A refusal is an answer: nothing is fetched again.
    void refusalIsNotCheckedAgain() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        server_->on("POST", submitPath, 422,
                    errorAnswer("closed", "Your teacher has closed this assignment."));
        QVERIFY(_open());
        _answer()->setPlainText(u"My answer"_s);
        QTest::mouseClick(_button(u"hand-in"_s), Qt::LeftButton);
        QTRY_VERIFY(!_form()->isBusy() && server_->requestsTo(QString::fromLatin1(submitPath)).size() == 1);
        QCOMPARE(_errorLines(_form()), QStringList{u"Your teacher has closed this assignment."_s});
        QCOMPARE(server_->requestsTo(QString::fromLatin1(assignmentPath)).size(), 1);
    }

    // --- leaving while work is sent ---

    void leavingWhileSendingAsks() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        QVERIFY(_open());
        _answer()->setPlainText(u"Half sent"_s);
        _pick(u"scan.pdf"_s, QByteArray(12 * 1024 * 1024, 's'));
        // The service stops reading: the upload stays on its way.
        server_->readSlowly(0, 20ms);
        QTest::mouseClick(_button(u"hand-in"_s), Qt::LeftButton);
        QVERIFY(_form()->isBusy());

        // Escape asks; staying is the choice under Enter, and Escape stays too.
        QTest::keyClick(_answer(), Qt::Key_Escape);
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QCOMPARE(visibleTexts(dialog),
                 (QStringList{
                     u"Leave while sending?"_s,
                     u"Your work is still being sent. If you leave now, sending stops and it is not handed "
                     u"in. It stays here as a draft until you close ORLAVI."_s,
                     u"Leave"_s, u"Stay"_s}));
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!Dialog::current(window_));
        QVERIFY(page_);
        QVERIFY(_form()->isBusy());
        QCOMPARE(stack_->depth(), 1);
        _settle();
        stack_->back();
        _answerDialog(QString()); // Escape in the question
        QTRY_VERIFY(!Dialog::current(window_));
        _settle();
        QCOMPARE(stack_->depth(), 1);

        stack_->back();
        _answerDialog(u"leave"_s);
        QTRY_VERIFY(closed_);
        QTRY_VERIFY(!page_);
        // Sending stopped: once the service reads again it finds the upload cut off.
        server_->readSlowly(-1, 0ms);
        QTRY_COMPARE(server_->openConnections(), 0);
        QVERIFY(server_->requestsTo(QString::fromLatin1(submitPath)).isEmpty());
        // What was being sent is a draft now.
        const std::optional<HandInDraft> kept = Drafts::of(session_)->handIn(u"north"_s, 5);
        QVERIFY(kept);
        QCOMPARE(kept->body, u"Half sent"_s);
        QCOMPARE(kept->picked.size(), 1);
    }

    // Pressing "Hand in" disables it: the keyboard goes to "Cancel", not on to
    // the top bar, so Escape still asks before leaving; and back afterwards.
    void focusStaysOnTheFormWhileSending() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        QVERIFY(_open());
        _answer()->setPlainText(u"Mine"_s);
        server_->on("POST", submitPath, 422, errorAnswer("invalid", "Not yet."));
        server_->readSlowly(0, 20ms); // the post stays on its way until the service reads again
        QPushButton* send = _button(u"hand-in"_s);
        send->setFocus();
        QTest::keyClick(send, Qt::Key_Space);
        QVERIFY(_form()->isBusy());
        QCOMPARE(QApplication::focusWidget(), _button(u"cancel-hand-in"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(Dialog::current(window_));
        _answerDialog(u"stay"_s);
        server_->readSlowly(-1, 0ms);
        QTRY_VERIFY(!_form()->isBusy());
        QCOMPARE(QApplication::focusWidget(), send);
    }

    // --- drafts for the run ---

    // Leaving with something typed asks: keep it for the run, let it go, or stay.
    void leavingWithADraftAsks_data() {
        QTest::addColumn<QString>("answer"); // the button pressed; "" is Escape
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("kept");
        QTest::newRow("keep draft") << u"keep"_s << true << true;
        QTest::newRow("discard") << u"discard"_s << true << false;
        QTest::newRow("cancel") << u"cancel"_s << false << false;
        QTest::newRow("escape") << QString() << false << false;
    }
    void leavingWithADraftAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, leaves);
        QFETCH(bool, kept);
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment({{"submission", _submission(1)}})));
        QVERIFY(_open());
        _answer()->setPlainText(u"Second thoughts"_s);
        _pick(u"page3.png"_s, "PNG");
        QTest::keyClick(_answer(), Qt::Key_Escape);
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        QCOMPARE(
            visibleTexts(dialog),
            (QStringList{u"Keep your draft?"_s,
                         u"Your work has not been handed in. ORLAVI can keep it until you close the app, so "
                         u"that it is here when you open this assignment again."_s,
                         u"Discard"_s, u"Cancel"_s, u"Keep draft"_s}));
        _answerDialog(answer);
        QTRY_VERIFY(!Dialog::current(window_));
        if (!leaves) {
            QVERIFY(!closed_);
            QCOMPARE(stack_->depth(), 1);
            QCOMPARE(_answer()->toPlainText(), u"Second thoughts"_s);
            return;
        }
        QTRY_VERIFY(closed_);
        QCOMPARE(bool(Drafts::of(session_)->handIn(u"north"_s, 5)), kept);

        // Opened again in this run: the draft is back, said so, and leaving keeps it without asking.
        QVERIFY(_open());
        QCOMPARE(_answer()->toPlainText(), kept ? u"Second thoughts"_s : u"Handed in text"_s);
        QCOMPARE(_form()->picked().size(), kept ? 1 : 0);
        QCOMPARE(_form()->isRestored(), kept);
        QCOMPARE(page_->findChild<QWidget*>(u"hand-in-draft"_s)->isVisible(), kept);
        if (!kept)
            return;
        stack_->back();
        QTRY_VERIFY(closed_);
        QVERIFY(!Dialog::current(window_));
        QVERIFY(Drafts::of(session_)->handIn(u"north"_s, 5));
    }

    void nothingTypedLeavesWithoutAsking() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment({{"submission", _submission(1)}})));
        QVERIFY(_open());
        _answer()->setPlainText(u"Handed in text"_s); // the same as handed in
        stack_->back();
        QTRY_VERIFY(closed_);
        QVERIFY(!Dialog::current(window_));
        QVERIFY(!Drafts::of(session_)->handIn(u"north"_s, 5));
    }

    void keptDraftCanBeDiscarded() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        QVERIFY(_open());
        _answer()->setPlainText(u"A draft"_s);
        stack_->back();
        _answerDialog(u"keep"_s);
        QTRY_VERIFY(closed_);
        QVERIFY(_open());
        QCOMPARE(_answer()->toPlainText(), u"A draft"_s);
        QTest::mouseClick(_button(u"discard-draft"_s), Qt::LeftButton);
        _answerDialog(u"action"_s); // "Discard your draft?"
        QTRY_COMPARE(_answer()->toPlainText(), QString());
        QVERIFY(!_form()->isRestored());
        QVERIFY(!page_->findChild<QWidget*>(u"hand-in-draft"_s)->isVisible());
        QVERIFY(!Drafts::of(session_)->handIn(u"north"_s, 5));
    }

    // Sent: the draft is gone. Handed in since it was kept (its answer lost):
    // it is let go rather than offered again.
    void sentOrOvertakenDraftsGo() {
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        server_->on("POST", submitPath, 200, dataAnswer(Json::object()));
        QVERIFY(_open());
        _answer()->setPlainText(u"A draft"_s);
        stack_->back();
        _answerDialog(u"keep"_s);
        QTRY_VERIFY(closed_);
        QVERIFY(_open());
        QTest::mouseClick(_button(u"hand-in"_s), Qt::LeftButton);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Handed in. Well done."_s});
        QVERIFY(!Drafts::of(session_)->handIn(u"north"_s, 5));

        clearNotices(window_);
        stack_->popToRoot();
        QTRY_VERIFY(closed_);
        HandInDraft draft;
        draft.title = u"Fractions worksheet"_s;
        draft.body = u"Kept before it was handed in"_s;
        Drafts::of(session_)->keepHandIn(u"north"_s, 5, draft);
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment({{"submission", _submission(1)}})));
        QVERIFY(_open());
        QCOMPARE(_answer()->toPlainText(), u"Handed in text"_s);
        QTRY_COMPARE(
            noticeTexts(window_),
            QStringList{
                u"Your work was handed in after this draft was kept, so the draft has been let go."_s});
        QVERIFY(!Drafts::of(session_)->handIn(u"north"_s, 5));
    }

    // Drafts belong to the account that made them: another account finds
    // none, the same one signed in again (or back from a child's profile)
    // finds its own; the question before closing names another's by no title.
    void draftsBelongToTheirAccount() {
        signIn(Json{{"id", 1}, {"name", "Ada"}, {"roles", Json::array({"learner"})}});
        Drafts* drafts = Drafts::of(session_);
        HandInDraft draft;
        draft.title = u"Fractions worksheet"_s;
        draft.body = u"Ada's"_s;
        drafts->keepHandIn(u"north"_s, 5, draft);
        drafts->keepReason(31, ReasonDraft{u"Year 9 Maths"_s, u"sick"_s, u"Flu"_s});
        QCOMPARE(UnsentWork::lines(), (QStringList{u"Your work for “Fractions worksheet”"_s,
                                                   u"Your reason for missing “Year 9 Maths”"_s}));
        signIn(Json{{"id", 2}, {"name", "Bola"}, {"roles", Json::array({"learner"})}});
        QVERIFY(!drafts->handIn(u"north"_s, 5));
        QVERIFY(!drafts->reason(31));
        QCOMPARE(UnsentWork::lines(), QStringList{u"Work of another account signed in earlier"_s});
        signIn(Json{{"id", 1}, {"name", "Ada"}, {"roles", Json::array({"learner"})}});
        QCOMPARE(drafts->handIn(u"north"_s, 5)->body, u"Ada's"_s);
        QCOMPARE(drafts->reason(31)->note, u"Flu"_s);
    }

    // --- files from the file manager ---

    void filesDroppedFromTheFileManager_data() {
        QTest::addColumn<QString>("target"); // "form" or "answer" (the text box)
        QTest::newRow("onto the form") << u"form"_s;
        QTest::newRow("onto the answer box") << u"answer"_s;
    }
    void filesDroppedFromTheFileManager() {
        QFETCH(QString, target);
        server_->on("GET", assignmentPath, 200, dataAnswer(_assignment()));
        QVERIFY(_open());
        QTemporaryDir dir;
        const QString a = dir.filePath(u"essay.docx"_s), b = dir.filePath(u"chart.png"_s);
        for (const auto& [path, bytes] :
             {std::pair(a, QByteArray("DOCX")), std::pair(b, QByteArray("PNG"))}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QWidget* onto = target == u"form"_s ? static_cast<QWidget*>(_form()) : _answer()->viewport();
        const QPoint at = onto->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(_form()->picked().size(), 2);
        QCOMPARE(_form()->picked()[0].name, u"essay.docx"_s);
        QCOMPARE(_form()->picked()[0].bytes, QByteArray("DOCX"));
        QCOMPARE(_form()->picked()[1].name, u"chart.png"_s);
        QCOMPARE(_answer()->toPlainText(), QString()); // not typed in as addresses
        QTRY_COMPARE(_form()->findChildren<QWidget*>(u"picked-file"_s).size(), 2);
    }

    void dropsThatCannotBeAdded_data() {
        QTest::addColumn<QString>("type"); // submission_type
        QTest::addColumn<QString>("what"); // "folder", "web address" or "file"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a folder") << u"both"_s << u"folder"_s << true;
        QTest::newRow("a web address") << u"both"_s << u"web address"_s << false;
        QTest::newRow("text-only work") << u"text"_s << u"file"_s << false;
    }
    void dropsThatCannotBeAdded() {
        QFETCH(QString, type);
        QFETCH(QString, what);
        QFETCH(bool, accepted);
        server_->on("GET", assignmentPath, 200,
                    dataAnswer(_assignment({{"submission_type", type.toStdString()}})));
        QVERIFY(_open());
        QTemporaryDir dir;
        QFile file(dir.filePath(u"a.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QMimeData mime;
        mime.setUrls({what == u"folder"_s        ? QUrl::fromLocalFile(dir.path())
                      : what == u"web address"_s ? QUrl(u"https://example.org/a.txt"_s)
                                                 : QUrl::fromLocalFile(file.fileName())});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(_form(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(_form(), &drop);
        if (what == u"folder"_s)
            QTRY_COMPARE(noticeTexts(window_),
                         QStringList{u"Could not add "_s + QFileInfo(dir.path()).fileName() +
                                     u": only files that can be read are added."_s});
        QTest::qWait(50);
        QVERIFY(_form()->picked().isEmpty());
    }
};

ORLAVI_TEST_MAIN(TestHandIn)
#include "test_hand_in.moc"
