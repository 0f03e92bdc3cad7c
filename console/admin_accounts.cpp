/*
 * Holds both the searchable account list and the page of one account, working on generic records
 * read by key. The list describes its request through _path and _query, and _row turns a record
 * into a row. Opening a row pushes the detail page and, once that closes, reloads the list. On the
 * detail page a Loader feeds _build; _suspend and _reactivate ask first, then _change posts the
 * status and _show rebuilds from the answer. That answer stays in changed_ and takes precedence
 * over the fetched record.
 */
#include "console/admin_accounts.h"
#include "ui/text_role.h"

#include "api/api_exception.h"
#include "dash/card.h"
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
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

AdminListPage::Look _accountsLook() {
    AdminListPage::Look look;
    look.emptyText = u"No accounts match."_s;
    look.emptyIcon = u"inbox"_s;
    look.avatar = Tone::blue;
    look.clickable = true;
    return look;
}

QList<QPair<QString, QString>> _kinds() {
    // The empty value means no restriction: _query leaves out the type parameter for it.
    QList<QPair<QString, QString>> entries{{QString(), u"All kinds"_s}};
    for (const QString& word : {u"learner"_s, u"guardian"_s, u"professional"_s, u"institution_staff"_s,
                                u"managed_child"_s, u"platform_staff"_s})
        entries.append({word, typeLabel(word)});
    return entries;
}

} // namespace

AccountsPage::AccountsPage(Session* session, QWidget* parent)
    : AdminListPage(session, _accountsLook(), parent) {
    setObjectName(u"accounts-page"_s);
    auto* header = new DashHeader(
        u"Accounts"_s,
        u"Find anyone on ORLAVI, see their roles and sign-in history, and suspend or reactivate."_s);
    auto* search = searchField(u"Search by name or email"_s, 320);
    kind_ = new FilterBox(_kinds());
    kind_->setObjectName(u"kind-filter"_s);
    status_ = new FilterBox(
        {{QString(), u"Any status"_s}, {u"active"_s, u"Active"_s}, {u"suspended"_s, u"Suspended"_s}});
    status_->setObjectName(u"status-filter"_s);
    // activated reports a choice by the user, even of the entry already selected, and not an index
    // set from code.
    connect(kind_, &QComboBox::activated, this, [this] { _restart(); });
    connect(status_, &QComboBox::activated, this, [this] { _restart(); });
    // The filters must exist before load(), because _query reads both of them and the search text.
    _build(header, filterCard({search, kind_, status_}), search);
    load();
}

QString AccountsPage::_path() const {
    return u"/admin/users"_s;
}

// Sends just the filters that are set, and the page number in every case. Searching "ann" among
// suspended accounts on page 2 gives q=ann, status=suspended, page=2, with no type.
Api::Query AccountsPage::_query() const {
    Api::Query query;
    if (const QString q = _searchText(); !q.isEmpty())
        query.append({u"q"_s, q});
    if (const QString type = kind_->value(); !type.isEmpty())
        query.append({u"type"_s, type});
    if (const QString status = status_->value(); !status.isEmpty())
        query.append({u"status"_s, status});
    query.append({u"page"_s, QString::number(page_)});
    return query;
}

Row AccountsPage::_row(const Record& item) const {
    Row row;
    row.title = item.s("name");
    const QString email = item.s("email");
    // The inner parentheses keep the kind on both variants; without them the separator and label
    // would join only the email branch.
    row.subtitles = {(email.isEmpty() ? u"No email (child profile)"_s : email) + u" · "_s +
                     typeLabel(item.s("account_type"))};
    // The time may be absent, so it is tested before relative() is used; an account with none
    // reads "Never signed in".
    const auto lastLogin = item.sn("last_login_at");
    row.trailingText = lastLogin ? u"Signed in "_s + relative(lastLogin) : u"Never signed in"_s;
    const PillLook pill = statusPillLook(item.s("status"));
    row.pillLabel = pill.label;
    row.pillTone = pill.tone;
    row.trailingIcon = u"chevron_right"_s;
    row.key = item.i("id");
    return row;
}

void AccountsPage::_open(const Record& item) {
    _openAccount(item.i("id"));
}

