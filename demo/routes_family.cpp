// A parent's children: the list, one child's page, and the school-fee invoices.

#include "records.h"
#include "service.h"

namespace demo {

namespace {

// Also used when the child isn't the caller's, so the reply doesn't give away whether such a child
// exists.
const char* const kNoChild = "We could not find that child.";

void requireParent(Service& service, const Call& call) {
    if (!actsAsParent(service, call.me()))
        throw forbidden("Only parents and guardians can see children.");
}

// Checks run from the general to the particular: the caller must act as a parent, the path part
// must be an id, and the caller must be guardian of that child. Handlers that take their id from
// here need no further check on the child.
int64_t childOf(Service& service, const Call& call, size_t part) {
    requireParent(service, call);
    const int64_t childId = call.id(part, kNoChild);
    if (!isGuardianOf(service, call.me().userId, childId))
        throw notFound(kNoChild);
    return childId;
}

// The balance isn't kept here; invoiceSummary works it out again as total minus paid.
struct InvoiceSums {
    int64_t total = 0;
    int64_t paid = 0;
    std::string status, statusLabel;
};

// Reversed payments count for nothing; an invoice is overdue once its due date
// has passed with something still to pay.
InvoiceSums sumsOf(Service& service, int64_t invoiceId, const std::string& dueOn) {
    InvoiceSums sums;
    // SUM over no rows is NULL, so COALESCE makes an invoice without lines, or without payments,
    // count as 0.
    sums.total = service.db.scalar("SELECT COALESCE(SUM(amount), 0) FROM invoice_lines WHERE invoice_id = ?",
                                   invoiceId);
    sums.paid = service.db.scalar(
        "SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = ? AND reversed = 0", invoiceId);
    const int64_t balance = sums.total - sums.paid;
    // The order of these tests decides the status. An overpaid invoice (total 500, paid 600,
    // balance -100) and one with no lines both end here as paid. With total 500, paid 200 and a
    // due date gone by, the result is overdue, because that test comes before the one for part
    // payment. Dates are compared as text, and an invoice due today isn't overdue yet.
    if (balance <= 0) {
        sums.status = "paid";
        sums.statusLabel = "Paid";
    } else if (dueOn < isoDate(service.clock.now())) {
        sums.status = "overdue";
        sums.statusLabel = "Overdue";
    } else if (sums.paid > 0) {
        sums.status = "partial";
        sums.statusLabel = "Part paid";
    } else {
        sums.status = "unpaid";
        sums.statusLabel = "Not paid yet";
    }
    return sums;
}

// Reads the row the statement stands on, so the caller must have stepped it first. Each call runs
// two more queries for the sums.
Json invoiceSummary(Service& service, Statement& row) {
    // row: id, number, term, school, issued_on, due_on
    const InvoiceSums sums = sumsOf(service, row.integer(0), row.text(5));
    return {{"id", row.integer(0)},
            {"number", row.text(1)},
            {"term", row.text(2)},
            {"school", row.text(3)},
            {"issued_on", row.text(4)},
            {"due_on", row.text(5)},
            {"total", money(sums.total)},
            {"paid", money(sums.paid)},
            {"balance", money(sums.total - sums.paid)},
            {"status", sums.status},
            {"status_label", sums.statusLabel}};
}

// Has no WHERE clause; callers append their own, starting with a space. invoiceSummary reads these
// columns by position, so any change of order must be made there too.
const char* const kInvoiceColumns = R"(
    SELECT v.id, v.number, v.term, i.name, v.issued_on, v.due_on
    FROM invoices v JOIN institutions i ON i.id = v.institution_id)";

Json workOf(Service& service, int64_t learnerId) {
    // The LEFT JOIN keeps work that has no submission yet. Sorting on "due_at IS NULL" first puts
    // dated work (0) before undated work (1), so undated work is the first to be cut by the limit
    // of 30.
    Statement st = service.db.prepare(R"(
        SELECT a.id, a.title, c.name, i.name, i.slug, a.due_at, a.max_score,
               s.handed_in_at IS NOT NULL, s.late, s.score
        FROM assignments a
        JOIN enrolments e ON e.class_id = a.class_id AND e.user_id = ?1
        JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
        LEFT JOIN submissions s ON s.assignment_id = a.id AND s.user_id = ?1
        WHERE i.status = 'approved'
        ORDER BY a.due_at IS NULL, a.due_at DESC, a.id DESC LIMIT 30)");
    st.bind(learnerId);
    Json list = Json::array();
    while (st.step()) {
        Json item = {{"id", st.integer(0)},
                     {"title", st.text(1)},
                     {"class", st.text(2)},
                     {"school", st.text(3)},
                     {"school_slug", st.text(4)}};
        // With no deadline the key is left out rather than sent as null; score below works the
        // same way.
        if (!st.isNull(5))
            item["due_at"] = st.text(5);
        item["max_score"] = st.integer(6);
        item["handed_in"] = st.integer(7) != 0;
        item["late"] = st.integer(8) != 0;
        if (!st.isNull(9)) // unmarked work has no score at all
            item["score"] = st.integer(9);
        list.push_back(std::move(item));
    }
    return list;
}

// Needs no guardian check per child, since the list is looked up from the caller's own user id.
Reply children(Service& service, Call& call) {
    requireParent(service, call);
    Json list = Json::array();
    for (const ChildLink& child : childrenOf(service, call.me().userId))
        list.push_back({{"id", child.id},
                        {"name", child.name},
                        {"relationship", child.relationship},
                        {"level", child.level},
                        {"class_year", child.classYear},
                        {"has_pin", child.hasPin},
                        {"own_login", child.ownLogin}});
    return list;
}

Reply child(Service& service, Call& call) {
    const int64_t childId = childOf(service, call, 1);
    // childOf returns only the id, so the name, level and other details are picked from the
    // caller's list of children.
    ChildLink link{};
    for (const ChildLink& c : childrenOf(service, call.me().userId))
        if (c.id == childId)
            link = c;

    Json schools = Json::array();
    for (const Json& e : enrolmentsOf(service, childId))
        schools.push_back(
            {{"class", e["class"]}, {"school", e["school"]}, {"school_slug", e["school_slug"]}});

    Json fees = Json::array();
    // Newest invoices come first; the id settles the order of those issued on the same day.
    Statement st = service.db.prepare(std::string(kInvoiceColumns) +
                                      " WHERE v.child_id = ? ORDER BY v.issued_on DESC, v.id DESC");
    st.bind(childId);
    while (st.step())
        fees.push_back(invoiceSummary(service, st));

    // liveClasses takes the caller and the child as separate ids, and nullopt here means no single
    // school is named.
    return Json{
        {"id", childId},
        {"name", link.name},
        {"relationship", link.relationship},
        {"level", link.level},
        {"class_year", link.classYear},
        {"has_pin", link.hasPin},
        {"own_login", link.ownLogin},
        {"schools", schools},
        {"missed_classes", openMissedClasses(service, childId)},
        {"live", liveClasses(service, call.me().userId, childId, LiveWhen::Upcoming, std::nullopt, 10)},
        {"work", workOf(service, childId)},
        {"fees", fees}};
}

Reply invoice(Service& service, Call& call) {
    const int64_t childId = childOf(service, call, 1);
    const int64_t invoiceId = call.id(2, "We could not find that invoice.");
    // childOf has only vouched for the child in the path, so the invoice must be matched to that
    // child as well. Without the child_id condition a parent could open another family's invoice
    // by its id.
    Statement st = service.db.prepare(std::string(kInvoiceColumns) + " WHERE v.id = ? AND v.child_id = ?");
    st.bind(invoiceId, childId);
    if (!st.step())
        throw notFound("We could not find that invoice.");
    Json record = invoiceSummary(service, st);

    Json lines = Json::array();
    Statement l =
        service.db.prepare("SELECT label, amount FROM invoice_lines WHERE invoice_id = ? ORDER BY id");
    l.bind(invoiceId);
    while (l.step())
        lines.push_back({{"label", l.text(0)}, {"amount", money(l.integer(1))}});

    // Reversed payments are listed with their flag though sumsOf leaves them out. With payments of
    // 300 and a reversed 200, both appear here while "paid" shows 300.
    Json payments = Json::array();
    Statement p = service.db.prepare(
        "SELECT id, receipt_no, paid_on, method, amount, reversed FROM payments WHERE invoice_id = ? "
        "ORDER BY paid_on, id");
    p.bind(invoiceId);
    while (p.step())
        payments.push_back({{"id", p.integer(0)},
                            {"receipt_no", p.text(1)},
                            {"paid_on", p.text(2)},
                            {"method", p.text(3)},
                            {"reversed", p.integer(5) != 0},
                            {"amount", money(p.integer(4))}});

    record["child_id"] = childId;
    record["lines"] = std::move(lines);
    record["payments"] = std::move(payments);
    return record;
}

} // namespace

// SignedIn alone doesn't make the caller a parent; each handler checks that itself. Placeholders
// are numbered from 1, so in the last route the child is part 1 and the invoice part 2.
void addFamilyRoutes(Service& service) {
    service.get("/children", Access::SignedIn, withService(service, children));
    service.get("/children/{}", Access::SignedIn, withService(service, child));
    service.get("/children/{}/invoices/{}", Access::SignedIn, withService(service, invoice));
}

} // namespace demo
