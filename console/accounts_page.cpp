/*
 * Lists the accounts for staff, with a search box and two filters. The constructor builds the
 * controls and starts the first load; a filter choice goes through _restart. _fetch turns the
 * search text, both filters and the page number into one request, and _row draws an account that
 * comes back. Opening a row waits for the detail page and then loads the list again.
 */
#include "console/accounts_page.h"

#include "console/account_detail_page.h"
#include "console/admin_common.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "session/session.h"
#include "ui/format.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

AdminListPage::Look _accountsLook() {
    AdminListPage::Look look;
    look.emptyText = u"No accounts match."_s;
    look.emptyIcon = u"inbox"_s;
    look.avatar = Tone::blue;
    look.clickable = true;
    look.listName = u"Accounts"_s;
    return look;
}

QList<QPair<QString, QString>> _kinds() {
    // The first entry has an empty value, which _fetch passes on unchanged as the type.
    QList<QPair<QString, QString>> entries{{QString(), u"All kinds"_s}};
    for (const QString& word : {u"learner"_s, u"guardian"_s, u"professional"_s, u"institution_staff"_s,
                                u"managed_child"_s, u"platform_staff"_s})
        entries.append({word, typeLabel(word)});
    return entries;
}

} // namespace

AccountsPage::AccountsPage(Session* session, QWidget* parent)
    : AdminListOf(session, _accountsLook(), parent) {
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
    // activated fires for the user's own choice, not when code sets the index, so a programmatic
    // change does not restart the list.
    connect(kind_, &QComboBox::activated, this, [this] { _restart(); });
    connect(status_, &QComboBox::activated, this, [this] { _restart(); });
    // The filters must exist before load(), since _fetch reads their values along with the search
    // text.
    _build(header, filterCard({search, kind_, status_}), search);
    load();
}

QCoro::Task<AccountList> AccountsPage::_fetch() const {
    AccountFilter filter{
        .search = _searchText(), .type = kind_->value(), .status = status_->value(), .page = page_};
    return fetchAccounts(&session()->api(), std::move(filter));
}

Row AccountsPage::_row(const AccountRow& item) const {
    Row row;
    row.title = item.name;
    row.subtitles = {joinPresent(
        {item.email.isEmpty() ? u"No email (child profile)"_s : item.email, typeLabel(item.accountType)},
        u" · "_s)};
    row.trailingText = lastSignIn(item.lastLoginAt, u"Signed in "_s, u"Never signed in"_s);
    const PillLook pill = statusPillLook(item.status);
    row.pillLabel = pill.label;
    row.pillTone = pill.tone;
    row.trailingIcon = u"chevron_right"_s;
    row.key = item.id;
    return row;
}

QList<QPair<QString, QString>> AccountsPage::_copyable(const AccountRow& item) const {
    // Empty texts get no entry, so a child profile without an email offers just its name.
    QList<QPair<QString, QString>> texts;
    if (!item.email.isEmpty())
        texts.append({u"Copy email address"_s, item.email});
    if (!item.name.isEmpty())
        texts.append({u"Copy name"_s, item.name});
    return texts;
}

void AccountsPage::_open(const AccountRow& item) {
    _openAccount(item.id);
}

QCoro::Task<> AccountsPage::_openAccount(qint64 id) {
    QPointer<AccountsPage> self = this;
    const bool back = co_await openAccountPage(this, session(), id);
    // The list may be gone after the wait. False, as when there was no page stack, leaves the rows
    // alone; otherwise they are reloaded because the status may have been changed.
    if (!self || !back)
        co_return;
    co_await load();
}
