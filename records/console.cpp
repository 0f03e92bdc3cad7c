/*
 * Builds the requests of the administration console and turns their JSON answers into plain value
 * structs. A fetch function puts together a path and query, awaits the Api and hands the answer to
 * the read() of its result type, which calls the read() of the nested types. Paged lists go
 * through getFull(), because their paging sits in "meta" beside "data"; the other requests read
 * their answer directly as one map. The two functions that post a change read the answer with the
 * same reader as the matching fetch, so a page can put the result in place of what it showed.
 * Nothing is kept here between calls.
 */
#include "records/console.h"

#include "api/api.h"
#include "api/json.h"
#include "session/session.h"

using namespace Qt::StringLiterals;

namespace {

// A list of the overview; a value of another type reads as no items, like an
// absent one, so that a mistyped key never stops the page.
template <typename Shape> QList<Shape> _overviewList(const Record& record, std::string_view key) {
    // The try covers the items as well as the list itself, so a JsonTypeError from one item
    // empties the whole list. Other exceptions still reach the caller.
    try {
        return readAll<Shape>(record.list(key));
    } catch (const JsonTypeError&) {
        return {};
    }
}

// Lets a reader leave an optional unset for a missing or null key, so that "not told" stays
// distinct from a real 0.
bool _presentNotNull(const Record& record, std::string_view key) {
    return record.contains(key) && !record.value(key).isNull();
}

QString _consoleId(qint64 id) {
    // Plain decimal digits without grouping, as a path or query needs them: 12345 gives "12345".
    // Page numbers go through here too.
    return QString::number(id);
}

} // namespace

QString staffFirstName(const Session& session) {
    return firstName(session.me());
}

// --- shared by the console's lists ---

AuditEntry AuditEntry::read(const Record& r) {
    // The values are matched to the fields by position, here and in the other braced returns
    // below. Several neighbours share a type, so a field moved in console.h without moving its
    // value here would still compile and land in the wrong place.
    return {r.s("label"), r.sn("actor"), r.s("target_type"), r.s("target_id"), r.sn("created_at")};
}

ListPaging ListPaging::read(const Record& meta) {
    return {meta.i("page"), meta.i("pages"), meta.i("total")};
}

// --- overview ---

OverviewFigure OverviewFigure::read(const Record& r) {
    // The total and the change start unset and are filled only when the answer has them: {"new":
    // 3, "total": null} gives added 3 and no total.
    OverviewFigure figure{r.s("key"), r.s("label"), std::nullopt, r.i("new"), std::nullopt};
    if (_presentNotNull(r, "total"))
        figure.total = r.i("total");
    if (const std::optional<Record> change = r.obj("change"))
        figure.change = FigureChange::read(*change);
    return figure;
}

OverviewBar OverviewBar::read(const Record& r) {
    return {r.s("label"), r.i("n"), r.s("long")};
}

OverviewShare OverviewShare::read(const Record& r) {
    return {r.s("label"), r.i("n")};
}

FeatureUse FeatureUse::read(const Record& r) {
    // The values run across each row, then down: label, note, money, now, nowText, change. The
    // change is not optional here, unlike in OverviewFigure, so an empty record is read when there
    // is none.
    return {r.s("label"), r.s("note"),     r.b("money"),
            r.i("now"),   r.s("now_text"), FigureChange::read(r.obj("change").value_or(Record()))};
}

WaitingApplication WaitingApplication::read(const Record& r) {
    return {r.s("kind"), r.i("id"), r.s("name"), r.s("sub"), r.sn("created_at"), r.s("status")};
}

AdminOverview AdminOverview::read(const Record& o) {
    AdminOverview overview;
    // An empty record stands in for a missing group, here and for "attendance", "queue" and "can"
    // below, so the reads that follow need no checks of their own.
    const Record range = o.obj("range").value_or(Record());
    overview.rangeKey = range.s("key");
    overview.rangeLabel = range.s("label");
    const JsonRef ranges = o.value("ranges");
    // Only the keys are kept. The check matters because items() also walks an array, giving its
    // indexes as keys: a list of two ranges would otherwise read as "0" and "1".
    if (ranges->is_object())
        for (const auto& [key, value] : ranges->items())
            overview.rangeKeys << qs(key);
    overview.figures = _overviewList<OverviewFigure>(o, "kpis");
    const Record attendance = o.obj("attendance").value_or(Record());
    if (_presentNotNull(attendance, "percent"))
        overview.attendancePercent = textOf(attendance.value("percent").json());
    overview.attendanceMarked = attendance.i("marked");
    const Record queue = o.obj("queue").value_or(Record());
    overview.waitingInstitutions = queue.i("institutions");
    overview.waitingProfessionals = queue.i("professionals");
    overview.suspended = queue.i("suspended");
    overview.signups = _overviewList<OverviewBar>(o, "signups");
    overview.mix = _overviewList<OverviewShare>(o, "mix");
    overview.features = _overviewList<FeatureUse>(o, "features");
    const Record can = o.obj("can").value_or(Record());
    overview.canInstitutions = can.b("institutions");
    overview.canUsers = can.b("users");
    overview.reviewQueue = _overviewList<WaitingApplication>(o, "review_queue");
    overview.recent = _overviewList<AuditEntry>(o, "recent");
    return overview;
}

