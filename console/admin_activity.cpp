#include "console/admin_activity.h"

#include "dash/dash_body.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
AdminListPage::Look _activityLook() {
    AdminListPage::Look look;
    look.clearErrorOnLoad = false; // the panel stays above the last list until an answer comes
    return look;
}
} // namespace

ActivityPage::ActivityPage(Session* session, QWidget* parent)
    : AdminListPage(session, _activityLook(), parent) {
    setObjectName(u"activity-page"_s);
    auto* search = searchField(u"Search action or person"_s, 280);
    auto* header = new DashHeader(
        u"Activity log"_s,
        u"Every sign-in, decision and change on ORLAVI, newest first. It cannot be edited."_s, {search});
    _build(header, nullptr, search);
    load();
}

QString ActivityPage::_path() const {
    return u"/admin/audit"_s;
}

Api::Query ActivityPage::_query() const {
    Api::Query query{{u"page"_s, QString::number(page_)}};
    if (const QString q = _searchText(); !q.isEmpty())
        query.append({u"q"_s, q});
    return query;
}

Row ActivityPage::_row(const Record& item) const {
    return activityRow(item);
}
