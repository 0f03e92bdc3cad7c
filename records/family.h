#pragma once
// A parent's family and the account: the children linked to the account, one
// child with the lists its page shows, one school-fee invoice, the child
// profiles that can be opened on this computer, the signed-in user as the
// account page shows them and the devices signed in to the account.
//
//   const QList<ChildSummary> children = co_await fetchChildren(&session->api());
//   const Invoice invoice = co_await fetchInvoice(&session->api(), childId, invoiceId);
//
// A list key holding something other than a list fails the fetch (JsonTypeError),
// so a page's Loader shows its failure panel instead of half a page.

#include "records/shapes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class Api;
class JsonRef;
class Record;
class Session;

// One school-fee invoice as a child's fees list it.
struct InvoiceRow {
    qint64 id = 0;
    QString number;
    QString term;
    QString school;
    std::optional<QString> dueOn; // "due_on"
    Money total;
    Money balance;
    QString status;      // "paid", "partial", "overdue", ...
    QString statusLabel; // "status_label": the pill's text

    static InvoiceRow read(const Record& record);
};

// A child profile a parent may open on this computer (an item of GET /profiles).
struct ChildProfile {
    qint64 id = 0;
    QString name;
    QString level;

    static ChildProfile read(const Record& record);
};

// A child linked to the account (an item of GET /children).
struct ChildSummary {
    qint64 id = 0;
    QString name;
    QString relationship;
    QString level;
    QString classYear;     // "class_year"
    bool hasPin = false;   // "has_pin"
    bool ownLogin = false; // "own_login"

    // The same child as a profile to open.
    ChildProfile profile() const { return {id, name, level}; }

    static ChildSummary read(const Record& record);
};

// One child with its lists (GET /children/{id}). Throws JsonTypeError when one of
// the lists is present but not a list.
struct Child {
    QString name;
    QString level;
    QString classYear;                // "class_year"
    QList<Enrolment> schools;         // "schools"
    QList<MissedClass> missedClasses; // "missed_classes"
    QList<LiveClass> live;
    QList<WorkItem> work;
    QList<InvoiceRow> fees;

    static Child read(const Record& record);
};

// What an invoice is for: one line and its amount.
struct InvoiceLine {
    QString label;
    Money amount;

    static InvoiceLine read(const Record& record);
};

// A payment the school recorded against an invoice.
struct Payment {
    QString receiptNo;             // "receipt_no"
    std::optional<QString> paidOn; // "paid_on"
    QString method;                // a key whose words are joined by "_": "bank_transfer"
    bool reversed = false;         // the school reversed it
    Money amount;

    static Payment read(const Record& record);
};

// One school-fee invoice of a child (GET /children/{child}/invoices/{id}). Throws
// JsonTypeError when "lines" or "payments" is present but not a list.
struct Invoice {
    QString number;
    QString school;
    QString term;
    std::optional<QString> issuedOn; // "issued_on"
    std::optional<QString> dueOn;    // "due_on"
    QString status;                  // "paid", "partial", "overdue", ...
    QString statusLabel;             // "status_label"
    QList<InvoiceLine> lines;
    Money total;
    Money paid;
    Money balance;
    QList<Payment> payments;

    static Invoice read(const Record& record);
};

// The user's place in a school (an institution of the user record).
struct SchoolMembership {
    QString name;
    QString slug;
    QString status;    // "approved", "pending", "info_requested", ...
    QString roleNames; // "role_names": a list of names joined with ", ", or the one text

    static SchoolMembership read(const Record& record);
};

// The signed-in user as the account page shows them.
struct AccountHolder {
    QString name;
    QString email;
    QList<SchoolMembership> institutions; // "institutions"

    // Throws JsonTypeError when "institutions" is present but not a list.
    static AccountHolder read(const Record& record);
    // The session's user, read as `read` does; the empty record's when nobody is signed in.
    static AccountHolder of(const Session& session);
};

// A sign-in to the account on some device (an item of GET /sessions).
struct DeviceSignIn {
    qint64 id = 0;
    QString platform;                  // "windows", "macos", "android", ...
    QString deviceName;                // "device_name"
    std::optional<QString> signedInAt; // "signed_in_at"
    std::optional<QString> lastUsedAt; // "last_used_at"
    QString appVersion;                // "app_version"; may be empty
    bool current = false;              // the sign-in this app is using

    static DeviceSignIn read(const Record& record);
};

// GET /children: the children linked to the account, in the service's order.
QCoro::Task<QList<ChildSummary>> fetchChildren(Api* api);
// GET /children/{id}.
QCoro::Task<Child> fetchChild(Api* api, qint64 id);
// GET /children/{child}/invoices/{id}.
QCoro::Task<Invoice> fetchInvoice(Api* api, qint64 childId, qint64 invoiceId);
// GET /profiles: the child profiles a parent may open on this computer.
QCoro::Task<QList<ChildProfile>> fetchChildProfiles(Api* api);
// GET /sessions: every device signed in to the account.
QCoro::Task<QList<DeviceSignIn>> fetchDevices(Api* api);
// POST /sessions/{id}/revoke: signs that device out; only success or failure counts.
QCoro::Task<> revokeDevice(Api* api, qint64 id);
