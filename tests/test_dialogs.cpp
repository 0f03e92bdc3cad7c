// confirm, ask, askSecret and toast: how each dialog closes and what it yields, that
// the page below gets nothing while one is open, and notices in order.

#include "support/harness.h"
#include "support/visible_text.h"

#include "ui/dialogs.h"
#include "ui/page_body.h"
#include "ui/tab_order.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The last string is the label of the action button. The first two appear as title and body, and
// the dialog adds Cancel by itself, as the expected texts in confirmYieldsTrueOnlyForItsAction
// show.
const ConfirmText signOut{u"Sign out?"_s, u"You will need your email and password to sign in again."_s,
                          u"Sign out"_s};
// The trailing true asks for the digits hint on the field. askSecretLayout leaves it out and
// expects the hint to be absent.
const SecretText pinAsk{u"Open the profile"_s, u"Enter the child's PIN."_s, u"PIN"_s, true};

// Both parameters are taken by value, so the task and the shared slot live in the coroutine's own
// frame and outlast the call in run(). The slot stays empty until the awaited task ends, which is
// how a test tells an open dialog from an answered one.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}

} // namespace

// Each test opens a dialog through run(), picks it up at once with Dialog::current(window_),
// closes it with close() or dismiss(), and then waits for the slot that run() returned to fill.
// The waiting matters because the answer may arrive through the event loop, after the click or key
// has been handled. Window and page are built anew for every test and every data row, so no dialog
// or notice carries over.
class TestDialogs : public QObject {
    Q_OBJECT

    QWidget* window_ = nullptr;
    // Owned by window_ through its layout, so it goes when the window is deleted.
    QWidget* page_ = nullptr; // the context a page would pass
    // Counts calls of the page's refresh callback. It shows whether F5 got through to the page.
    int refreshes_ = 0;

    // Starts the dialog without waiting for it. A QCoro task runs at once up to its first
    // suspension and goes on after its handle is dropped, so the dialog is already up when this
    // returns. For askSecret, T is itself an optional: the outer one says that the dialog ended,
    // the inner one whether something was entered.
    template <typename T> std::shared_ptr<std::optional<T>> run(QCoro::Task<T> task) {
        auto out = std::make_shared<std::optional<T>>();
        keep(std::move(task), out);
        return out;
    }

    // How a test closes a dialog, as a user would.
    static void close(Dialog* dialog, const QString& how) {
        // Three words stand for gestures; any other text is taken as the objectName of a button to
        // click. The point (4, 4) lies in the corner of the dialog, which covers the window, and
        // so well away from the centred card. Escape goes to the focused widget first, so it takes
        // the same way up to the dialog as a key pressed while typing.
        if (how == u"outside"_s)
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else if (how == u"escape"_s)
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        else if (how == u"enter"_s)
            QTest::keyClick(dialog->findChild<QLineEdit*>(u"secret"_s), Qt::Key_Return);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(how), Qt::LeftButton);
    }