// The text parameters of these coroutines are taken by value, so they live in the coroutine while
// it is suspended. The Api is only pointed to and must outlive the request.
QCoro::Task<AdminOverview> fetchAdminOverview(Api* api, QString range) {
    const Api::Query query{{u"range"_s, range}};
    const QString path = u"/admin/overview"_s;
    const JsonRef data = co_await api->get(path, query);
    co_return AdminOverview::read(asMap(data));
}

// --- review queues ---

ApplicationRow ApplicationRow::read(const Record& r) {
    // One reader serves both queues: schools and educators send different keys, and the fields of
    // the other kind are simply left without content.
    return {r.i("id"),       r.s("name"),  r.s("status"),         r.sn("created_at"),
            r.s("type"),     r.s("state"), r.s("representative"), r.i("students"),
            r.i("teachers"), r.s("email"), r.s("expertise")};
}

QString ReviewCounts::of(const QString& status) const {
    // Statuses are compared exactly, case included. With counts of {"pending": 4}, "pending" gives
    // "4" and "rejected" falls through to "0".
    for (const auto& [word, count] : counts)
        if (word == status)
            return count;
    return u"0"_s;
}

ReviewCounts ReviewCounts::read(const Record& r) {
    ReviewCounts counts;
    for (const auto& [key, value] : r.json().items()) {
        counts.counts.append({qs(key), textOf(value)});
        // Each entry is listed, but only integers are added up: {"pending": 4, "approved": 10,
        // "other": "x"} gives three pairs and a sum of 14. A count sent as 4.0 would be listed but
        // not added.
        if (value.is_number_integer())
            counts.all += value.get<qint64>();
    }
    return counts;
}

ReviewQueue ReviewQueue::read(const Record& answer) {
    // The same "meta" map feeds both the paging and, one level deeper, the counts.
    const Record meta = asMap(answer.value("meta"));
    return {readAll<ApplicationRow>(asList(answer.value("data"))), ListPaging::read(meta),
            ReviewCounts::read(asMap(meta.value("counts")))};
}

QCoro::Task<ReviewQueue> fetchReviewQueue(Api* api, QString kind, ReviewQueueFilter filter) {
    // A filter with status "pending", search "ada" and page 2 asks for status=pending, q=ada and
    // page=2, with no type. The status is sent even when empty, unlike in fetchAccounts().
    Api::Query query{{u"status"_s, filter.status}};
    if (!filter.type.isEmpty())
        query.append({u"type"_s, filter.type});
    if (!filter.search.isEmpty())
        query.append({u"q"_s, filter.search});
    query.append({u"page"_s, _consoleId(filter.page)});
    // The kind goes into the path as it stands, so it must be one of the two words console.h
    // names.
    const QString path = u"/admin/"_s + kind;
    const Record answer = co_await api->getFull(path, query);
    co_return ReviewQueue::read(answer);
}

// --- one application ---

ApplicationDecision ApplicationDecision::read(const Record& r) {
    return {r.s("by"), r.sn("at"), r.s("reason")};
}

ApplicationDocument ApplicationDocument::read(const Record& r) {
    // The file's own keys lie in the same map as the type and size, so ServiceFile reads from the
    // whole record.
    return {ServiceFile::read(r), r.s("type"), r.i("size"), r.sn("uploaded_at")};
}

// Reads either kind of application; the kind is not checked here, and the caller knows it from the
// request it made.
AdminApplication AdminApplication::read(const Record& a) {
    AdminApplication application;
    application.name = a.s("name");
    application.status = a.s("status");
    application.createdAt = a.sn("created_at");
    application.type = a.s("type");
    application.category = a.s("category");
    application.address = a.s("address");
    application.lga = a.s("lga");
    application.state = a.s("state");
    application.contactEmail = a.sn("contact_email");
    application.contactPhone = a.sn("contact_phone");
    application.registrationNumber = a.sn("registration_number");
    application.representative = a.s("representative");
    application.position = a.s("position");
    application.createdBy = a.s("created_by");
    application.createdByEmail = a.s("created_by_email");
    application.email = a.s("email");
    application.headline = a.s("headline");
    application.expertise = a.s("expertise");
    application.bio = a.s("bio");
    application.phone = a.sn("phone");
    application.joinedAt = a.sn("joined_at");
    if (const std::optional<Record> decision = a.obj("decision"))
        application.decision = ApplicationDecision::read(*decision);
    // Entries that are not texts are skipped and the order is kept: ["approve", 3, "reject"] gives
    // "approve" and "reject".
    const JsonRef choices = a.value("choices");
    if (choices->is_array())
        for (const Json& word : *choices)
            if (word.is_string())
                application.choices << qs(word.get<std::string>());
    // These lists are read without the overview's catch, so a mistyped one throws to whoever
    // awaits the result. After decideApplication() that happens once the service has already
    // answered the post, so a failed read does not mean the decision was refused.
    application.documents = readAll<ApplicationDocument>(a.list("documents"));
    application.history = readAll<AuditEntry>(a.list("history"));
    return application;
}

