#pragma once
// The administration console read from the service: the platform's overview,
// the review queues and one application with its decision, the accounts and one
// account with its status change, and the activity log. Each answer is read once
// into read-only values; each endpoint is one function.
//
//   const AdminOverview overview = co_await fetchAdminOverview(api, u"7d"_s);
//   const AccountList found = co_await fetchAccounts(api, {.search = u"ada"_s, .page = 2});
//   const AdminApplication after = co_await decideApplication(api, u"institutions"_s, 4, u"approve"_s, {});
//
// A list key holding something that is not a list fails the read (JsonTypeError),
// so the page's Loader shows a failed load, except in the overview, whose
// mistyped lists read as empty.

#include "records/files.h"
#include "records/shapes.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class Api;
class Record;
class Session;

// The first word of the signed-in user's name, for the greeting; "" when nobody is signed in.
QString staffFirstName(const Session& session);

// --- shared by the console's lists ---

// One entry of the platform's activity log: what happened, who did it, to what, when.
struct AuditEntry {
    QString label;
    std::optional<QString> actor;     // absent or null when the platform itself acted
    QString targetType;               // "target_type": words joined by "_", may be ""
    QString targetId;                 // "target_id"
    std::optional<QString> createdAt; // "created_at"

    static AuditEntry read(const Record& record);
};

// The paging facts of a list answer's "meta" (an empty map when absent or not a map).
struct ListPaging {
    qint64 page = 0;
    qint64 pages = 0;
    qint64 total = 0;

    static ListPaging read(const Record& meta);
};

// --- GET /admin/overview ---

// A headline figure (an item of "kpis").
struct OverviewFigure {
    QString key;
    QString label;
    std::optional<qint64> total;        // when present and not null
    qint64 added = 0;                   // "new": how many came in the period
    std::optional<FigureChange> change; // only when "change" is a map

    static OverviewFigure read(const Record& record);
};

// One bar of the new accounts (an item of "signups").
struct OverviewBar {
    QString label;
    qint64 n = 0;
    QString longLabel; // "long"

    static OverviewBar read(const Record& record);
};

// One account type of the mix (an item of "mix").
struct OverviewShare {
    QString label;
    qint64 n = 0;

    static OverviewShare read(const Record& record);
};

// How much schools use one feature (an item of "features").
struct FeatureUse {
    QString label;
    QString note;
    bool money = false; // the figure is an amount of money
    qint64 now = 0;
    QString nowText;     // "now_text"
    FigureChange change; // empty when "change" is not a map

    static FeatureUse read(const Record& record);
};

// An application waiting for review (an item of "review_queue").
struct WaitingApplication {
    QString kind; // "professional" for an independent educator, anything else for an organisation
    qint64 id = 0;
    QString name;
    QString sub;                      // the organisation's type word
    std::optional<QString> createdAt; // "created_at"
    QString status;

    bool isProfessional() const { return kind == QStringLiteral("professional"); }

    static WaitingApplication read(const Record& record);
};

struct AdminOverview {
    QString rangeKey;              // "range"."key"
    QString rangeLabel;            // "range"."label"
    QStringList rangeKeys;         // the keys of "ranges", in the answer's order
    QList<OverviewFigure> figures; // "kpis"
    // "attendance": "percent" in its text form when present and not null, and "marked".
    std::optional<QString> attendancePercent;
    qint64 attendanceMarked = 0;
    // "queue": applications waiting of each kind, and suspended accounts.
    qint64 waitingInstitutions = 0;
    qint64 waitingProfessionals = 0;
    qint64 suspended = 0;
    QList<OverviewBar> signups;
    QList<OverviewShare> mix;
    QList<FeatureUse> features;
    // "can": what may be opened from here, each only for the boolean true.
    bool canInstitutions = false;
    bool canUsers = false;
    QList<WaitingApplication> reviewQueue; // "review_queue", oldest first
    QList<AuditEntry> recent;              // newest first

    // Every list that is absent or not a list reads as empty.
    static AdminOverview read(const Record& data);
};

QCoro::Task<AdminOverview> fetchAdminOverview(Api* api, QString range);

// --- GET /admin/institutions and /admin/professionals ---

// An application as a queue lists it; the keys of either kind.
struct ApplicationRow {
    qint64 id = 0;
    QString name;
    QString status;
    std::optional<QString> createdAt; // "created_at"
    // Schools and organisations.
    QString type;
    QString state;
    QString representative;
    qint64 students = 0;
    qint64 teachers = 0;
    // Independent educators.
    QString email;
    QString expertise;

    static ApplicationRow read(const Record& record);
};

// "meta"."counts": the applications of each review status.
struct ReviewCounts {
    QList<QPair<QString, QString>> counts; // status and its count in its text form, in the answer's order
    qint64 all = 0;                        // the sum of the counts that are integers

    // The count of `status` in its text form, "0" when the answer has none.
    QString of(const QString& status) const;

