#pragma once
// The school dashboard of the `school:{slug}` key: the state of a school's
// application, or the running school's figures, fees, charts, classes, live
// classes and recent activity. Running the school happens on the web site.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class KpiCard;
class Loader;
class Session;
struct KpiItem;
struct SchoolDashboard;

// One figure card of a dashboard's "kpis" list: its icon and tone by "key", the
// value (an en dash when absent) with its "suffix", the "label" and the "note".
KpiCard* kpiCardFor(const KpiItem& item);

// Opens `address` in the system browser when it is an http(s) address with a
// host; anything else is not opened. When no browser opens it, a notice over
// `context`'s window gives the address with "Copy link".
void openWebPage(QWidget* context, const QUrl& address);

// What the page tells staff of a school whose application is in `status`,
// with the `reason` the platform gave: the line under the school's name and
// what happens next, in plain words for every status. `link`, when not empty,
// is the part of `next` that opens `target` (the site, or a mail to support).
struct ApplicationNotice {
    QString subtitle;
    QString next;
    QString link;
    QUrl target;
};
ApplicationNotice applicationNotice(const QString& status, const QString& reason);

class SchoolDashboardPage : public QWidget {
    Q_OBJECT
public:
    SchoolDashboardPage(Session* session, QString slug, QWidget* parent = nullptr);

private:
    QWidget* _build(const SchoolDashboard& answer, std::function<QCoro::Task<>()> reload);
    QWidget* _application(const SchoolDashboard& answer);
    QWidget* _running(const SchoolDashboard& answer, std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
};
