#pragma once
// The signed-in user's record (GET /me) as the frame reads it: who the user is,
// which roles and permissions they hold and where. The navigation rules and
// the top bar read these values, never the record itself.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Api;
class Record;
class Session;

// One item of the user record's "institutions": a school or organisation the
// user belongs to. Type and status hold only text values ("" for anything else).
struct Institution {
    QString name;
    QString slug;
    QString type;            // "school", ...
    QString status;          // "approved", "pending", ...
    QStringList permissions; // the text items only: "inst.learning", "inst.teaching", ...

    static Institution read(const Record& record);
};

struct Me {
    QString id; // the text form of "id" ("null" when absent)
    QString name;
    QStringList roles;                   // "roles", each item in its text form
    QStringList platformPermissions;     // "platform_permissions", each item in its text form
    QStringList personalPermissions;     // "personal_permissions", the text items only
    bool actingChildProfile = false;     // "acting_child_profile"
    std::optional<QString> guardianName; // "guardian_name": the parent, in a child's profile
    qint64 unread = 0;                   // "unread_notifications"
    // "institutions"; a value that is not a list counts as none, so a malformed
    // record cannot take down the signed-in frame.
    QList<Institution> institutions;

    static Me read(const Record& record);
    // The session's user; the empty value when nobody is signed in.
    static Me of(const Session& session);
};

// GET /me: the signed-in user's record as the service has it now (the desktop
// notes' watch reads the unread count from it).
QCoro::Task<Me> fetchMe(Api* api);
