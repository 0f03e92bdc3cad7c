/*
 * Drives the app's window from coroutines: widgets are found by object name, operated through
 * clicks and signals, and given time to settle before the next step. signIn() has to come first,
 * since rootPages() needs a Shell in the window; rootPages() then steers its ShellState and hands
 * each settled page to the caller's callback. Waiting lets the event loop run, and the window,
 * session or shell may be destroyed meanwhile, so they are held in QPointers and tested after
 * resuming.
 */
#include "page_walk.h"

#include "session/session.h"
#include "shell/shell.h"
#include "ui/row_list.h"
#include "ui/spinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace PageWalk {

const QList<Account>& accounts() {
    static const QList<Account> list = {
        {u"ada@orlavi.test"_s, u"learner-2025"_s, u"learner in two schools"_s},
        {u"ngozi@orlavi.test"_s, u"parent-2025"_s, u"parent of two children"_s},
        {u"kemi@orlavi.test"_s, u"kemi-learns-2025"_s, u"child with her own login"_s},
        {u"daniel@orlavi.test"_s, u"teacher-2025"_s, u"teacher in two classes"_s},
        {u"funmi@orlavi.test"_s, u"school-admin-2025"_s, u"school administrator"_s},
        {u"chidi@orlavi.test"_s, u"two-schools-2025"_s, u"proprietor of two schools"_s},
        {u"musa@orlavi.test"_s, u"pending-2025"_s, u"owner of a pending school"_s},
        {u"bola@orlavi.test"_s, u"info-needed-2025"_s, u"owner of a school asked for information"_s},
        {u"grace@orlavi.test"_s, u"educator-2025"_s, u"independent educator"_s},
        {u"tunde@orlavi.test"_s, u"super-admin-2025"_s, u"platform super admin (two-step)"_s},
        {u"zainab@orlavi.test"_s, u"support-2025"_s, u"platform support admin"_s},
    };
    return list;
}

QCoro::Task<std::optional<QString>> MemoryStore::read(QString key) {
    // Keeps a stored empty text apart from a missing key; value() alone would give an empty string
    // for both.
    if (values.contains(key))
        co_return values.value(key);
    co_return std::nullopt;
}

QCoro::Task<> MemoryStore::write(QString key, QString value) {
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryStore::remove(QString key) {
    values.remove(key);
    co_return;
}

QCoro::Task<> settle(QPointer<QWidget> window) {
    // 100 rounds of 60 ms bound the wait at about 6 seconds. Running out is not reported: the
    // caller goes on with the spinner still showing.
    for (int k = 0; k < 100 && window; ++k) {
        // Sleeping before looking gives a page just asked for time to put up its spinner.
        co_await QCoro::sleepFor(60ms);
        if (!window)
            co_return;
        bool busy = false;
        for (auto* spinner : window->findChildren<Spinner*>())
            if (spinner->isVisible())
                busy = true;
        if (!busy)
            break;
    }
    co_await QCoro::sleepFor(120ms);
}

bool click(QWidget* window, const QString& objectName) {
    if (!window)
        return false;
    // findChildren() also returns widgets in hidden parts of the window, so a name match alone is
    // not enough.
    for (auto* button : window->findChildren<QAbstractButton*>(objectName))
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            // Returns at once, because the click may have deleted widgets still in the list.
            return true;
        }
    // Other widgets have no click(), so they get a left press and release at their centre.
    for (auto* widget : window->findChildren<QWidget*>(objectName))
        if (widget->isVisible()) {
            const QPoint centre = widget->rect().center();
            QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // The held buttons are none here, as Qt reports them once the button is up.
            QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            // Sent, not posted: the events live on the stack, and a posted event would be deleted
            // by the queue.
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
            return true;
        }
    return false;
}

bool clickFirst(QWidget* window, const QString& prefix) {
    if (!window)
        return false;
    // The prefix only picks a name. click() searches again by that full name, and its answer is
    // final: later matches are not tried.
    for (auto* widget : window->findChildren<QWidget*>())
        if (widget->objectName().startsWith(prefix) && widget->isVisible())
            return click(window, widget->objectName());
    return false;
}

bool openRow(QWidget* window, const QString& listName, const QString& title) {
    if (!window)
        return false;
    for (auto* list : window->findChildren<RowList*>(listName)) {
        if (!list->isVisible())
            continue;
        // An empty title matches row 0 straight away; a list without rows passes the search on to
        // the next one.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (title.isEmpty() || rowAt(list->model()->index(row, 0)).title == title) {
                // Emitting the signal directly means the row need not be scrolled into view.
                emit list->rowActivated(row);
                return true;
            }
    }
    return false;
}

QCoro::Task<QString> totp(QString demoBinary, QString db, QString email) {
    QProcess totp;
    totp.start(demoBinary, {u"totp"_s, email, u"--db"_s, db});
    co_await qCoro(&totp, &QProcess::finished);
    co_return QString::fromUtf8(totp.readAllStandardOutput()).trimmed();
}

QCoro::Task<> signIn(Session* session, Account account, QString demoBinary, QString db,
                     std::function<QCoro::Task<>()> beforeCode) {
    QPointer<Session> alive = session;
    co_await session->signIn(account.email, account.password);
    // Accounts without the second step are finished here.
    if (!alive || !session->needsCode())
        co_return;
    // The default callback is empty, and calling an empty std::function throws.
    if (beforeCode)
        co_await beforeCode();
    // Fetched only after beforeCode() is done, as a time-based code could expire while that
    // callback runs.
    const QString code = co_await totp(demoBinary, db, account.email);
    if (alive)
        co_await session->verify(code);
}

QCoro::Task<bool> rootPages(QPointer<QWidget> window, std::function<QCoro::Task<>(QString, QString)> visit) {
    auto* shell = window ? window->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return false;
    QPointer<ShellState> state = shell->state();
    // A copy, so the loops can outlive the state they were read from.
    const auto groups = state->plan().groups;
    co_await settle(window);
    // Visited without go(), so the shell must already be showing home when the walk starts.
    co_await visit(u"home"_s, u"home"_s);
    for (const auto& group : groups)
        for (const auto& item : group.items) {
            // Still true when the shell goes away midway: false only means that none was found at
            // the start.
            if (!state)
                co_return true;
            if (item.key == u"home"_s)
                continue;
            state->go(item.key);
            co_await settle(window);
            co_await visit(item.key, item.label);
        }
    if (state)
        state->go(u"home"_s);
    co_return true;
}

} // namespace PageWalk
