// The tour's pictures of the administration console: every console page at full
// height for the super admin and the support admin, an application's review with
// its reason dialog and the decision saved, and an account suspended.

#include "tour_steps.h"

#include "shell/shell.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"

#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QList<QSize> consoleTall{QSize(1280, 1900)};
const QList<QSize> consoleWideOnly{QSize(1280, 820)};

// Opens the first row of the visible console list.
bool _openFirstRow(QWidget* window) {
    for (auto* list : window->findChildren<RowList*>(u"rows-list"_s))
        if (list->isVisible() && list->model()->rowCount() > 0) {
            emit list->rowActivated(0);
            return true;
        }
    return false;
}
} // namespace

QCoro::Task<> Tour::_console(QString email, QString prefix) {
    const bool superAdmin = email == u"tunde@orlavi.test"_s;
    if (!superAdmin && email != u"zainab@orlavi.test"_s)
        co_return;
    auto* shell = window_ ? window_->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return;
    QPointer<ShellState> state = shell->state();
    const QString who = superAdmin ? u"super admin"_s : u"support admin"_s;

    QStringList keys{u"home"_s, u"admin.users"_s, u"admin.audit"_s};
    if (superAdmin)
        keys << u"admin.institutions"_s << u"admin.professionals"_s;
    for (const QString& key : keys) {
        if (!state)
            co_return;
        state->go(key);
        co_await _settle();
        co_await _shoot(prefix + u"-tall-"_s + QString(key).replace(u'.', u'-'),
                        who + u": "_s + key + u" at full height"_s, consoleTall);
    }
    if (!state || !window_)
        co_return;

    if (superAdmin) {
        // An application waiting for review, the reason dialog, the decision saved.
        state->go(u"admin.institutions"_s);
        co_await _settle();
        if (!window_ || !_openFirstRow(window_)) {
            _fail(u"super admin: no application in the queue"_s);
            co_return;
        }
        co_await _settle();
        co_await _shoot(prefix + u"-review"_s, u"super admin: an application's review"_s, consoleTall);
        if (!_click(u"decide-request_info"_s)) {
            _fail(u"super admin: no \"Ask for more information\" button"_s);
            co_return;
        }
        co_await _settle();
        if (auto* field = window_ ? window_->findChild<QPlainTextEdit*>(u"reason"_s) : nullptr)
            field->setPlainText(
                u"Please upload the operating licence from the state Ministry of Education."_s);
        co_await _shoot(prefix + u"-review-reason"_s, u"super admin: the reason dialog of a decision"_s,
                        consoleWideOnly);
        _click(u"action"_s);
        co_await QCoro::sleepFor(400ms);
        co_await _settle();
        co_await _shoot(prefix + u"-review-decided"_s, u"super admin: the decision saved, with its notice"_s,
                        consoleTall);
        if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
            stack->popToRoot();
    }

    // One account: the super admin suspends it, the support admin only reads it.
    if (!state)
        co_return;
    state->go(u"admin.users"_s);
    co_await _settle();
    if (!window_ || !_openFirstRow(window_)) {
        _fail(who + u": no account in the list"_s);
        co_return;
    }
    co_await _settle();
    co_await _shoot(prefix + u"-account"_s, who + u": an account's page"_s, consoleTall);
    if (!superAdmin)
        co_return;
    if (!_click(u"suspend"_s)) {
        _fail(u"super admin: no \"Suspend\" button"_s);
        co_return;
    }
    co_await _settle();
    if (auto* field = window_ ? window_->findChild<QPlainTextEdit*>(u"reason"_s) : nullptr)
        field->setPlainText(u"Shared test answers with other learners."_s);
    co_await _shoot(prefix + u"-account-suspend"_s, u"super admin: suspending an account"_s, consoleWideOnly);
    _click(u"action"_s);
    co_await QCoro::sleepFor(400ms);
    co_await _settle();
    co_await _shoot(prefix + u"-account-suspended"_s, u"super admin: the account suspended"_s, consoleTall);
    // Reactivated again, so that the steps after this one can still sign in as that account.
    if (_click(u"reactivate"_s)) {
        co_await _settle();
        _click(u"action"_s);
        co_await QCoro::sleepFor(400ms);
        co_await _settle();
    } else {
        _fail(u"super admin: no \"Reactivate\" button"_s);
    }
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->popToRoot();
}
