#pragma once
// Every account of the platform for its staff: the searchable, filtered list and
// one account's page, where an active account is suspended (with a reason) and a
// suspended one reactivated.
//
// Shell root for "admin.users": new AccountsPage(a.session)

#include "console/admin_common.h"

#include <QCoro/QCoroTask>

class FilterBox;
class Loader;

class AccountsPage : public AdminListPage {
    Q_OBJECT
public:
    explicit AccountsPage(Session* session, QWidget* parent = nullptr);

    FilterBox* kindFilter() const { return kind_; }
    FilterBox* statusFilter() const { return status_; }

protected:
    QString _path() const override;
    Api::Query _query() const override;
    Row _row(const Record& item) const override;
    void _open(const Record& item) override;

private:
    QCoro::Task<> _openAccount(qint64 id);

    FilterBox* kind_;
    FilterBox* status_;
};

class AccountDetailPage : public QWidget {
    Q_OBJECT
public:
    AccountDetailPage(Session* session, qint64 id, QWidget* parent = nullptr);

    Loader* loader() const { return loader_; }

private:
    QWidget* _build(const Record& account);
    QCoro::Task<> _suspend();
    QCoro::Task<> _reactivate();
    QCoro::Task<> _change(QString action, QString reason, QString notice);
    void _show(const Record& account);

    Session* session_;
    qint64 id_;
    Loader* loader_;
    std::optional<Record> changed_; // the answer of the last status change
    Record current_;                // the record on show
};

// Opens one account's page on top of `from`'s page; completes when it closes.
QCoro::Task<bool> openAccountPage(QWidget* from, Session* session, qint64 id);
