#pragma once
// The platform's activity log for its staff: newest first, page by page, with a
// search over what happened and who did it.
//
// Shell root for "admin.audit": new ActivityPage(a.session)

#include "console/admin_common.h"

class ActivityPage : public AdminListPage {
    Q_OBJECT
public:
    explicit ActivityPage(Session* session, QWidget* parent = nullptr);

protected:
    QString _path() const override;
    Api::Query _query() const override;
    Row _row(const Record& item) const override;
};
