#pragma once
// The answers of the school dashboard (GET /schools/{slug}/dashboard) and the
// teaching page (GET /teaching), each read once into read-only values. Lists are
// read when the answer is: a list key holding something else fails the whole
// answer (JsonTypeError), so a page never shows half of it.

#include "records/shapes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class Api;
class Record;
class Session;

// One item of a dashboard's "kpis" list: a figure card.
struct KpiItem {
    QString key; // chooses the card's icon and tone
    // "value": none when absent or null, a whole number, a real number, or the
    // text of anything else.
    std::variant<std::monostate, qint64, double, QString> value;
    QString suffix; // follows the value when there is one ("%")
    QString label;
    QString note;

    bool hasValue() const { return !std::holds_alternative<std::monostate>(value); }

    static KpiItem read(const Record& record);
};

// The school of a dashboard ("school"): a running school or an application.
struct SchoolSummary {
    QString name;
    QString status;         // of the application: "in_review", "info_requested", ...
    QString decisionReason; // "decision_reason": what the platform asked for
    QString session;        // "2024/2025"
    QString term;

    static SchoolSummary read(const Record& record);
};

// Staff on site today ("staff_attendance").
struct StaffAttendance {
    qint64 clockedInToday = 0; // "clocked_in_today"
    qint64 total = 0;

    static StaffAttendance read(const Record& record);
};

// The fees of one class this term (an item of the fees' "by_class").
struct ClassFees {
    QString className; // "class"
    Money paid;
    Money billed;
    qint64 owing = 0;

    static ClassFees read(const Record& record);
};

// The share of this term's fees collected, as the service sent it.
struct CollectedShare {
    double percent = 0; // 0 to 100 as a rule; the bar keeps itself between empty and full
    QString text;       // the value's own text form ("72", "72.5")
};

// Fee collection of the current term ("fees").
struct FeeCollection {
    QString term;
    // "percent_collected": a number, or a text that reads as one; anything else
    // (absent included) means the term has no invoices yet.
    std::optional<CollectedShare> collected;
    Money billed;
    Money paid;
    Money outstanding;
    qint64 paidInFull = 0; // "paid_in_full"
    qint64 invoices = 0;
    qint64 overdue = 0;
    QList<ClassFees> byClass; // "by_class"

    static FeeCollection read(const Record& record);
};

// A class of the school with its size ("classes").
struct SchoolClass {
    QString name;
    QString classTeacher; // "class_teacher"
    qint64 students = 0;

    static SchoolClass read(const Record& record);
};

// One entry of the school's recent activity ("recent").
struct ActivityEntry {
    QString label;
    QString actor;                    // "" for the system
    std::optional<QString> createdAt; // "created_at"

    static ActivityEntry read(const Record& record);
};

// The answer of GET /schools/{slug}/dashboard.
struct SchoolDashboard {
    bool pending = false; // true only for the boolean true: the school is still an application
    SchoolSummary school;
    QString webUrl; // "web_url": the school's management pages on the web site
    QList<KpiItem> kpis;
    std::optional<qint64> openAlerts;     // "open_alerts", when present and not null
    std::optional<StaffAttendance> staff; // "staff_attendance", when a map
    qint64 pendingInvites = 0;            // "pending_invites"
    bool canManageMembers = false;        // "can"."members"
    QList<ChartPoint> submissions;        // the three series of "activity", the last 14 days
    QList<ChartPoint> tests;
    QList<ChartPoint> live;
    std::optional<FeeCollection> fees; // when a map
    QList<SchoolClass> classes;
    QList<LiveClass> liveClasses; // "live": upcoming live classes
    QList<ActivityEntry> recent;

    static SchoolDashboard read(const Record& record);
};

QCoro::Task<SchoolDashboard> fetchSchoolDashboard(Api* api, QString slug);

// An assignment with work handed in and not yet marked ("to_mark").
struct WorkToMark {
    qint64 id = 0;
    QString schoolSlug; // "school_slug"
    QString title;
    QString className; // "class"
    qint64 submitted = 0;
    qint64 students = 0;
    qint64 waiting = 0;

    static WorkToMark read(const Record& record);
};

// One of the teacher's classes ("classes").
struct TeachingClass {
    QString name;
    QString school;
    qint64 students = 0;

    static TeachingClass read(const Record& record);
};

// A draft made with the AI teaching assistant (an item of "ai"."recent").
struct AiDraft {
    qint64 id = 0;
    QString title;
    QString kind;                     // "lesson_plan", "quiz", "notes", ...
    std::optional<QString> createdAt; // "created_at"
    bool reviewed = false;            // only the boolean true

    static AiDraft read(const Record& record);
};

// The answer of GET /teaching.
struct TeachingDashboard {
    QStringList schools; // the "name" of each of "schools"
    QList<KpiItem> kpis;
    QList<WorkToMark> toMark; // "to_mark"
    QList<TeachingClass> classes;
    QList<LiveClass> live; // upcoming live classes
    // "ai": "available" only as the boolean true; "recent" keeps its map items
    // and is empty when it is not a list.
    bool assistantAvailable = false;
    QList<AiDraft> drafts;

    static TeachingDashboard read(const Record& record);
};

QCoro::Task<TeachingDashboard> fetchTeaching(Api* api);

// The first word of the signed-in user's "name", for a dashboard's greeting; ""
// while nobody is signed in.
QString signedInFirstName(const Session& session);
