#pragma once
// The platform's activity log for its staff: newest first, page by page, with a
// search over what happened and who did it.
//
// Shell root for "admin.audit": new ActivityPage(a.session)

#include "console/admin_list_page.h"

class ActivityPage : public AdminListOf<AuditLog> {
    Q_OBJECT
public:
    explicit ActivityPage(Session* session, QWidget* parent = nullptr);

protected:
    QCoro::Task<AuditLog> _fetch() const override;
    Row _row(const AuditEntry& item) const override;
};
