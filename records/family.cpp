/*
 * Turns the service's answers about children, invoices, profiles and device sign-ins into plain
 * values. A fetch awaits one request, takes the answer as a map or a list and passes it to a read,
 * which fills nested lists through readAll. The reads match their brace lists to the struct's
 * fields by position alone, so a change of field order in the header needs the same change here.
 * Nothing is kept between calls.
 */
#include "records/family.h"

#include "api/api.h"
#include "api/json.h"
#include "session/session.h"

using namespace Qt::StringLiterals;

InvoiceRow InvoiceRow::read(const Record& r) {
    return {r.i("id"),
            r.s("number"),
            r.s("term"),
            r.s("school"),
            r.sn("due_on"),
            Money::read(r.value("total")),
            Money::read(r.value("balance")),
            r.s("status"),
            r.s("status_label")};
}

ChildProfile ChildProfile::read(const Record& r) {
    return {r.i("id"), r.s("name"), r.s("level")};
}

ChildSummary ChildSummary::read(const Record& r) {
    return {r.i("id"),         r.s("name"),    r.s("relationship"), r.s("level"),
            r.s("class_year"), r.b("has_pin"), r.b("own_login")};
}

// The lists are read in the order written, so the first one of a wrong kind throws and no Child
// comes back.
Child Child::read(const Record& r) {
    return {r.s("name"),
            r.s("level"),
            r.s("class_year"),
            readAll<Enrolment>(r.list("schools")),
            readAll<MissedClass>(r.list("missed_classes")),
            readAll<LiveClass>(r.list("live")),
            readAll<WorkItem>(r.list("work")),
            readAll<InvoiceRow>(r.list("fees"))};
}

InvoiceLine InvoiceLine::read(const Record& r) {
    return {r.s("label"), Money::read(r.value("amount"))};
}

// A reversed payment is read like the others and stays in the list, so a sum over payments has to
// look at the flag.
Payment Payment::read(const Record& r) {
    return {r.s("receipt_no"), r.sn("paid_on"), r.s("method"), r.b("reversed"),
            Money::read(r.value("amount"))};
}

// Total, paid and balance are the service's own figures; none is worked out here from the lines or
// the payments.
Invoice Invoice::read(const Record& r) {
    return {r.s("number"),
            r.s("school"),
            r.s("term"),
            r.sn("issued_on"),
            r.sn("due_on"),
            r.s("status"),
            r.s("status_label"),
            readAll<InvoiceLine>(r.list("lines")),
            Money::read(r.value("total")),
            Money::read(r.value("paid")),
            Money::read(r.value("balance")),
            readAll<Payment>(r.list("payments"))};
}

SchoolMembership SchoolMembership::read(const Record& r) {
    QString roles;
    const JsonRef names = r.value("role_names");
    // A list of Teacher and Bursar becomes "Teacher, Bursar"; an empty list gives an empty text.
    if (names->is_array()) {
        QStringList texts;
        for (const Json& role : *names)
            texts.append(textOf(role));
        roles = texts.join(u", "_s);
    } else {
        roles = r.s("role_names");
    }
    return {r.s("name"), r.s("slug"), r.s("status"), roles};
}

AccountHolder AccountHolder::read(const Record& r) {
    return {r.s("name"), r.s("email"), readAll<SchoolMembership>(r.list("institutions"))};
}

AccountHolder AccountHolder::of(const Session& session) {
    return read(session.me() ? *session.me() : Record());
}

DeviceSignIn DeviceSignIn::read(const Record& r) {
    return {
        r.i("id"),          r.s("platform"), r.s("device_name"), r.sn("signed_in_at"), r.sn("last_used_at"),
        r.s("app_version"), r.b("current")};
}

QCoro::Task<QList<ChildSummary>> fetchChildren(Api* api) {
    co_return readAll<ChildSummary>(asList(co_await api->get(u"/children"_s)));
}

QCoro::Task<Child> fetchChild(Api* api, qint64 id) {
    co_return Child::read(asMap(co_await api->get(u"/children/%1"_s.arg(id))));
}

QCoro::Task<Invoice> fetchInvoice(Api* api, qint64 childId, qint64 invoiceId) {
    // The first arg fills %1 and the second %2: child 4 and invoice 19 give
    // /children/4/invoices/19.
    co_return Invoice::read(
        asMap(co_await api->get(u"/children/%1/invoices/%2"_s.arg(childId).arg(invoiceId))));
}

QCoro::Task<QList<ChildProfile>> fetchChildProfiles(Api* api) {
    co_return readAll<ChildProfile>(asList(co_await api->get(u"/profiles"_s)));
}

QCoro::Task<QList<DeviceSignIn>> fetchDevices(Api* api) {
    co_return readAll<DeviceSignIn>(asList(co_await api->get(u"/sessions"_s)));
}

QCoro::Task<> revokeDevice(Api* api, qint64 id) {
    // Named before the co_await (g++ 12 mishandles temporaries inside it).
    const QString path = u"/sessions/%1/revoke"_s.arg(id);
    // A default Json would be null; this makes the body an empty object.
    Json body = Json::object();
    co_await api->post(path, std::move(body));
}
