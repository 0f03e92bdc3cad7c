#pragma once
// Every account of the platform for its staff: the searchable list, filtered by
// kind and status, from which one account opens on its own page.
//
// Shell root for "admin.users": new AccountsPage(a.session)

#include "console/admin_list_page.h"

#include <QCoro/QCoroTask>

class FilterBox;

class AccountsPage : public AdminListOf<AccountList> {
    Q_OBJECT
public:
    explicit AccountsPage(Session* session, QWidget* parent = nullptr);

    FilterBox* kindFilter() const { return kind_; }
    FilterBox* statusFilter() const { return status_; }

protected:
    QCoro::Task<AccountList> _fetch() const override;
    Row _row(const AccountRow& item) const override;
    void _open(const AccountRow& item) override;
    QList<QPair<QString, QString>> _copyable(const AccountRow& item) const override;

private:
    QCoro::Task<> _openAccount(qint64 id);

    FilterBox* kind_;
    FilterBox* status_;
};
