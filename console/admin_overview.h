#pragma once
// The home of platform staff: the state of the whole platform for a chosen
// period (headline figures, new accounts, the mix of account types, how schools
// use each feature), the applications waiting for review and the latest activity.
//
// Shell root for "admin.overview": new AdminOverviewPage(a.session, a.shell)

#include "records/console.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Session;
class Navigator;
class QVBoxLayout;

class AdminOverviewPage : public QWidget {
    Q_OBJECT
public:
    AdminOverviewPage(Session* session, Navigator* navigator, QWidget* parent = nullptr);

    QString range() const { return range_; }
    const std::optional<AdminOverview>& overview() const { return overview_; }
    bool isLoading() const { return loading_; }

    QCoro::Task<> load();

    // The colour of the account-mix slice at `position` (from 0), in turn.
    static QColor sliceColour(int position);

private:
    void _sync();
    QWidget* _dashboard(const AdminOverview& o);
    QWidget* _header(const AdminOverview& o);
    QWidget* _kpis(const AdminOverview& o);
    QWidget* _charts(const AdminOverview& o);
    QWidget* _featuresAndQueue(const AdminOverview& o);
    QWidget* _recent(const AdminOverview& o);
    QWidget* _viewAll(const QString& name, const QString& key);
    void _go(const QString& key);
    void _choose(const QString& range);
    QCoro::Task<> _openReview(QString kind, qint64 id);

    Session* session_;
    QPointer<Navigator> navigator_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QString range_ = QStringLiteral("30d");
    std::optional<AdminOverview> overview_;
    std::optional<QString> error_;
    QString errorIcon_; // the kind of the last failure
    bool loading_ = false;
    quint64 generation_ = 0;
};
