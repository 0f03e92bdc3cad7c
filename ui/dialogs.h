#pragma once
// Asking before a consequential action, reporting an outcome, and asking for a
// password or PIN. Dialogs are modal cards over the window (a dimmed scrim
// around them); they never run a nested event loop: the functions open them and
// await their `finished` signal.
//
//   ConfirmText text{.title = u"Sign out?"_s, .body = ..., .action = u"Sign out"_s};
//   const bool sure = co_await confirm(this, std::move(text));
//   SecretText ask{.title = ..., .body = ..., .label = u"PIN"_s, .digits = true};
//   const auto pin = co_await askSecret(this, std::move(ask));
//   AskText leave{.title = ..., .body = ..., .choices = {{u"Leave"_s, u"leave"_s}, {u"Stay"_s, u"stay"_s,
//   true}}}; const QString answer = co_await ask(this, std::move(leave));   // "leave", "stay", or ""
//   (Escape)
//
// Name the texts first: g++ 12 destroys a braced temporary inside a co_await
// expression twice.
//   toast(this, u"Account reactivated."_s);
//
// Tests answer a dialog by finding it in the window (Dialog::current(window), or
// findChild<Dialog*>("confirm") / ("ask-secret")) and pressing its buttons
// ("cancel", "action" / "continue"), typing into its field ("secret"), pressing
// Escape, or clicking its scrim (Dialog::dismiss()).

#include "orlavi_export.h"
#include "ui/focus_keeper.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// A modal card over the whole window. open() shows it; accept(), reject() or a
// click outside the card (or Escape) closes it, emits `finished` once and deletes
// it later. Destroyed before closing (the window went away), it counts as
// dismissed for whoever awaits it (see awaitDialog).
class Dialog : public QWidget {
    Q_OBJECT
public:
    enum Result { dismissed = -1, rejected = 0, accepted = 1 };

    // The dialog belongs to `context`'s window.
    Dialog(QWidget* context, const QString& title, int contentWidth);
    ~Dialog() override;

    QVBoxLayout* content() const { return content_; } // the column under the heading
    // Adds a button at the bottom right, after those added before.
    QPushButton* addButton(const QString& text, bool filled, const QString& objectName);

    void open();
    void done(int result);
    void accept() { done(accepted); }
    void reject() { done(rejected); }
    void dismiss() { done(dismissed); } // what a click outside or Escape does
    bool isFinished() const { return finished_; }

    // While busy (the work its agreeing button started is running) the dialog
    // stays: its buttons are off, and Escape or a click outside do nothing.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    QWidget* card() const { return card_; }

    // The dialog in front over `window`, or null.
    static Dialog* current(QWidget* window);

signals:
    void finished(int result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _fitWindow();
    // While the card is up the rest of the window is out of reach for screen
    // readers too, as it is for the pointer (the scrim) and Tab (the card keeps it).
    void _blockWindow();
    void _unblockWindow();

    QWidget* card_;
    QVBoxLayout* content_;
    class QHBoxLayout* buttons_;
    QPointer<QWidget> previousFocus_;
    // The page under the dialog and the focus's place on it, for when the page
    // was rebuilt while the dialog was open (a decision saved from it).
    QPointer<class PageStack> previousStack_;
    QPointer<QWidget> previousPage_;
    FocusKeeper::Spot previousSpot_;
    QList<QPointer<QWidget>> blocked_;
    bool finished_ = false;
    bool busy_ = false;
};

// Waits for `dialog` to close and yields its result (dismissed when it was
// destroyed without closing).
QCoro::Task<int> awaitDialog(Dialog* dialog);

// The work a dialog's agreeing button starts while the dialog stays open, given
// the text typed: it yields "" when the work went through (the dialog closes),
// else the message to show under the field (the dialog stays, to try again).
using DialogSubmit = std::function<QCoro::Task<QString>(QString typed)>;
// The work of a DialogSubmit with nothing to do (its page has gone): the dialog closes.
QCoro::Task<QString> nothingToSubmit();

// Runs `work` with `dialog` busy and `action` reading `busyText`; then accepts the
// dialog, or shows the message `work` yielded on `errorLine` under `field` and
// gives the dialog back. A failure other than a message reads "Something went
// wrong. Try again.".
QCoro::Task<> submitInDialog(Dialog* dialog, QPushButton* action, QString busyText, QCoro::Task<QString> work,
                             class QLabel* errorLine, QWidget* field);

struct ConfirmText {
    QString title;
    QString body;
    QString action; // the agreeing button: "Sign out", "Leave", "Start", "Hand in"
};

// true only when the action button was pressed; "Cancel", Escape and a click
// outside give false. objectName "confirm"; buttons "cancel" and "action".
QCoro::Task<bool> confirm(QWidget* context, ConfirmText text);

// One answer of ask(): a button at the bottom right, in the order given.
struct AskChoice {
    QString text;
    QString objectName;  // what ask() yields when it is pressed
    bool filled = false; // the safe choice: Enter presses it
};

struct AskText {
    QString title;
    QString body;
    QList<AskChoice> choices;
};

// Asks for one of several answers; yields the objectName of the button
// pressed, or "" on Escape or a click outside (which callers take as the safe
// choice). objectName "ask".
ORLAVI_EXPORT QCoro::Task<QString> ask(QWidget* context, AskText text);

struct SecretText {
    QString title;
    QString body;
    QString label;       // the field's label: "PIN", "Parent password"
    bool digits = false; // a hint for a numeric keyboard; any character is accepted
    // When set, "Continue" runs this with the typed text and the dialog waits for
    // it, reading `busyText`; a refusal empties the field and shows its message
    // under it (a wrong PIN is typed again, not asked for again).
    DialogSubmit submit = {};
    QString busyText = {};
};

// The typed text (possibly empty, never trimmed) on "Continue" or Enter; nothing
// on "Cancel", Escape or a click outside. objectName "ask-secret"; field
// "secret", the line under it "secret-error"; buttons "cancel" and "continue".
QCoro::Task<std::optional<QString>> askSecret(QWidget* context, SecretText text);

// A short notice near the bottom of `context`'s window, 480 wide, gone by itself
// after about 4 seconds; notices asked for while one shows follow it in order,
// but never more than one waits (the one on show then makes way). A notice
// belongs to the page `context` is on and shows only while that page is open:
// when the page closes (its back action, a page area made afresh, signed out
// after a 401) its notices go, the one on show at once. Returns at once.
void toast(QWidget* context, const QString& text);

// The notice of a page that closes itself right after (a reason sent, a test
// handed in): it belongs to the page the user comes back to.
void toastOnReturn(QWidget* page, const QString& text);

// A button of a notice ("Open", "Show in folder"); pressing it closes the notice.
struct NoticeAction {
    QString text;
    QString objectName;
    std::function<void()> run;
};

// The same with buttons at its right, reached with Tab like any control. It
// stays twice as long, and while the pointer or the keyboard is on it.
void toast(QWidget* context, const QString& text, QList<NoticeAction> actions);

// Whether the keyboard is on the notice on show over `window` (one of its actions).
bool noticeHasFocus(QWidget* window);

// For tests: the notice on show and those waiting, in order, over `window`; and
// how long each stays (restored by passing 0).
QStringList noticeTexts(QWidget* window);
// For tests and the tour: every notice over `window` gone at once.
void clearNotices(QWidget* window);
void setNoticeDuration(int milliseconds);
