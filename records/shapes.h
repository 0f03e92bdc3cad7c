#pragma once
// Record shapes that several pages show, each read in one place into a small
// read-only value. Pages and the dashboard kit take these values; only the
// readers here look at the service's keys.
//
//   const MissedClass missed = MissedClass::read(record);
//   const QList<LiveClass> live = readAll<LiveClass>(data.list("live"));

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class JsonRef;
class Record;

// A money value as the service formatted it: {"text": "₦45,000.00", ...}.
// Amounts are never computed with; a value that is not a map reads "".
struct Money {
    QString text;

    static Money read(const JsonRef& value);
};

// A class the learner missed and still has to explain (or has explained).
struct MissedClass {
    qint64 id = 0;
    QString classTitle;              // "class_title"
    std::optional<QString> missedAt; // "missed_at"
    std::optional<QString> replyBy;  // "reply_by"

    static MissedClass read(const Record& record);
};

// A piece of work set for a class: due, handed in or marked.
struct WorkItem {
    qint64 id = 0;
    QString title;
    QString className; // "class"
    QString school;
    QString schoolSlug;           // "school_slug"
    std::optional<QString> dueAt; // "due_at"
    std::optional<QString> score; // the mark as the service wrote it
    bool handedIn = false;        // "handed_in"
    bool late = false;

    static WorkItem read(const Record& record);
};

// A live class, coming up, on now or past.
struct LiveClass {
    qint64 id = 0;
    QString title;
    QString status;                  // "live", "ended", "cancelled" or a class still to come
    std::optional<QString> startsAt; // "starts_at"
    qint64 durationMinutes = 0;      // "duration_minutes"
    QString className;               // "class"
    QString host;
    QString schoolSlug;   // "school_slug"
    bool canJoin = false; // "can_join"
    QString school;       // the school's name, where the service gives it

    bool isLive() const { return status == QStringLiteral("live"); }

    static LiveClass read(const Record& record);
};

// The web address of a live class's room on the site:
// the site address + "/i/" + school_slug + "/live/" + id.
QUrl liveRoomUrl(const LiveClass& live);

// A class the user (or a child) is enrolled in, and its school.
struct Enrolment {
    QString className; // "class"
    QString school;

    static Enrolment read(const Record& record);
};

// The change of a headline figure against the period before: {"dir": "up", "text": "+4.2%"}.
struct FigureChange {
    QString dir; // "up", "down" or "flat"
    QString text;

    static FigureChange read(const Record& record);
};

// One bar of a chart of counts over periods: {"label": "4", "n": 12, "long": "Tue 4 Mar"}.
struct ChartPoint {
    QString label;     // the short label under the bar
    qint64 value = 0;  // "n"
    QString longLabel; // "long": the period's full name, for the tooltip
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;

    static ChartPoint read(const Record& record);
};

// The first word of a user record's "name"; "" without a record.
QString firstName(const Record* user);

// Every record of a list read as one shape.
template <typename Shape, typename Records> QList<Shape> readAll(const Records& records) {
    QList<Shape> shapes;
    shapes.reserve(records.size());
    for (const auto& record : records)
        shapes.append(Shape::read(record));
    return shapes;
}