namespace {
// Shared by reading and deciding: "institutions" and 4 give "/admin/institutions/4", to which
// decideApplication() adds "/decide".
QString _applicationPath(const QString& kind, qint64 id) {
    return u"/admin/"_s + kind + u"/"_s + _consoleId(id);
}
} // namespace

QCoro::Task<AdminApplication> fetchApplication(Api* api, QString kind, qint64 id) {
    const QString path = _applicationPath(kind, id);
    const JsonRef data = co_await api->get(path);
    co_return AdminApplication::read(asMap(data));
}

QCoro::Task<AdminApplication> decideApplication(Api* api, QString kind, qint64 id, QString decision,
                                                QString reason) {
    // Pairs that each start with a text become a JSON object, not an array. An empty reason is
    // still sent, as "".
    Json body{{"decision", utf8(decision)}, {"reason", utf8(reason)}};
    const QString path = _applicationPath(kind, id) + u"/decide"_s;
    const JsonRef data = co_await api->post(path, std::move(body));
    co_return AdminApplication::read(asMap(data));
}

// --- accounts ---

AccountRow AccountRow::read(const Record& r) {
    return {r.i("id"), r.s("name"), r.s("email"), r.s("account_type"), r.sn("last_login_at"), r.s("status")};
}

AccountList AccountList::read(const Record& answer) {
    return {readAll<AccountRow>(asList(answer.value("data"))), ListPaging::read(asMap(answer.value("meta")))};
}

QCoro::Task<AccountList> fetchAccounts(Api* api, AccountFilter filter) {
    // Starts empty, so a default filter asks only for page=1, which lists accounts of whatever
    // type and status.
    Api::Query query;
    if (!filter.search.isEmpty())
        query.append({u"q"_s, filter.search});
    if (!filter.type.isEmpty())
        query.append({u"type"_s, filter.type});
    if (!filter.status.isEmpty())
        query.append({u"status"_s, filter.status});
    query.append({u"page"_s, _consoleId(filter.page)});
    const QString path = u"/admin/users"_s;
    const Record answer = co_await api->getFull(path, query);
    co_return AccountList::read(answer);
}

// --- one account ---

AccountRole AccountRole::read(const Record& r) {
    return {r.s("name"), r.s("institution"), r.s("scope")};
}

AdminAccount AdminAccount::read(const Record& a) {
    AdminAccount account;
    account.name = a.s("name");
    account.email = a.s("email");
    account.accountType = a.s("account_type");
    account.status = a.s("status");
    account.canSuspend = a.b("can_suspend");
    account.createdAt = a.sn("created_at");
    account.lastLoginAt = a.sn("last_login_at");
    account.mfa = a.b("mfa");
    account.emailVerified = a.b("email_verified");
    account.appDevices = a.i("app_devices");
    account.suspendedReason = a.s("suspended_reason");
    account.roles = readAll<AccountRole>(a.list("roles"));
    // Unset when the service sends no number of children, which differs from an account with 0
    // linked children.
    if (_presentNotNull(a, "children"))
        account.children = a.i("children");
    account.history = readAll<AuditEntry>(a.list("history"));
    return account;
}

namespace {
QString _accountPath(qint64 id) {
    return u"/admin/users/"_s + _consoleId(id);
}
} // namespace

QCoro::Task<AdminAccount> fetchAdminAccount(Api* api, qint64 id) {
    const QString path = _accountPath(id);
    const JsonRef data = co_await api->get(path);
    co_return AdminAccount::read(asMap(data));
}

QCoro::Task<AdminAccount> changeAccountStatus(Api* api, qint64 id, QString action, QString reason) {
    // The action travels in the body and the path is the same for both actions, so suspending and
    // reactivating differ only in this word.
    Json body{{"action", utf8(action)}, {"reason", utf8(reason)}};
    const QString path = _accountPath(id) + u"/status"_s;
    const JsonRef data = co_await api->post(path, std::move(body));
    co_return AdminAccount::read(asMap(data));
}

// --- activity log ---

AuditLog AuditLog::read(const Record& answer) {
    return {readAll<AuditEntry>(asList(answer.value("data"))), ListPaging::read(asMap(answer.value("meta")))};
}

QCoro::Task<AuditLog> fetchAuditLog(Api* api, qint64 page, QString search) {
    // The page comes first and the search is added only when there is one: page 2 with "ada" asks
    // for page=2 and q=ada.
    Api::Query query{{u"page"_s, _consoleId(page)}};
    if (!search.isEmpty())
        query.append({u"q"_s, search});
    const QString path = u"/admin/audit"_s;
    const Record answer = co_await api->getFull(path, query);
    co_return AuditLog::read(answer);
}
