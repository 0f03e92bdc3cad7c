#pragma once
// The learner's pages read from the service: the home dashboard, a school's
// live classes, a calendar month, a missed class's reason and the alerts. Each
// answer is read once into read-only values; each endpoint is one function.
//
//   const HomeAnswer home = co_await fetchHome(api);
//   const AlertList older = co_await fetchAlerts(api, 1200);
//   session->setUnread(co_await markAlertsRead(api, QList<qint64>{7}));
//
// A list key holding something that is not a list fails the read (JsonTypeError),
// so the page's Loader shows a failed load rather than half a page.

#include "records/shapes.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Api;
class Record;

// --- Home: GET /home ---

// One of a parent's children as the home page lists them.
struct HomeChild {
    qint64 id = 0;
    QString name;
    QString level;
    QString classYear; // "class_year"

    static HomeChild read(const Record& record);
};

// An alert (a notification) of the signed-in user.
struct Alert {
    qint64 id = 0;
    QString title;
    QString body;
    bool isRead = false;              // "read": only the boolean true
    std::optional<QString> createdAt; // "created_at"
    QString link;                     // a web address, a path on the site, or ""

    static Alert read(const Record& record);
};

struct HomeAnswer {
    // From "user", an empty map when absent: the first word of its "name", and
    // its "unread_notifications".
    QString firstName;
    qint64 unreadNotifications = 0;
    QList<Enrolment> enrolments;
    QList<LiveClass> live;
    QList<WorkItem> due;
    QList<MissedClass> missed; // "missed_classes"
    QList<HomeChild> children;
    QList<Alert> notifications;

    static HomeAnswer read(const Record& data);
};

QCoro::Task<HomeAnswer> fetchHome(Api* api);

// --- Live classes: GET /schools/{slug}/live ---

struct LiveLists {
    QList<LiveClass> upcoming;
    QList<LiveClass> recent;

    static LiveLists read(const Record& data);
};

QCoro::Task<LiveLists> fetchLive(Api* api, QString slug);

// --- Calendar: GET /schools/{slug}/calendar?from=…&to=… ---

// "2025-04-09": the date as the service writes calendar days.
QString _ymd(const QDate& date);

// One entry of a calendar month. Every key in its text form, "" when absent or null.
struct CalendarEntry {
    QString date; // year-month-day
    QString cat;
    QString title;
    QString label;
    std::optional<QString> time;    // only for entries with a time of day
    std::optional<QString> endTime; // "endTime", read only when there is a time
    QString end;                    // the last day of an entry over several days
    QString className;              // "class"
    QString desc;
    QString id; // the entry's own number, where the service gives one

    static CalendarEntry read(const Record& record);
};

struct CalendarMonth {
    QList<CalendarEntry> entries; // "data"
    // "meta.timezone": the IANA zone ("Africa/Lagos") that the entries' clock
    // times are on, "" when the answer names none.
    QString timeZone;

    static CalendarMonth read(const Record& answer); // the whole answer: "data" and "meta"
};

// The entries of the month that begins on `first`, from its first to its last day.
QCoro::Task<CalendarMonth> fetchCalendarMonth(Api* api, QString slug, QDate first);

// --- Absence reasons: GET /absences/{id}, POST /absences/{id}/reason ---

struct AbsenceReason {
    QString code;    // the key of "reasons"
    QString wording; // its value in its text form
};

struct Absence {
    QString classTitle; // "class_title"
    QString student;
    std::optional<QString> missedAt; // "missed_at"
    QString label;
    std::optional<QString> replyBy; // "reply_by"
    bool open = false;              // a reason may still be given here
    QList<AbsenceReason> reasons;   // in the order sent; none when "reasons" is not a map
    std::optional<QString> reason;  // the code of the reason already given

    static Absence read(const Record& data);
};

QCoro::Task<Absence> fetchAbsence(Api* api, qint64 id);
QCoro::Task<> sendAbsenceReason(Api* api, qint64 id, QString reason, QString note);

// --- Alerts: GET /notifications, POST /notifications/read ---

// One page of alerts, newest first as the service sends them.
struct AlertList {
    QList<Alert> alerts;              // "data"
    std::optional<qint64> nextBefore; // "meta.next_before", only when it is an integer

    static AlertList read(const Record& answer); // the whole answer: "data" and "meta"
};

// The newest alerts, or those older than `before`.
QCoro::Task<AlertList> fetchAlerts(Api* api, std::optional<qint64> before);
// Marks the alerts `ids` read, or every alert of the account without them;
// gives the account's new unread count.
QCoro::Task<qint64> markAlertsRead(Api* api, std::optional<QList<qint64>> ids);
