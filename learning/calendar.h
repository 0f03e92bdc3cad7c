#pragma once
// The school calendar of the `calendar` key: one month of events, terms,
// holidays, live classes, tests and work due, as a section per day.

#include "records/learning.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class Loader;
class Session;

// The colour of an entry's category; an unknown category is orange.
QColor catColour(const QString& cat);

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    CalendarPage(Session* session, QString slug, QWidget* parent = nullptr);

    // The first day of the month shown.
    QDate month() const { return month_; }
    // Shows the month that `day` lies in, fetching it afresh.
    void showMonth(const QDate& day);

    // The subtitle lines of an entry row: the items joined with " · ", then the
    // description's lines; at most three, the last cut with an ellipsis.
    static QStringList subtitleOf(const CalendarEntry& entry);

private:
    void _load();
    QWidget* _build(const QList<CalendarEntry>& entries, std::function<QCoro::Task<>()> reload);
    QWidget* _title(const QList<CalendarEntry>& entries);

    Session* session_;
    QString slug_;
    QDate month_;
    Loader* loader_ = nullptr;
    QString timeZone_; // the month's, when the service names the school's zone
};
