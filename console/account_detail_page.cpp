/*
 * Shows one account and lets staff change its status. A Loader fetches the account and hands it to
 * _build, which lays out the header, figures, roles and history. The status button starts _suspend
 * or _reactivate; each asks first and then goes through _change, which posts the change and passes
 * the answer to _show for a rebuild. That answer, kept in changed_, takes precedence over the
 * fetched account, while busy_ blocks a second change until _build or a refusal clears it.
 */
#include "console/account_detail_page.h"

#include "api/api_exception.h"
#include "console/admin_common.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/panel.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QCoro::Task<bool> openAccountPage(QWidget* from, Session* session, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    const bool back =
        co_await stack->push(new AccountDetailPage(session, id), u"Account"_s, AppLink::toAccount(id));
    co_return back;
}

AccountDetailPage::AccountDetailPage(Session* session, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , id_(id) {
    setObjectName(u"account-detail-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch captures the api pointer and the id by value and so does not need the page itself.
    // The build step prefers changed_, so an account altered here is not drawn from the older
    // fetched copy.
    loader_ =
        new Loader([api = &session_->api(), id] { return fetchAdminAccount(api, id); },
                   [this](const AdminAccount& fetched) { return _build(changed_.value_or(fetched)); }, this);
    layout->addWidget(loader_);
}

namespace {

QWidget* _roleRow(const QString& icon, const QString& title, const QString& subtitle) {
    Row row;
    row.icon = icon;
    row.title = title;
    row.subtitles = {subtitle};
    auto* widget = new RowWidget(row);
    widget->setObjectName(u"role-row"_s);
    return widget;
}

} // namespace

QWidget* AccountDetailPage::_build(const AdminAccount& a) {
    // Keeps a copy because `a` can be the temporary returned by value_or, gone once the build is
    // over; the dialogs read the name from current_ later.
    current_ = a;
    // A successful change is released here: _change calls _setBusy(false) just for a refusal, so
    // without this reset the rebuilt page would ignore its new button.
    busy_ = false;
    statusButton_ = nullptr;
    QList<QWidget*> actions{statusPill(a.status)};
    // canSuspend governs both directions. If it is false, or the status is neither of these two
    // words, the header carries the pill alone and statusButton_ stays null.
    if (a.canSuspend && a.status == u"active"_s) {
        auto* suspend = colouredButton(u"Suspend"_s, u"block"_s, Brand::Accent::red, false);
        suspend->setObjectName(u"suspend"_s);
        connect(suspend, &QPushButton::clicked, this, [this] { _suspend(); });
        actions << suspend;
        statusButton_ = suspend;
    } else if (a.canSuspend && a.status == u"suspended"_s) {
        auto* reactivate = colouredButton(u"Reactivate"_s, u"restart_alt"_s, Brand::Accent::blue, true);
        reactivate->setObjectName(u"reactivate"_s);
        connect(reactivate, &QPushButton::clicked, this, [this] { _reactivate(); });
        actions << reactivate;
        statusButton_ = reactivate;
    }
    statusLabel_ = statusButton_ ? statusButton_->text() : QString();
    auto* header =
        new DashHeader(a.name, joinPresent({a.email, typeLabel(a.accountType)}, u" · "_s), actions);
    header->setObjectName(u"account-header"_s);
    header->setTextSelectable();

    auto* kpis = new KpiGrid(
        {new KpiCard(u"calendar_month"_s, Tone::blue, when(a.createdAt, false), u"Joined"_s),
         new KpiCard(u"login"_s, Tone::green, lastSignIn(a.lastLoginAt, {}, u"Never"_s), u"Last sign-in"_s),
         new KpiCard(u"verified_user"_s, Tone::purple, a.mfa ? u"On"_s : u"Off"_s, u"Two-step sign-in"_s,
                     {a.emailVerified ? u"Email confirmed"_s : u"Email not confirmed"_s}),
         new KpiCard(u"devices"_s, Tone::sky, QString::number(a.appDevices), u"App devices signed in"_s)},
        4);
    kpis->setObjectName(u"account-kpis"_s);

    QList<QWidget*> children{header, kpis};
    // The card follows the reason, not the status word, so an empty reason means no card even for
    // a suspended account.
    if (!a.suspendedReason.isEmpty()) {
        auto* card = new QWidget;
        card->setObjectName(u"suspended-card"_s);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(u"QWidget#suspended-card { background: %1; border-radius: 12px; }"_s.arg(
            Brand::css(Tone::bad.bg)));
        auto* row = new QVBoxLayout(card);
        row->setContentsMargins(18, 14, 18, 14);
        auto* text = textLabel(u"Suspended: "_s + a.suspendedReason, Brand::body(14, QFont::Medium),
                               Brand::errorRed, true);
        text->setObjectName(u"suspended-reason"_s);
        row->addWidget(text);
        children << card;
    }

    QWidget* rolesBody = nullptr;
    if (a.roles.isEmpty()) {
        rolesBody = new EmptyNote(u"No roles."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        // A role without an institution is described by its scope: a scope of "platform" gives
        // "platform role".
        for (const AccountRole& role : a.roles)
            rows << _roleRow(u"badge"_s, role.name,
                             role.institution.isEmpty() ? role.scope + u" role"_s : role.institution);
        // Tests for a value, not for a number above zero: a count of 0 still gives the row "0
        // linked children".
        if (a.children)
            rows << _roleRow(u"child_care"_s, QString::number(*a.children) + u" linked children"_s, {});
        rolesBody = rowColumn(rows);
    }
    auto* rolesPanel = new Panel(u"Roles"_s, {}, rolesBody, nullptr, false);
    rolesPanel->setObjectName(u"account-roles"_s);

    QWidget* historyBody = a.history.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(u"No history."_s, u"inbox"_s))
                               : activityList(a.history);
    auto* historyPanel = new Panel(u"History"_s, {}, historyBody, nullptr, false);
    historyPanel->setObjectName(u"account-history"_s);
    children << new Cols({rolesPanel, historyPanel}, {1, 1});

    auto* body = new DashBody(children);
    body->setObjectName(u"account-body"_s);
    return body;
}

QCoro::Task<> AccountDetailPage::_suspend() {
    if (busy_)
        co_return;
    ReasonAsk ask{
        .title = u"Suspend "_s + current_.name + u"?"_s,
        .body = u"They will be signed out everywhere, on the website and in the apps, and cannot sign in "
                u"until reactivated."_s,
        .label = u"Reason (at least 10 characters)"_s,
        .minLines = 2,
        .maxLines = 4,
        .action = u"Suspend"_s,
        .accent = Brand::Accent::red,
        .width = 440,
        // The dialog stays while the service decides: a refused reason is
        // mended in place, not typed again.
        .submit =
            [self = QPointer<AccountDetailPage>(this)](QString reason) {
                // The dialog may outlast the page, hence the guarded pointer. _change returns its
                // refusal to the dialog, and an empty string tells it the change went through.
                return self ? self->_change(u"suspend"_s, reason,
                                            u"Account suspended. They have been signed out."_s,
                                            u"Suspending..."_s)
                            : nothingToSubmit();
            },
        .busyAction = u"Suspending..."_s};
    co_await askReason(this, std::move(ask));
}

QCoro::Task<> AccountDetailPage::_reactivate() {
    if (busy_)
        co_return;
    ConfirmText text{.title = u"Reactivate "_s + current_.name + u"?"_s,
                     .body = u"They will be able to sign in again."_s,
                     .action = u"Reactivate"_s};
    QPointer<AccountDetailPage> self = this;
    const bool sure = co_await confirm(this, std::move(text));
    // Both the page and busy_ may have changed while the question was open, so the check made on
    // entry is repeated before posting.
    if (!self || !sure || busy_)
        co_return;
    const QString refusal =
        co_await _change(u"reactivate"_s, QString(), u"Account reactivated."_s, u"Reactivating..."_s);
    if (self && !refusal.isEmpty())
        toast(this, refusal);
}

// Takes its strings by value because it still uses them after the request has suspended it, when
// references to a caller's strings could dangle.
QCoro::Task<QString> AccountDetailPage::_change(QString action, QString reason, QString notice,
                                                QString busyText) {
    QPointer<AccountDetailPage> self = this;
    _setBusy(true, busyText);
    QString refusal;
    try {
        AdminAccount account = co_await changeAccountStatus(&session_->api(), id_, action, reason);
        if (!self)
            co_return QString();
        toast(this, notice);
        _show(std::move(account));
    } catch (const ApiException& failure) {
        // A message tied to the reason field says best what to mend, so it is preferred; the
        // general message covers other failures.
        refusal = failure.field(u"reason"_s);
        if (refusal.isEmpty())
            refusal = failure.message();
    } catch (const std::exception&) {
        // The change was made but its answer cannot be read (a list that is not
        // one): show the account as the service has it now.
        if (!self)
            co_return QString();
        toast(this, notice);
        // Must come before the reload: an older answer left in changed_ would win over the freshly
        // fetched account in the build step.
        changed_.reset();
        loader_->reload();
    }
    if (self && !refusal.isEmpty())
        _setBusy(false);
    co_return refusal;
}

void AccountDetailPage::_setBusy(bool busy, const QString& text) {
    busy_ = busy;
    // Null when no button was offered or the old one has been deleted. busy_ is set before this
    // check, so it holds either way.
    if (!statusButton_)
        return;
    statusButton_->setEnabled(!busy);
    statusButton_->setText(busy && !text.isEmpty() ? text : statusLabel_);
}

void AccountDetailPage::_show(AdminAccount account) {
    // Stored before setBuild so that the build function finds the new answer and ignores
    // `fetched`; no reload is asked for.
    changed_ = std::move(account);
    loader_->setBuild([this](const AdminAccount& fetched) { return _build(changed_.value_or(fetched)); });
}
