#pragma once
// One account of the platform for its staff: who it is, its sign-ins, roles and
// history; an active account is suspended here (with a reason) and a suspended
// one reactivated, where the service allows it.
//
//   co_await openAccountPage(this, session, id);

#include "records/console.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Loader;
class QPushButton;
class Session;

class AccountDetailPage : public QWidget {
    Q_OBJECT
public:
    AccountDetailPage(Session* session, qint64 id, QWidget* parent = nullptr);

    Loader* loader() const { return loader_; }

private:
    QWidget* _build(const AdminAccount& account);
    QCoro::Task<> _suspend();
    QCoro::Task<> _reactivate();
    // Posts the change; yields "" when it went through, else the service's message.
    QCoro::Task<QString> _change(QString action, QString reason, QString notice, QString busyText);
    void _show(AdminAccount account);
    // While a change runs its button is off and says so; the page takes no second one.
    void _setBusy(bool busy, const QString& text = {});

    Session* session_;
    qint64 id_;
    Loader* loader_;
    std::optional<AdminAccount> changed_; // the answer of the last status change
    AdminAccount current_;                // the account on show
    QPointer<QPushButton> statusButton_;  // "Suspend" or "Reactivate", when offered
    QString statusLabel_;
    bool busy_ = false;
};

// Opens one account's page on top of `from`'s page; completes when it closes.
QCoro::Task<bool> openAccountPage(QWidget* from, Session* session, qint64 id);