    static ReviewCounts read(const Record& counts);
};

struct ReviewQueue {
    QList<ApplicationRow> items; // "data"
    ListPaging paging;           // "meta"
    ReviewCounts counts;

    static ReviewQueue read(const Record& answer);
};

struct ReviewQueueFilter {
    QString status; // always sent, "all" included
    QString type;   // "" for all types
    QString search; // trimmed; "" for none
    qint64 page = 1;
};

// `kind` is "institutions" or "professionals".
QCoro::Task<ReviewQueue> fetchReviewQueue(Api* api, QString kind, ReviewQueueFilter filter);

// --- GET /admin/{kind}/{id}, POST /admin/{kind}/{id}/decide ---

// The last decision on an application ("decision").
struct ApplicationDecision {
    QString by;
    std::optional<QString> at;
    QString reason; // may be ""

    static ApplicationDecision read(const Record& record);
};

// A document uploaded with an application.
struct ApplicationDocument {
    ServiceFile file;                  // "name" and "url"
    QString type;                      // words joined by "_"
    qint64 size = 0;                   // bytes
    std::optional<QString> uploadedAt; // "uploaded_at"

    static ApplicationDocument read(const Record& record);
};

// One application with everything its review shows; also the answer of a decision.
struct AdminApplication {
    QString name;
    QString status;
    std::optional<QString> createdAt; // "created_at"
    // Schools and organisations.
    QString type;
    QString category;
    QString address;
    QString lga;
    QString state;
    std::optional<QString> contactEmail;       // "contact_email"
    std::optional<QString> contactPhone;       // "contact_phone"
    std::optional<QString> registrationNumber; // "registration_number"
    QString representative;
    QString position;
    QString createdBy;      // "created_by"
    QString createdByEmail; // "created_by_email"
    // Independent educators.
    QString email;
    QString headline;
    QString expertise;
    QString bio;
    std::optional<QString> phone;
    std::optional<QString> joinedAt; // "joined_at"

    std::optional<ApplicationDecision> decision; // only when a map
    QStringList
        choices; // the decision words that apply now: the list's texts, in order; absent or not a list: none
    QList<ApplicationDocument> documents;
    QList<AuditEntry> history;

    static AdminApplication read(const Record& data);
};

QCoro::Task<AdminApplication> fetchApplication(Api* api, QString kind, qint64 id);
// Posts `decision` with `reason` as typed; the application as it is afterwards.
QCoro::Task<AdminApplication> decideApplication(Api* api, QString kind, qint64 id, QString decision,
                                                QString reason);

// --- GET /admin/users ---

struct AccountRow {
    qint64 id = 0;
    QString name;
    QString email;                      // "" for a child profile managed by a parent
    QString accountType;                // "account_type"
    std::optional<QString> lastLoginAt; // "last_login_at": absent or null when never signed in
    QString status;

    static AccountRow read(const Record& record);
};

struct AccountList {
    QList<AccountRow> items; // "data"
    ListPaging paging;       // "meta"

    static AccountList read(const Record& answer);
};

// Each field is sent only when not empty; the page always.
struct AccountFilter {
    QString search; // trimmed
    QString type;
    QString status;
    qint64 page = 1;
};

QCoro::Task<AccountList> fetchAccounts(Api* api, AccountFilter filter);

// --- GET /admin/users/{id}, POST /admin/users/{id}/status ---

struct AccountRole {
    QString name;
    QString institution; // may be ""
    QString scope;       // said instead when there is no institution

    static AccountRole read(const Record& record);
};

// One account with everything its page shows; also the answer of a status change.
struct AdminAccount {
    QString name;
    QString email;
    QString accountType; // "account_type"
    QString status;
    bool canSuspend = false;            // "can_suspend"
    std::optional<QString> createdAt;   // "created_at"
    std::optional<QString> lastLoginAt; // "last_login_at"
    bool mfa = false;
    bool emailVerified = false; // "email_verified"
    qint64 appDevices = 0;      // "app_devices"
    QString suspendedReason;    // "suspended_reason": "" unless suspended
    QList<AccountRole> roles;
    std::optional<qint64> children; // linked children, when present and not null
    QList<AuditEntry> history;

    static AdminAccount read(const Record& data);
};

QCoro::Task<AdminAccount> fetchAdminAccount(Api* api, qint64 id);
// Posts `action` ("suspend" or "reactivate") with `reason` as typed; the account afterwards.
QCoro::Task<AdminAccount> changeAccountStatus(Api* api, qint64 id, QString action, QString reason);

// --- GET /admin/audit ---

struct AuditLog {
    QList<AuditEntry> items; // "data", newest first
    ListPaging paging;       // "meta"

    static AuditLog read(const Record& answer);
};

// `search` (trimmed) is sent only when not empty.
QCoro::Task<AuditLog> fetchAuditLog(Api* api, qint64 page, QString search);