QCoro::Task<> AccountsPage::_openAccount(qint64 id) {
    QPointer<AccountsPage> self = this;
    const bool back = co_await openAccountPage(this, session(), id);
    // Two reasons to stop: the list was destroyed during the wait, or openAccountPage returned
    // false, as it does without a page stack. Otherwise the status may have changed, so the rows
    // are fetched again.
    if (!self || !back)
        co_return;
    co_await load();
}

QCoro::Task<bool> openAccountPage(QWidget* from, Session* session, qint64 id) {
    PageStack* stack = PageStack::of(from);
    // Checked before the page is created, so that no detail page is left without an owner when
    // there is no stack.
    if (!stack)
        co_return false;
    const bool back =
        co_await stack->push(new AccountDetailPage(session, id), u"Account"_s, AppLink::toAccount(id));
    co_return back;
}

// --- one account ---

AccountDetailPage::AccountDetailPage(Session* session, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , id_(id) {
    setObjectName(u"account-detail-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The path is built once and captured by value: id 42 gives "/admin/users/42". The build step
    // takes changed_ when it holds a value, so a later status answer replaces the fetched record
    // on screen.
    loader_ = new Loader([api = &session_->api(),
                          path = u"/admin/users/"_s + QString::number(id)] { return fetchRecord(api, path); },
                         [this](const Record& fetched) { return _build(changed_.value_or(fetched)); }, this);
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

QWidget* AccountDetailPage::_build(const Record& a) {
    // `a` may refer to the temporary that value_or returns, so this copy is what _suspend and
    // _reactivate can later read the name from.
    current_ = a;
    const QString status = a.s("status");
    const bool canSuspend = a.b("can_suspend");
    QList<QWidget*> actions{statusPill(status)};
    // Both buttons need can_suspend, and the status picks one: active offers Suspend, suspended
    // offers Reactivate, and another word leaves the pill alone.
    if (canSuspend && status == u"active"_s) {
        auto* suspend = colouredButton(u"Suspend"_s, u"block"_s, Brand::errorRed, false);
        suspend->setObjectName(u"suspend"_s);
        connect(suspend, &QPushButton::clicked, this, [this] { _suspend(); });
        actions << suspend;
    } else if (canSuspend && status == u"suspended"_s) {
        auto* reactivate = colouredButton(u"Reactivate"_s, u"restart_alt"_s, Brand::blue, true);
        reactivate->setObjectName(u"reactivate"_s);
        connect(reactivate, &QPushButton::clicked, this, [this] { _reactivate(); });
        actions << reactivate;
    }
    auto* header =
        new DashHeader(a.s("name"), a.s("email") + u" · "_s + typeLabel(a.s("account_type")), actions);
    header->setObjectName(u"account-header"_s);

    const auto lastLogin = a.sn("last_login_at");
    auto* kpis = new KpiGrid(
        {new KpiCard(u"calendar_month"_s, Tone::blue, when(a.sn("created_at"), false), u"Joined"_s),
         new KpiCard(u"login"_s, Tone::green, lastLogin ? relative(lastLogin) : u"Never"_s,
                     u"Last sign-in"_s),
         new KpiCard(u"verified_user"_s, Tone::purple, a.b("mfa") ? u"On"_s : u"Off"_s, u"Two-step sign-in"_s,
                     {a.b("email_verified") ? u"Email confirmed"_s : u"Email not confirmed"_s}),
         new KpiCard(u"devices"_s, Tone::sky, QString::number(a.i("app_devices")),
                     u"App devices signed in"_s)},
        4);
    kpis->setObjectName(u"account-kpis"_s);

    QList<QWidget*> children{header, kpis};
    // An empty reason means no card, whatever the status says.
    if (const QString reason = a.s("suspended_reason"); !reason.isEmpty()) {
        auto* card = new QWidget;
        card->setObjectName(u"suspended-card"_s);
        card->setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the background to the card, so the label inside does not pick up
        // the rule.
        card->setStyleSheet(u"QWidget#suspended-card { background: #FDEBEC; border-radius: 12px; }"_s);
        auto* row = new QVBoxLayout(card);
        row->setContentsMargins(18, 14, 18, 14);
        auto* text =
            textLabel(u"Suspended: "_s + reason, Brand::body(14, QFont::Medium), Brand::errorRed, true);
        text->setObjectName(u"suspended-reason"_s);
        row->addWidget(text);
        children << card;
    }

    QWidget* rolesBody = nullptr;
    const QList<Record> roles = a.list("roles");
    if (roles.isEmpty()) {
        rolesBody = new EmptyNote(u"No roles."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        for (const Record& role : roles) {
            const QString institution = role.s("institution");
            rows << _roleRow(u"badge"_s, role.s("name"),
                             institution.isEmpty() ? role.s("scope") + u" role"_s : institution);
        }
        // A missing key and a null both mean no row, while a count of 0 still gives "0 linked
        // children".
        if (a.contains("children") && !a.value("children").isNull())
            rows << _roleRow(u"child_care"_s, QString::number(a.i("children")) + u" linked children"_s, {});
        rolesBody = panelRows(rows);
    }
    auto* rolesPanel = new Panel(u"Roles"_s, {}, rolesBody, nullptr, false);
    rolesPanel->setObjectName(u"account-roles"_s);

    const QList<Record> history = a.list("history");
    QWidget* historyBody = history.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(u"No history."_s, u"inbox"_s))
                               : activityList(history);
    auto* historyPanel = new Panel(u"History"_s, {}, historyBody, nullptr, false);
    historyPanel->setObjectName(u"account-history"_s);
    children << new Cols({rolesPanel, historyPanel}, {1, 1});

    auto* body = new DashBody(children);
    body->setObjectName(u"account-body"_s);
    return body;
}

QCoro::Task<> AccountDetailPage::_suspend() {
    ReasonAsk ask{
        .title = u"Suspend "_s + current_.s("name") + u"?"_s,
        .body = u"They will be signed out everywhere, on the website and in the apps, and cannot sign in "
                u"until reactivated."_s,
        .label = u"Reason (at least 10 characters)"_s,
        .minLines = 2,
        .maxLines = 4,
        .action = u"Suspend"_s,
        .colour = Brand::errorRed,
        .width = 440};
    QPointer<AccountDetailPage> self = this;
    const std::optional<QString> reason = co_await askReason(this, std::move(ask));
    // No value means the dialog gave no reason, so nothing is posted; self is checked first
    // because the page may have been destroyed while the dialog was open.
    if (!self || !reason)
        co_return;
    co_await _change(u"suspend"_s, *reason, u"Account suspended. They have been signed out."_s);
}

QCoro::Task<> AccountDetailPage::_reactivate() {
    ConfirmText text{.title = u"Reactivate "_s + current_.s("name") + u"?"_s,
                     .body = u"They will be able to sign in again."_s,
                     .action = u"Reactivate"_s};
    QPointer<AccountDetailPage> self = this;
    const bool sure = co_await confirm(this, std::move(text));
    if (!self || !sure)
        co_return;
    // Reactivating asks for no reason, so an empty one goes out in the same body.
    co_await _change(u"reactivate"_s, QString(), u"Account reactivated."_s);
}

// Posts the action to the account's status path, for id 42 "/admin/users/42/status". A failure
// reported as ApiException is shown as a toast and leaves changed_ and the page as they were.
QCoro::Task<> AccountDetailPage::_change(QString action, QString reason, QString notice) {
    QPointer<AccountDetailPage> self = this;
    Api* api = &session_->api();
    const QString path = u"/admin/users/"_s + QString::number(id_) + u"/status"_s;
    Json body{{"action", utf8(action)}, {"reason", utf8(reason)}};
    try {
        const JsonRef answer = co_await api->post(path, std::move(body));
        if (!self)
            co_return;
        toast(this, notice);
        // The answer is taken as the whole account, so no second fetch is needed to redraw.
        _show(asMap(answer));
    } catch (const ApiException& failure) {
        if (self)
            toast(this, failure.message());
    }
}

void AccountDetailPage::_show(const Record& account) {
    // Set before setBuild, whose function reads changed_; the reverse order could build from the
    // old record.
    changed_ = account;
    loader_->setBuild([this](const Record& fetched) { return _build(changed_.value_or(fetched)); });
}