private slots:
    // Qt Test calls this before each test and again before each data row.
    void init() {
        refreshes_ = 0;
        window_ = new QWidget;
        window_->resize(1000, 700);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        // The callback stands in for a page's reload: it counts the call and returns a task that
        // is already finished, so a refresh never keeps a test waiting.
        page_ = new PageBody({new QLabel(u"Page"_s)}, 720, [this] {
            ++refreshes_;
            return []() -> QCoro::Task<> { co_return; }();
        });
        layout->addWidget(page_);
        window_->show();
        // Until the window is exposed, layout sizes and visibility are not settled, and the
        // geometry checks in the tests would measure too early.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    // Deleting the window takes the page and its other children along. A duration of 0 brings back
    // the usual one: noticeStaysAboutFourSeconds sets none itself and relies on this after the
    // tests that shorten it to 300 ms.
    void cleanup() {
        delete window_;
        setNoticeDuration(0);
    }

    // The value in "how" is handed to close(), so "action" and "cancel" must match the objectNames
    // of the buttons.
    void confirmYieldsTrueOnlyForItsAction_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("action button") << u"action"_s << true;
        QTest::newRow("Cancel") << u"cancel"_s << false;
        QTest::newRow("click outside") << u"outside"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
    }
    void confirmYieldsTrueOnlyForItsAction() {
        QFETCH(QString, how);
        QFETCH(bool, result);
        auto answer = run(confirm(page_, signOut));
        Dialog* dialog = Dialog::current(window_);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), u"confirm"_s);
        // The order counts as well: Cancel comes before the action.
        QCOMPARE(visibleTexts(dialog),
                 (QStringList{u"Sign out?"_s, u"You will need your email and password to sign in again."_s,
                              u"Cancel"_s, u"Sign out"_s}));

        close(dialog, how);
        // Polls while events run, since the coroutine may resume some turns after the click.
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(answer->value(), result);
        // Waited for separately, because the answer can be there before the dialog has left the
        // window.
        QTRY_VERIFY(!Dialog::current(window_));
    }

    void confirmLayout() {
        run(confirm(page_, signOut));
        Dialog* dialog = Dialog::current(window_);
        QCOMPARE(dialog->findChild<QLabel*>(u"dialog-body"_s)->width(), 420);
        auto* cancel = dialog->findChild<QPushButton*>(u"cancel"_s);
        auto* action = dialog->findChild<QPushButton*>(u"action"_s);
        // QRect::right() is the last column inside the button, so a strict comparison means that
        // the two do not overlap.
        QVERIFY(cancel->geometry().right() < action->geometry().left());
        QVERIFY(cancel->isFlat());
        QVERIFY(action->property("primary").toBool());
        // Centred over the whole window, which it covers.
        QCOMPARE(dialog->geometry(), window_->rect());
        // For a window 1000 wide both sides should be 499, since QRect halves the sum of its first
        // and last column, 0 + 999, and rounds down.
        QCOMPARE(dialog->card()->geometry().center().x(), window_->rect().center().x());
        dialog->dismiss();
    }

    // A caller awaiting confirm must not hang when its window is destroyed under the dialog. The
    // task has to end, and with false, so that the action is not taken.
    void confirmEndsWhenTheWindowGoes() {
        auto answer = run(confirm(page_, signOut));
        delete window_;
        // Cleared at once: a failed check below returns from the test early, and cleanup would
        // otherwise delete the same window again.
        window_ = nullptr;
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(answer->value(), false);
        window_ = new QWidget; // for cleanup
    }

    void pageBelowGetsNothingWhileOpen() {
        auto answer = run(confirm(page_, signOut));
        Dialog* dialog = Dialog::current(window_);
        window_->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks need this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QTest::keyClick(dialog, Qt::Key_F5);
        QCOMPARE(refreshes_, 0);
        // isAncestorOf does not count the widget itself, hence the second half of the condition.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog);
        // Tab stays inside the dialog.
        for (int i = 0; i < 5; ++i) {
            // Five presses are more than the two buttons can take, so the focus has to wrap around
            // at least once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == dialog);
        }
        // The scrim takes the click meant for the page, and the dialog closes.
        QWidget* underneath = window_->childAt(window_->rect().center());
        // Asks the window what lies at its centre, where the page would be hit if nothing covered
        // it.
        QVERIFY(underneath == dialog || dialog->isAncestorOf(underneath));
        dialog->dismiss();
        QTRY_VERIFY(answer->has_value());
        // The same key now reaches the page. Without this check, the zero above could just as well
        // mean that F5 never worked.
        QTest::keyClick(page_, Qt::Key_F5);
        QCOMPARE(refreshes_, 1);
    }

    // A screen reader cannot wander from the card into the page under it: the
    // page reads as unavailable and takes no focus while a dialog is open, and
    // comes back as it was (a control turned off by its page stays off) when
    // the last dialog over it closes, in whatever order they close.
    void thePageUnderADialogIsOutOfReach() {
        auto* button = new QPushButton(u"Open"_s);
        auto* off = new QPushButton(u"Hand in"_s);
        // Turned off by the page itself, before any dialog. Enabling everything again when the
        // dialog closes would wrongly turn this one on.
        off->setEnabled(false);
        page_->layout()->addWidget(button);
        page_->layout()->addWidget(off);
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QTRY_VERIFY(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);
        // Fetched once and kept: state() is worked out anew on each call, so the same interface
        // shows the page going out of reach and coming back.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        QVERIFY(!spoken->state().disabled);

        auto single = run(confirm(page_, signOut));
        Dialog* dialog = Dialog::current(window_);
        QVERIFY(spoken->state().disabled);
        // Asks for the focus directly, as a screen reader could, rather than by Tab or mouse.
        button->setFocus(Qt::OtherFocusReason);
        QVERIFY(!button->hasFocus());
        // The block must stop at the page. If it spread to the dialog, nothing on the screen could
        // be used.
        QVERIFY(!QAccessible::queryAccessibleInterface(dialog)->state().disabled);
        dialog->dismiss();
        QTRY_VERIFY(single->has_value());
        QVERIFY(!spoken->state().disabled);
        QVERIFY(!off->isEnabled());
        // The focus returns to the control that had it before the dialog opened.
        QCOMPARE(QApplication::focusWidget(), button);

        // A second dialog over the first blocks it too; closing the lower one
        // first leaves the page blocked until the upper one goes.
        auto first = run(confirm(page_, signOut));
        // Taken before the second dialog opens, because from then on current() gives the upper
        // one.
        Dialog* lower = Dialog::current(window_);
        auto second = run(ask(page_, AskText{u"Leave?"_s, u"Unsaved."_s, {{u"Stay"_s, u"stay"_s, true}}}));
        Dialog* upper = Dialog::current(window_);
        QVERIFY(upper != lower);
        // The lower dialog is treated like the page: out of reach while another lies over it.
        QVERIFY(!lower->isEnabled());
        lower->dismiss();
        QTRY_VERIFY(first->has_value());
        // The lower dialog is gone but the page must stay blocked, so closing one dialog may not
        // simply enable what is below.
        QVERIFY(spoken->state().disabled);
        QVERIFY(!button->hasFocus());
        upper->dismiss();
        QTRY_VERIFY(second->has_value());
        QVERIFY(!spoken->state().disabled);
        QVERIFY(!off->isEnabled());
    }

    // ask: the objectName of the button pressed; Enter presses the filled (safe)
    // one; Escape and a click outside yield "".
    void askYieldsTheChoicePressed_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("leave") << u"leave"_s << u"leave"_s;
        QTest::newRow("stay") << u"stay"_s << u"stay"_s;
        // This text is no word that close() knows; the test handles it itself.
        QTest::newRow("Enter presses the safe choice") << u"enter on the dialog"_s << u"stay"_s;
        QTest::newRow("Escape") << u"escape"_s << QString();
        QTest::newRow("click outside") << u"outside"_s << QString();
    }
    void askYieldsTheChoicePressed() {
        QFETCH(QString, how);
        QFETCH(QString, result);
        // A choice is its label, its objectName, which is also the answer, and whether it is the
        // filled one that Enter presses. Leave omits the last and comes out flat.
        AskText text{.title = u"Leave while sending?"_s,
                     .body = u"Your work is still being sent."_s,
                     .choices = {{u"Leave"_s, u"leave"_s}, {u"Stay"_s, u"stay"_s, true}}};
        auto answer = run(ask(page_, std::move(text)));
        Dialog* dialog = Dialog::current(window_);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), u"ask"_s);
        QCOMPARE(visibleTexts(dialog),
                 (QStringList{u"Leave while sending?"_s, u"Your work is still being sent."_s, u"Leave"_s,
                              u"Stay"_s}));
        QVERIFY(dialog->findChild<QPushButton*>(u"leave"_s)->isFlat());
        QVERIFY(dialog->findChild<QPushButton*>(u"stay"_s)->property("primary").toBool());
        // The "enter" of close() types into the secret field, which this dialog does not have, so
        // Return goes to the dialog itself.
        if (how == u"enter on the dialog"_s)
            QTest::keyClick(dialog, Qt::Key_Return);
        else
            close(dialog, how);
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(answer->value(), result);
        QTRY_VERIFY(!Dialog::current(window_));
    }

    void askSecretYieldsWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        // An optional, because an empty entry confirmed with Continue is an answer, while Cancel,
        // Escape and a click outside give no value at all.
        QTest::addColumn<std::optional<QString>>("result");
        QTest::newRow("Continue on an empty field") << QString() << u"continue"_s << std::optional(QString());
        QTest::newRow("Continue, spaces kept")
            << u" 12 34 "_s << u"continue"_s << std::optional(u" 12 34 "_s);
        // The digits hint only suggests a keyboard. Letters are accepted and returned as typed.
        QTest::newRow("letters with a digits hint") << u"ab12"_s << u"enter"_s << std::optional(u"ab12"_s);
        QTest::newRow("Cancel") << u"1234"_s << u"cancel"_s << std::optional<QString>();
        QTest::newRow("Escape") << u"1234"_s << u"escape"_s << std::optional<QString>();
        QTest::newRow("click outside") << u"1234"_s << u"outside"_s << std::optional<QString>();
    }
    void askSecretYieldsWhatWasTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(std::optional<QString>, result);
        auto answer = run(askSecret(page_, pinAsk));
        Dialog* dialog = Dialog::current(window_);
        QCOMPARE(dialog->objectName(), u"ask-secret"_s);
        auto* field = dialog->findChild<QLineEdit*>(u"secret"_s);
        // The field has the focus from the start, so typing needs no click first.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->inputMethodHints() & Qt::ImhPreferNumbers);

        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        close(dialog, how);
        QTRY_VERIFY(answer->has_value());
        // value() opens the outer optional; what is compared is the inner one, which may itself be
        // empty.
        QCOMPARE(answer->value(), result);
    }

    void askSecretLayout() {
        run(askSecret(page_, {u"Back to the parent account"_s,
                              u"A parent enters their ORLAVI password to leave this profile."_s,
                              u"Parent password"_s}));
        Dialog* dialog = Dialog::current(window_);
        auto* field = dialog->findChild<QLineEdit*>(u"secret"_s);
        QTest::keyClicks(field, u"pw"_s);
        // The typed "pw" is seen as two bullets, so this also checks that the password is not
        // shown.
        QCOMPARE(visibleTexts(dialog),
                 (QStringList{u"Back to the parent account"_s,
                              u"A parent enters their ORLAVI password to leave this profile."_s,
                              u"Parent password"_s, u"••"_s, u"Cancel"_s, u"Continue"_s}));
        QCOMPARE(field->width(), 380);
        QVERIFY(!(field->inputMethodHints() & Qt::ImhPreferNumbers));
        auto* body = dialog->findChild<QLabel*>(u"dialog-body"_s);
        // The two may have different parents, so both left edges are mapped to the dialog before
        // they are compared.
        QCOMPARE(field->mapTo(dialog, QPoint()).x(), body->mapTo(dialog, QPoint()).x());
        dialog->dismiss();
    }

    void noticesFollowOneAnother() {
        setNoticeDuration(300);
        toast(page_, u"Handed in. Well done."_s);
        toast(page_, u"Could not open your web browser."_s);
        // noticeTexts lists the notice on show and those waiting, in order, while showsText looks
        // at what is visible now.
        QCOMPARE(noticeTexts(window_),
                 (QStringList{u"Handed in. Well done."_s, u"Could not open your web browser."_s}));
        QVERIFY(showsText(window_, u"Handed in. Well done."_s));
        QVERIFY(!showsText(window_, u"Could not open your web browser."_s));

        auto* notice = window_->findChild<QLabel*>(u"toast"_s);
        QCOMPARE(notice->width(), 480);
        QCOMPARE(notice->geometry().center().x(), window_->rect().center().x());
        // QRect::bottom() is the last row inside the notice. In a window 700 high that is 675,
        // which leaves rows 676 to 699, 24 of them, free below.
        QCOMPARE(notice->geometry().bottom(), window_->height() - 24 - 1);

        QTRY_VERIFY(showsText(window_, u"Could not open your web browser."_s));
        QVERIFY(!showsText(window_, u"Handed in. Well done."_s));
        QTRY_COMPARE(noticeTexts(window_), QStringList());
        QTRY_VERIFY(!showsText(window_, u"Could not open your web browser."_s));
    }

    void noticeFitsANarrowWindow() {
        window_->resize(400, 500);
        toast(page_, u"Account reactivated."_s);
        auto* notice = window_->findChild<QLabel*>(u"toast"_s);
        // The usual width of 480 does not fit into 400, so the notice takes the window's width
        // less 32, here 368.
        QCOMPARE(notice->width(), 400 - 32);
    }

    // A notice with actions: its buttons at its right, reached with Tab; it
    // stays while the keyboard is on it, and an action closes it.
    void noticeWithActions() {
        setNoticeDuration(300);
        int opened = 0;
        QList<NoticeAction> actions;
        // An action is its label, the objectName of its button and what to run. The second one has
        // nothing to run, and is never pressed here.
        actions.append({u"Open"_s, u"toast-open"_s, [&opened] { ++opened; }});
        actions.append({u"Show in folder"_s, u"toast-show-in-folder"_s, {}});
        toast(page_, u"Saved to /home/ada/Downloads/a.ics"_s, std::move(actions));
        auto* open = window_->findChild<QPushButton*>(u"toast-open"_s);
        QVERIFY(open && open->isVisible());
        QVERIFY(TabOrder::chain(window_).contains(open));
        auto* notice = open->parentWidget();
        QCOMPARE(notice->width(), 480);
        QCOMPARE(notice->geometry().bottom(), window_->height() - 24 - 1);
        QVERIFY(showsText(window_, u"Saved to /home/ada/Downloads/a.ics"_s));

        open->setFocus();
        QTest::qWait(900); // well past its time, yet the keyboard is on it
        // The wait was three times the duration set above, so the notice would have gone had the
        // focus not held it.
        QCOMPARE(noticeTexts(window_), QStringList{u"Saved to /home/ada/Downloads/a.ics"_s});
        QTest::keyClick(open, Qt::Key_Space);
        QCOMPARE(opened, 1);
        QTRY_COMPARE(noticeTexts(window_), QStringList());
    }

    // Checks the usual duration from both sides: still there after 3.5 seconds, gone within about
    // 1.5 more.
    void noticeStaysAboutFourSeconds() {
        toast(page_, u"Saved."_s);
        QTest::qWait(3500);
        QVERIFY(showsText(window_, u"Saved."_s));
        QTRY_VERIFY_WITH_TIMEOUT(!showsText(window_, u"Saved."_s), 1500);
    }
};

ORLAVI_TEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
