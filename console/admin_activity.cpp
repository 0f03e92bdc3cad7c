/*
 * Fills the shared paged-list frame with activity entries: the constructor hands the base its
 * texts, builds the header and the list, then starts the first load. _fetch asks for one page
 * under the current search, and _row turns an entry of it into a painted row.
 */
#include "console/admin_activity.h"

#include "console/admin_common.h"
#include "dash/dash_body.h"
#include "session/session.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
AdminListPage::Look _activityLook() {
    AdminListPage::Look look;
    look.clearErrorOnLoad = false; // the panel stays above the last list until an answer comes
    look.emptyText = u"No activity yet."_s;
    look.searchEmptyText = u"No activity matches this search."_s;
    look.listName = u"Activity log"_s;
    return look;
}
} // namespace

ActivityPage::ActivityPage(Session* session, QWidget* parent)
    : AdminListOf(session, _activityLook(), parent) {
    setObjectName(u"activity-page"_s);
    auto* search = searchField(u"Search action or person"_s, 280);
    auto* header = new DashHeader(
        u"Activity log"_s,
        u"Every sign-in, decision and change on ORLAVI, newest first. It cannot be edited."_s, {search});
    _build(header, nullptr, search);
    // The list is made inside _build, so its delegate can only be set after that call.
    list()->setItemDelegate(activityDelegate(list()));
    load();
}

QCoro::Task<AuditLog> ActivityPage::_fetch() const {
    return fetchAuditLog(&session()->api(), page_, _searchText());
}

Row ActivityPage::_row(const AuditEntry& item) const {
    return activityRow(item);
}
