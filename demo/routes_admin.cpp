// The administration console: the overview, the review of applications with its
// decisions, every account with suspension, and the activity log. Every route
// checks the caller's platform permissions: the support admin reads, only those
// with the "decide" and "manage" rights change anything.

#include "activity_words.h"
#include "records.h"
#include "service.h"
#include "text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

namespace demo {

namespace {

using namespace std::chrono;

// One page size for applications, accounts and the activity log. pageMeta() divides by it and the
// list queries use it for both LIMIT and OFFSET, so the page count and the rows agree only while
// all of them read this constant.
constexpr int64_t kAdminPageSize = 25;
// Sent both for an id with no application and for a first path word that is neither of the two
// application kinds, so the caller cannot tell the two cases apart.
const char* const kNoApplication = "We could not find that application.";
const char* const kNoAccount = "We could not find that account.";

// Reads the rights from the database on each call instead of caching them, so a changed permission
// list counts from the next check onwards. An unknown user gives an empty set, and entries that
// are not strings are skipped.
std::set<std::string> rightsOf(Service& service, int64_t userId) {
    Statement st = service.db.prepare("SELECT platform_permissions FROM users WHERE id = ?");
    st.bind(userId);
    std::set<std::string> rights;
    if (st.step())
        for (const Json& word : jsonList(st.text(0)))
            if (word.is_string())
                rights.insert(word.get<std::string>());
    return rights;
}

// The child profile test comes first and short-circuits: while a child's profile is open, every
// right is refused without reading the database, even if the account itself holds it.
bool can(Service& service, const Call& call, const std::string& right) {
    return !call.me().inChildProfile() && rightsOf(service, call.me().userId).count(right) > 0;
}

// Handlers call this before they read or change any records, so a caller without the right gets
// the refusal and learns nothing about whether an id exists.
void require(Service& service, const Call& call, const std::string& right) {
    if (!can(service, call, right))
        throw forbidden("Your role does not allow this.");
}

// Callers take an empty result to mean "not given" and then apply their own default or drop the
// filter.
std::string param(const Call& call, const char* name) {
    return call.http.get_param_value(name);
}

// Pages count from 1. Missing or non-numeric text makes stoll throw and falls back to 1, and "0"
// or "-4" is raised to 1, so the OFFSET computed from it is not negative. stoll stops at the first
// non-digit, so "3abc" is page 3.
int64_t pageParam(const Call& call) {
    try {
        return std::max<int64_t>(1, std::stoll(param(call, "page")));
    } catch (...) {
        return 1;
    }
}

// The search text as the searches compare it: every match is of the whole text,
// in any case, anywhere in a column (`instr(lower(column), ?) > 0`). The text is
// compared as sent, a NUL character and the pattern characters of LIKE included.
std::string containing(const std::string& text) {
    std::string lowered = text;
    // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes
    // can be. In the default C locale bytes above 127 stay as they are, just as SQLite's built-in
    // lower() leaves them, so accented letters match only in the same case.
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Text that is empty or all blanks gives "", which the searches read as "no filter" and the reason
// checks as length 0. For "  ab " the first kept index is 2 and the last is 3, so 3 - 2 + 1 = 2
// characters are kept.
std::string trimmed(const std::string& text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

Json pageMeta(int64_t page, int64_t total) {
    // Rounds up by adding 24 before dividing: 50 rows give 74 / 25 = 2 pages and 51 give 75 / 25 =
    // 3. Zero rows would give 0, so the result is raised to 1 and an empty list still has a first
    // page.
    const int64_t pages = std::max<int64_t>(1, (total + kAdminPageSize - 1) / kAdminPageSize);
    return {{"page", page}, {"pages", pages}, {"total", total}};
}

// Adds one line to the activity log. decide() and changeStatus() call it between opening their
// transaction and committing it, so the log entry is committed together with the change it
// describes. The subject type and id are what historyOf() later looks up.
void record(Service& service, int64_t actorId, const std::string& action, const std::string& subjectType,
            int64_t subjectId, const std::string& description, const Call& call) {
    service.db.run(
        R"(INSERT INTO activity (actor_id, action, subject_type, subject_id, description, ip, created_at)
                      VALUES (?, ?, ?, ?, ?, ?, ?))",
        actorId, action, subjectType, subjectId, description, call.remoteAddress(), service.nowText());
}

// Activity entries as the console reads them; `where` filters the joined rows.
const char* const kActivityColumns = R"(
    SELECT a.description, u.name, a.subject_type, a.subject_id, a.created_at
    FROM activity a LEFT JOIN users u ON u.id = a.actor_id)";

// Reads columns by position, so it works only on statements that begin with kActivityColumns, and
// a change to that column order must be repeated here. The actor is null when the join found no
// user. The target id goes out as text, empty when the row has none.
Json activityEntry(Statement& st) {
    return {{"label", st.text(0)},
            {"actor", st.isNull(1) ? Json() : Json(st.text(1))},
            {"target_type", st.text(2)},
            {"target_id", st.isNull(3) ? "" : std::to_string(st.integer(3))},
            {"created_at", st.text(4)}};
}

// Newest first. The id breaks ties between entries written at the same created_at, so their order
// is stable and the LIMIT cuts at the same place each time.
Json historyOf(Service& service, const std::string& subjectType, int64_t subjectId, int limit = 30) {
    Statement st =
        service.db.prepare(std::string(kActivityColumns) +
                           " WHERE a.subject_type = ? AND a.subject_id = ? ORDER BY a.created_at DESC, "
                           "a.id DESC LIMIT ?");
    st.bind(subjectType, subjectId, limit);
    Json entries = Json::array();
    while (st.step())
        entries.push_back(activityEntry(st));
    return entries;
}

// The account kinds of the console, from what the service stores.
std::string consoleKind(const std::string& kind, const std::string& platformRights) {
    // Platform rights are tested before the kind, so a teacher who also holds one is shown as
    // platform staff. kKindCondition makes the same choice in SQL, and the two must change
    // together, or the type filter would return rows labelled with another type.
    if (jsonList(platformRights).size() > 0)
        return "platform_staff";
    if (kind == "child")
        return "managed_child";
    // Four stored kinds share one console word. Kinds not handled here, such as "learner" or
    // "guardian", pass through unchanged.
    if (kind == "teacher" || kind == "staff" || kind == "school" || kind == "organisation")
        return "institution_staff";
    return kind;
}

// The SQL twin of consoleKind(), for filtering and grouping; the query around it must alias users
// as u. It compares the permissions as text, so an account without rights must be stored as '' or
// exactly '[]'. A NULL makes the first test unknown, and the CASE goes on to the kind.
const char* const kKindCondition = R"(
    CASE WHEN u.platform_permissions NOT IN ('', '[]') THEN 'platform_staff'
         WHEN u.kind = 'child' THEN 'managed_child'
         WHEN u.kind IN ('teacher', 'staff', 'school', 'organisation') THEN 'institution_staff'
         ELSE u.kind END)";

// When the account last signed in: its latest sign-in that went through (a
// child's profile opened by a parent is the parent's doing, not a sign-in).
const char* const kLastSignIn = R"(
    (SELECT MAX(t.signed_in_at) FROM tokens t
     WHERE t.user_id = u.id AND t.profile_guardian_id IS NULL AND t.awaiting_code = 0))";

// --- applications ---

struct Kind {
    std::string name;    // "institutions" or "professionals"
    std::string subject; // "institution" or "professional"
    // Needed to change an application's status. applicationRecord() also uses it to decide whether
    // the record lists any choices.
    std::string decideRight;
    // Needed to list applications of this kind and to open one.
    std::string reviewRight;
};

// Turns a path word into the names and rights of one application kind. The caller says which path
// part holds the word; part 0 is "admin", so the handlers pass 1. Any other word ends in "not
// found" before a right is checked.
Kind kindOf(const Call& call, size_t part) {
    const std::string& name = call.part(part);
    // The second value is written to subject_type in the decisions and activity tables and used to
    // look those rows up again, so changing it would cut existing rows off from their application.
    if (name == "institutions")
        return {name, "institution", "admin.institutions.decide", "admin.institutions.review"};
    if (name == "professionals")
        return {name, "professional", "admin.professionals.decide", "admin.professionals.review"};
    throw notFound(kNoApplication);
}

// The console's word for an organisation's type.
std::string typeWord(const std::string& stored) {
    // listApplications() repeats this mapping in its SQL so that the type filter accepts the same
    // word the records show. Other types, and the empty text used for educators in the review
    // queue, come back unchanged.
    return stored == "organisation" ? "cbt_organisation" : stored;
}

// The decisions that apply in a status, for a caller who may decide; none for one who may only look.
Json choicesFor(const std::string& status, bool mayDecide) {
    if (!mayDecide)
        return Json::array();
    // An application that waits for information can still be decided, and more information can be
    // requested again. Both statuses offer the same three decisions.
    if (status == "pending" || status == "info_requested")
        return {"approve", "request_info", "reject"};
    if (status == "approved")
        return {"suspend"};
    if (status == "suspended")
        return {"reactivate"};
    // A rejected application ends here with an empty list, as does any unknown status. Since
    // decide() accepts only listed words, no decision can move it on.
    return Json::array();
}

// Expects a word that decide() has already found among the choices. The last return serves
// "suspend", but it would also catch an unknown word, so a new decision needs its own branch here
// as well as an entry in choicesFor().
std::string statusAfter(const std::string& decision) {
    if (decision == "approve" || decision == "reactivate")
        return "approved";
    if (decision == "request_info")
        return "info_requested";
    if (decision == "reject")
        return "rejected";
    return "suspended";
}

// The highest id counts as the latest decision. Returns null when there is none, and both record
// builders then drop the key. The left join keeps the decision even if the user who made it is no
// longer found.
Json lastDecision(Service& service, const std::string& subject, int64_t id) {
    Statement st = service.db.prepare(R"(
        SELECT u.name, d.created_at, d.reason FROM decisions d LEFT JOIN users u ON u.id = d.by_id
        WHERE d.subject_type = ? AND d.subject_id = ? ORDER BY d.id DESC LIMIT 1)");
    st.bind(subject, id);
    if (!st.step())
        return Json();
    return {{"by", st.text(0)}, {"at", st.text(1)}, {"reason", st.text(2)}};
}

// The column name is pasted into the SQL because a placeholder can stand only for a value. It must
// therefore be a fixed name from the code, as with the two callers, and not come from a request.
// The id itself is bound.
Json documentsOf(Service& service, const std::string& column, int64_t id) {
    Statement st = service.db.prepare(
        "SELECT id, COALESCE(doc_type, ''), file_name, size, uploaded_at FROM documents WHERE " + column +
        " = ? ORDER BY id");
    st.bind(id);
    Json documents = Json::array();
    while (st.step())
        documents.push_back({{"name", st.text(2)},
                             {"type", st.text(1)},
                             {"size", st.integer(3)},
                             {"uploaded_at", st.text(4)},
                             {"url", "/api/v1/admin/documents/" + std::to_string(st.integer(0))}});
    // The bytes are not part of the list. Each entry carries a url that leads to the document()
    // handler, which checks the rights again.
    return documents;
}

Json institutionRecord(Service& service, int64_t id, bool mayDecide) {
    // Both joins are left joins, so an application still opens when the applicant or their
    // membership is gone. The position comes from the applicant's membership in this same
    // institution. Rows of type 'educator' are treated as not found, in line with the list and the
    // counts.
    Statement st = service.db.prepare(R"(
        SELECT i.name, i.status, i.submitted_at, i.type, i.category, i.address, i.lga, i.state, i.email, i.phone,
               i.registration_number, u.name, m.position, u.email
        FROM institutions i
        LEFT JOIN users u ON u.id = i.applied_by
        LEFT JOIN memberships m ON m.institution_id = i.id AND m.user_id = i.applied_by
        WHERE i.id = ? AND i.type <> 'educator')");
    st.bind(id);
    if (!st.step())
        throw notFound(kNoApplication);
    // Turns an empty column into null, so the console can tell "not given" from a value. It reads
    // the statement's current row by reference, so it works only while st still stands on that
    // row.
    auto orNull = [&](int column) { return st.text(column).empty() ? Json() : Json(st.text(column)); };
    Json record = {{"id", id},
                   {"name", st.text(0)},
                   {"status", st.text(1)},
                   {"created_at", st.text(2)},
                   {"type", typeWord(st.text(3))},
                   {"category", st.text(4)},
                   {"address", st.text(5)},
                   {"lga", st.text(6)},
                   {"state", st.text(7)},
                   {"contact_email", orNull(8)},
                   {"contact_phone", orNull(9)},
                   {"registration_number", orNull(10)},
                   {"representative", st.text(11)},
                   {"position", st.text(12)},
                   {"created_by", st.text(11)},
                   {"created_by_email", st.text(13)}};
    const std::string status = st.text(1);
    record["decision"] = lastDecision(service, "institution", id);
    // The key is left out, not sent as null, when nothing has been decided yet.
    if (record["decision"].is_null())
        record.erase("decision");
    // The choices are computed from the stored status each time the record is built. decide()
    // relies on this list to judge the decision it receives.
    record["choices"] = choicesFor(status, mayDecide);
    record["documents"] = documentsOf(service, "institution_id", id);
    record["history"] = historyOf(service, "institution", id);
    return record;
}

// The id is the user's id, not one of a separate application row: the same number selects the
// profile, the documents, the decisions and the history. An account without a professional profile
// is not found.
Json professionalRecord(Service& service, int64_t id, bool mayDecide) {
    Statement st = service.db.prepare(R"(
        SELECT u.name, p.status, p.submitted_at, u.email, p.headline, p.expertise, p.bio, u.phone, u.created_at
        FROM professional_profiles p JOIN users u ON u.id = p.user_id WHERE p.user_id = ?)");
    st.bind(id);
    if (!st.step())
        throw notFound(kNoApplication);
    // Here "created_at" is the day the application was submitted, while "joined_at" is when the
    // account was made. The phone is null only when the column is NULL; an empty text is passed on
    // as it is, unlike in institutionRecord().
    Json record = {{"id", id},
                   {"name", st.text(0)},
                   {"status", st.text(1)},
                   {"created_at", st.text(2)},
                   {"email", st.text(3)},
                   {"headline", st.text(4)},
                   {"expertise", st.text(5)},
                   {"bio", st.text(6)},
                   {"phone", st.isNull(7) ? Json() : Json(st.text(7))},
                   {"joined_at", st.text(8)}};
    const std::string status = st.text(1);
    record["decision"] = lastDecision(service, "professional", id);
    if (record["decision"].is_null())
        record.erase("decision");
    record["choices"] = choicesFor(status, mayDecide);
    Json documents = documentsOf(service, "user_id", id);
    Json own = Json::array();
    for (Json& d : documents)
        own.push_back(std::move(d));
    record["documents"] = own;
    record["history"] = historyOf(service, "professional", id);
    return record;
}

// Looks up the caller's right to decide once and passes it down as a flag, so one application
// shows its choices to a decider and an empty list to a reader. It throws "not found" for an
// unknown id, which decide() uses as its existence check.
Json applicationRecord(Service& service, const Call& call, const Kind& kind, int64_t id) {
    const bool mayDecide = can(service, call, kind.decideRight);
    return kind.subject == "institution" ? institutionRecord(service, id, mayDecide)
                                         : professionalRecord(service, id, mayDecide);
}

// Builds one FROM and WHERE text for the chosen kind and uses it for the total and for the page of
// rows, so the two cannot filter differently. The status counts come from a separate query without
// these filters.
Reply listApplications(Service& service, Call& call) {
    const Kind kind = kindOf(call, 1);
    require(service, call, kind.reviewRight);
    // Without a status the list shows what waits for a decision. The word "all" switches the
    // status filter off inside the SQL.
    const std::string status = param(call, "status").empty() ? "pending" : param(call, "status");
    const std::string type = param(call, "type");
    const std::string q = trimmed(param(call, "q"));
    const int64_t page = pageParam(call);
    const bool schools = kind.subject == "institution";

    // The numbered placeholders let one bound value serve several places: ?1 is the status, ?2 the
    // type, ?3 the trimmed search and ?4 its lower-case form. An empty ?2 or ?3 disables its
    // condition. The row queries append ?5 and ?6 for the page, so these four must keep their
    // numbers.
    const std::string from = schools ? std::string(R"(
            FROM institutions i
            LEFT JOIN users u ON u.id = i.applied_by
            WHERE i.type <> 'educator' AND (?1 = 'all' OR i.status = ?1)
              AND (?2 = '' OR (CASE i.type WHEN 'organisation' THEN 'cbt_organisation' ELSE i.type END) = ?2)
              AND (?3 = '' OR instr(lower(i.name), ?4) > 0 OR instr(lower(i.state), ?4) > 0 OR instr(lower(u.name), ?4) > 0))")
                                     : std::string(R"(
            FROM professional_profiles p JOIN users u ON u.id = p.user_id
            WHERE (?1 = 'all' OR p.status = ?1) AND ?2 = ''
              AND (?3 = '' OR instr(lower(u.name), ?4) > 0 OR instr(lower(u.email), ?4) > 0 OR instr(lower(p.expertise), ?4) > 0))");
    // Educators have no type, and their query requires ?2 to be empty. A type sent along by the
    // console is therefore dropped here; passed on, it would empty the list.
    const std::string typeFilter = schools ? type : "";
    const int64_t total = service.db.scalar("SELECT COUNT(*) " + from, status, typeFilter, q, containing(q));

    Json rows = Json::array();
    if (schools) {
        // DISTINCT counts people, not places: a learner enrolled in two classes of the same school
        // adds 1 to the students. The counts are subqueries so that they do not multiply the
        // institution's row.
        Statement st = service.db.prepare(
            "SELECT i.id, i.name, i.status, i.submitted_at, i.type, i.state, COALESCE(u.name, ''), "
            "(SELECT COUNT(DISTINCT e.user_id) FROM enrolments e JOIN classes c ON c.id = e.class_id "
            " WHERE c.institution_id = i.id), "
            "(SELECT COUNT(DISTINCT t.user_id) FROM teaching t JOIN classes c ON c.id = t.class_id "
            " WHERE c.institution_id = i.id) " +
            from + " ORDER BY i.submitted_at, i.id LIMIT ?5 OFFSET ?6");
        // Bound in the order ?1 to ?6. The offset skips the earlier pages: page 3 skips (3 - 1) *
        // 25 = 50 rows. Sorting by submission puts the longest waiting first, and the id keeps
        // equal times from changing places between pages.
        st.bind(status, typeFilter, q, containing(q), kAdminPageSize, (page - 1) * kAdminPageSize);
        while (st.step())
            rows.push_back({{"id", st.integer(0)},
                            {"name", st.text(1)},
                            {"status", st.text(2)},
                            {"created_at", st.text(3)},
                            {"type", typeWord(st.text(4))},
                            {"state", st.text(5)},
                            {"representative", st.text(6)},
                            {"students", st.integer(7)},
                            {"teachers", st.integer(8)}});
    } else {
        Statement st =
            service.db.prepare("SELECT u.id, u.name, p.status, p.submitted_at, u.email, p.expertise " + from +
                               " ORDER BY p.submitted_at, u.id LIMIT ?5 OFFSET ?6");
        st.bind(status, typeFilter, q, containing(q), kAdminPageSize, (page - 1) * kAdminPageSize);
        while (st.step())
            rows.push_back({{"id", st.integer(0)},
                            {"name", st.text(1)},
                            {"status", st.text(2)},
                            {"created_at", st.text(3)},
                            {"email", st.text(4)},
                            {"expertise", st.text(5)}});
    }

    // Counts per status over the whole kind, whatever the status, type and search filters are. A
    // status that no row has is missing from the object, not 0.
    Json counts = Json::object();
    Statement st = service.db.prepare(
        schools ? "SELECT status, COUNT(*) FROM institutions WHERE type <> 'educator' GROUP BY status"
                : "SELECT status, COUNT(*) FROM professional_profiles GROUP BY status");
    while (st.step())
        counts[st.text(0)] = st.integer(1);

    Reply reply(rows);
    reply.meta = pageMeta(page, total);
    reply.meta["counts"] = counts;
    return reply;
}

// Needs only the right to review; the record itself then shows whether this caller may also
// decide.
Reply showApplication(Service& service, Call& call) {
    const Kind kind = kindOf(call, 1);
    require(service, call, kind.reviewRight);
    return applicationRecord(service, call, kind, call.id(2, kNoApplication));
}

// Loads the application, checks the decision against the choices it offers, writes everything in
// one transaction and answers with a freshly read record. It asks for the right to decide, which
// is separate from the right to review.
Reply decide(Service& service, Call& call) {
    const Kind kind = kindOf(call, 1);
    require(service, call, kind.decideRight);
    const int64_t id = call.id(2, kNoApplication);
    // Serves three purposes: it fails for an unknown id, supplies the choices that limit the
    // decision, and gives the name used in the log text.
    const Json before = applicationRecord(service, call, kind, id);
    const std::string decision = call.text("decision");
    const std::string reason = call.text("reason");

    // The word must be among the choices of the current status. If two people approve the same
    // pending application one after the other, the second finds only "suspend" on offer and gets
    // the 409.
    bool allowed = false;
    for (const Json& word : before["choices"])
        allowed = allowed || word == decision;
    if (!allowed)
        throw ApiError(409, "invalid_transition",
                       "That decision does not apply to this application any more.");
    // Requests for information, rejections and suspensions need a reason; approving and
    // reactivating do not. The length is counted after trimming, so ten spaces count as 0
    // characters.
    const bool reasonRequired = decision != "approve" && decision != "reactivate";
    if (reasonRequired && characters(trimmed(reason)) < 10) {
        FieldErrors errors;
        errors.add("reason", "Write a reason of at least 10 characters.");
        errors.check();
    }

    const std::string status = statusAfter(decision);
    const std::string name = before["name"].get<std::string>();
    // The new status, the decision row and the log entry share this transaction and become final
    // together at the commit, so the status cannot move without a record of who moved it.
    Transaction transaction(service.db);
    if (kind.subject == "institution") {
        // The owner's record reads the school's state from here, so their dashboard follows it.
        service.db.run("UPDATE institutions SET status = ? WHERE id = ?", status, id);
    } else {
        // Educators are keyed by user id. practiceFollows() gets the same id and new status inside
        // the same transaction, so whatever it writes through this database is committed with the
        // profile.
        service.db.run("UPDATE professional_profiles SET status = ? WHERE user_id = ?", status, id);
        practiceFollows(service.db, id, status);
    }
    // Each decision adds a row and leaves the earlier ones in place; lastDecision() picks the
    // newest by id. The reason is stored trimmed, in the form whose length was checked.
    service.db.run("INSERT INTO decisions (subject_type, subject_id, decision, reason, by_id, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   kind.subject, id, decision, trimmed(reason), call.me().userId, service.nowText());
    record(service, call.me().userId, words::decisionAction(kind.subject, decision), kind.subject, id,
           words::decided(decision, name), call);
    transaction.commit();
    // Read again after the commit, so the answer carries the new status, its new choices, this
    // decision and the new history entry. The copy in "before" is out of date by now.
    return applicationRecord(service, call, kind, id);
}

// Serves the stored bytes of one uploaded file. Either review right is enough, because the row is
// found by document id alone, whichever kind of application it belongs to.
Reply document(Service& service, Call& call) {
    if (!can(service, call, "admin.institutions.review") && !can(service, call, "admin.professionals.review"))
        throw forbidden("Your role does not allow this.");
    Statement st = service.db.prepare("SELECT bytes, file_name FROM documents WHERE id = ?");
    st.bind(call.id(1, "We could not find that document."));
    if (!st.step())
        throw notFound("We could not find that document.");
    RawBody body;
    // Bytes and name are both copied out before the statement is reset, since a reset gives up the
    // current row.
    body.bytes = st.text(0);
    body.contentType = "application/octet-stream";
    const std::string name = st.text(1);
    // The content type follows from the file name's ending alone, compared in lower case:
    // "SCAN.PDF" is sent as application/pdf. Any other ending keeps the general binary type set
    // above; the bytes are not examined.
    const std::string lower = [&] {
        std::string l = name;
        std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return l;
    }();
    st.reset(); // finished before anything else touches the database
    if (lower.ends_with(".pdf"))
        body.contentType = "application/pdf";
    else if (lower.ends_with(".png"))
        body.contentType = "image/png";
    else if (lower.ends_with(".jpg") || lower.ends_with(".jpeg"))
        body.contentType = "image/jpeg";
    Reply reply(std::move(body));
    return reply;
}

// --- accounts ---

Json accountRecord(Service& service, const Call& call, int64_t id) {
    // Column numbers depend on the inserted subquery: kLastSignIn is column 6, which makes
    // two-step sign-in 7, the suspension reason 8 and the roles 9. Its text refers to u.id, so
    // users must keep the alias u.
    Statement st = service.db.prepare(std::string(R"(
        SELECT u.name, COALESCE(u.email, ''), u.kind, u.platform_permissions, u.status, u.created_at, )") +
                                      kLastSignIn + R"(,
               u.totp_secret IS NOT NULL, COALESCE(u.status_reason, ''), u.roles
        FROM users u WHERE u.id = ?)");
    st.bind(id);
    if (!st.step())
        throw notFound(kNoAccount);
    const std::string status = st.text(4);
    const std::string kind = consoleKind(st.text(2), st.text(3));
    // "can_suspend" speaks of the caller's right and rules out their own account; it does not look
    // at the status, which changeStatus() checks. "app_devices" counts sign-ins that are neither
    // revoked nor expired and leaves out child profiles opened by a guardian. A reason is shown
    // only while the account is suspended.
    Json record = {
        {"id", id},
        {"name", st.text(0)},
        {"email", st.text(1)},
        {"account_type", kind},
        {"status", status},
        {"can_suspend", can(service, call, "admin.users.manage") && id != call.me().userId},
        {"created_at", st.text(5)},
        {"last_login_at", st.isNull(6) ? Json() : Json(st.text(6))},
        {"mfa", st.integer(7) != 0},
        {"email_verified", !st.text(1).empty()},
        {"app_devices", service.db.scalar("SELECT COUNT(*) FROM tokens WHERE user_id = ? AND revoked_at IS "
                                          "NULL AND expires_at > ? AND profile_guardian_id IS NULL",
                                          id, service.nowText())},
        {"suspended_reason", status == "suspended" ? st.text(8) : ""}};
    const Json platformRoles = jsonList(st.text(9));

    Json roles = Json::array();
    // Only these three role words are shown with platform scope. Other entries in the stored list,
    // and values that are not strings, are skipped.
    static const std::map<std::string, std::string> staffRoles = {{"super_admin", "Super admin"},
                                                                  {"support_admin", "Support admin"},
                                                                  {"finance_admin", "Finance admin"}};
    for (const Json& role : platformRoles)
        if (role.is_string() && staffRoles.count(role.get<std::string>()))
            roles.push_back({{"name", staffRoles.at(role.get<std::string>())},
                             {"institution", ""},
                             {"scope", "platform"}});
    // Adds one entry for each role name in each membership, so someone with two roles in one
    // school appears twice with the same institution.
    Statement m = service.db.prepare(R"(
        SELECT m.role_names, i.name FROM memberships m JOIN institutions i ON i.id = m.institution_id
        WHERE m.user_id = ? ORDER BY i.name)");
    m.bind(id);
    while (m.step())
        for (const Json& name : jsonList(m.text(0)))
            roles.push_back({{"name", name}, {"institution", m.text(1)}, {"scope", "school"}});
    // Compares the console's kind, not the stored one. A guardian who also holds platform rights
    // has become "platform_staff" above, so neither this role nor the number of children is added
    // for them.
    if (kind == "guardian")
        roles.push_back({{"name", "Parent or guardian"}, {"institution", ""}, {"scope", "family"}});
    if (kind == "professional")
        roles.push_back({{"name", "Independent educator"}, {"institution", ""}, {"scope", "personal"}});
    record["roles"] = roles;
    if (kind == "guardian")
        record["children"] =
            service.db.scalar("SELECT COUNT(*) FROM guardianships WHERE guardian_id = ?", id);
    // Covers both sides of the account: what was done to it and what it did itself. The single
    // bound id fills every ?1.
    Statement h =
        service.db.prepare(std::string(kActivityColumns) +
                           " WHERE (a.subject_type = 'user' AND a.subject_id = ?1) OR a.actor_id = ?1 "
                           "ORDER BY a.created_at DESC, a.id DESC LIMIT 20");
    h.bind(id);
    Json history = Json::array();
    while (h.step())
        history.push_back(activityEntry(h));
    record["history"] = history;
    return record;
}

Reply listUsers(Service& service, Call& call) {
    require(service, call, "admin.users.view");
    const std::string q = trimmed(param(call, "q"));
    const std::string type = param(call, "type");
    const std::string status = param(call, "status");
    const int64_t page = pageParam(call);
    // The type filter compares the computed console kind, so "institution_staff" finds teachers,
    // staff, schools and organisations alike. An account without an email can still match by name,
    // because the unknown email test does not cancel a true one in an OR.
    const std::string where = std::string(" FROM users u WHERE (?1 = '' OR instr(lower(u.name), ?2) > 0 OR "
                                          "instr(lower(u.email), ?2) > 0) AND (?3 = '' OR ") +
                              kKindCondition + " = ?3) AND (?4 = '' OR u.status = ?4)";
    // Uses the same WHERE text and the same first four values as the row query below, so the total
    // matches the rows being paged.
    const int64_t total = service.db.scalar("SELECT COUNT(*)" + where, q, containing(q), type, status);
    Statement st =
        service.db.prepare("SELECT u.id, u.name, COALESCE(u.email, ''), u.kind, u.platform_permissions, " +
                           std::string(kLastSignIn) + ", u.status" + where +
                           " ORDER BY u.name COLLATE NOCASE, u.id LIMIT ?5 OFFSET ?6");
    // The sort ignores case and falls back to the id. Without that, accounts with equal names
    // could swap places between two requests and show up on both pages or on neither.
    st.bind(q, containing(q), type, status, kAdminPageSize, (page - 1) * kAdminPageSize);
    Json rows = Json::array();
    while (st.step())
        rows.push_back({{"id", st.integer(0)},
                        {"name", st.text(1)},
                        {"email", st.text(2)},
                        {"account_type", consoleKind(st.text(3), st.text(4))},
                        {"last_login_at", st.isNull(5) ? Json() : Json(st.text(5))},
                        {"status", st.text(6)}});
    Reply reply(rows);
    reply.meta = pageMeta(page, total);
    return reply;
}

Reply showUser(Service& service, Call& call) {
    require(service, call, "admin.users.view");
    return accountRecord(service, call, call.id(1, kNoAccount));
}

// Suspends or reactivates an account. Each action is allowed from one status only, so repeating it
// gives a 409 and not a second log entry.
Reply changeStatus(Service& service, Call& call) {
    require(service, call, "admin.users.manage");
    const int64_t id = call.id(1, kNoAccount);
    const Json before = accountRecord(service, call, id);
    // Keeps administrators from locking themselves out. It matches the "can_suspend" flag of
    // accountRecord(), which is false for the caller's own account.
    if (id == call.me().userId)
        throw forbidden("You cannot change the status of your own account.");
    const std::string action = call.text("action");
    const std::string reason = trimmed(call.text("reason"));
    const std::string name = before["name"].get<std::string>();
    // The checks inside the branches leave by an exception, before the commit at the end is
    // reached. The status, the revoked sign-ins and the log entry are committed as one.
    Transaction transaction(service.db);
    if (action == "suspend") {
        if (before["status"] != "active")
            throw ApiError(409, "invalid_transition", "Only an active account can be suspended.");
        if (characters(reason) < 10) {
            FieldErrors errors;
            errors.add("reason", "Write a reason of at least 10 characters.");
            errors.check();
        }
        // The reason is kept on the account itself, where accountRecord() reads it while the
        // account is suspended; the log entry is built from the name only.
        service.db.run("UPDATE users SET status = 'suspended', status_reason = ? WHERE id = ?", reason, id);
        // Signed out everywhere at once: every sign-in of the account stops working.
        service.db.run(
            "UPDATE tokens SET revoked_at = ?1 WHERE (user_id = ?2 OR profile_guardian_id = ?2) AND "
            "revoked_at IS NULL",
            service.nowText(), id);
        record(service, call.me().userId, "user.suspended", "user", id, words::suspended(name), call);
    } else if (action == "reactivate") {
        if (before["status"] != "suspended")
            throw ApiError(409, "invalid_transition", "Only a suspended account can be reactivated.");
        // Clears the reason together with the status. The sign-ins revoked by the suspension stay
        // revoked, so the person has to sign in again.
        service.db.run("UPDATE users SET status = 'active', status_reason = NULL WHERE id = ?", id);
        record(service, call.me().userId, "user.reactivated", "user", id, words::reactivated(name), call);
    } else {
        // Reached for any other action, an empty one included. It is reported as a field error on
        // "action", not as a conflict with the account's status.
        FieldErrors errors;
        errors.add("action", "Choose suspend or reactivate.");
        errors.check();
    }
    transaction.commit();
    return accountRecord(service, call, id);
}

// --- activity log ---

Reply audit(Service& service, Call& call) {
    require(service, call, "admin.audit.view");
    const std::string q = trimmed(param(call, "q"));
    const int64_t page = pageParam(call);
    // The search also covers the action word, such as "user.suspended", although the entries sent
    // to the console do not contain it. A match can therefore show a row in which the search text
    // is not visible.
    const std::string where =
        " WHERE (?1 = '' OR instr(lower(a.description), ?2) > 0 OR instr(lower(a.action), ?2) > 0 "
        "OR instr(lower(u.name), ?2) > 0)";
    // The count repeats the join because the condition mentions the actor's name. As a left join
    // it keeps entries without a known actor, the same rows the list query sees.
    const int64_t total = service.db.scalar(
        "SELECT COUNT(*) FROM activity a LEFT JOIN users u ON u.id = a.actor_id" + where, q, containing(q));
    Statement st = service.db.prepare(std::string(kActivityColumns) + where +
                                      " ORDER BY a.created_at DESC, a.id DESC LIMIT ?3 OFFSET ?4");
    st.bind(q, containing(q), kAdminPageSize, (page - 1) * kAdminPageSize);
    Json rows = Json::array();
    while (st.step())
        rows.push_back(activityEntry(st));
    Reply reply(rows);
    reply.meta = pageMeta(page, total);
    return reply;
}

// --- overview ---

struct Period {
    // The value of the "range" parameter. shortLabel() and the sign-up bars also test it to choose
    // their wording.
    std::string key;
    std::string label;
    // Measured back from the present moment. overview() goes back twice this far to have an equal
    // stretch to compare with.
    seconds length;
    // How many bars the sign-up chart splits the length into; it must not be 0, because overview()
    // divides by it.
    int bars;
};

// The order matters: overview() takes index 2, the 30 days, when the requested range is unknown.
// Callers get a reference to one static list, so references to its entries stay valid.
const std::vector<Period>& periods() {
    static const std::vector<Period> list = {{"today", "Today", hours(24), 6},
                                             {"7d", "7 days", days(7), 7},
                                             {"30d", "30 days", days(30), 30},
                                             {"90d", "90 days", days(90), 13}};
    return list;
}

// Compares two counts or sums. An earlier value of 0 is handled first, because there is no
// percentage of nothing: 0 and 0 is "No change", and 5 after 0 is "New".
Json changeOf(int64_t now, int64_t before) {
    if (before == 0 && now == 0)
        return {{"dir", "flat"}, {"text", "No change"}};
    if (before == 0)
        return {{"dir", "up"}, {"text", "New"}};
    // Works in floating point and rounds to the nearest whole number: 12 after 8 gives 100 * 4 / 8
    // = "+50%". A small change such as 301 after 300 rounds to 0 and is reported as flat. Negative
    // numbers bring their own sign.
    const long percent = std::lround(100.0 * double(now - before) / double(before));
    const std::string sign = percent > 0 ? "+" : "";
    return {{"dir", percent > 0   ? "up"
                    : percent < 0 ? "down"
                                  : "flat"},
            {"text", sign + std::to_string(percent) + "%"}};
}

// Labels a moment in UTC, since the calendar day is taken straight from the system time. For
// "today" it gives the hour with the minutes cut off, so 14:37 becomes "14:00"; other ranges give
// the day and month, such as "5 Mar".
std::string shortLabel(TimePoint t, const Period& period) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (period.key == "today") {
        const auto h = duration_cast<hours>(t - day).count();
        return (h < 10 ? "0" : "") + std::to_string(h) + ":00";
    }
    return std::to_string(unsigned(ymd.day())) + " " + months[unsigned(ymd.month()) - 1];
}

// Gathers the whole start page in one reply. Most figures come as a pair, one for the chosen range
// and one for the equally long stretch before it, and changeOf() turns the pair into the trend.
Reply overview(Service& service, Call& call) {
    require(service, call, "admin.dashboard");
    const std::string key = param(call, "range").empty() ? "30d" : param(call, "range");
    const auto found =
        std::find_if(periods().begin(), periods().end(), [&](const Period& p) { return p.key == key; });
    // An unknown range is not an error; it falls back to 30 days, the same as a missing one.
    const Period& period = found == periods().end() ? periods()[2] : *found;
    // Taken once, so all windows below end at the same moment even though the queries run one
    // after another.
    const TimePoint now = service.clock.now();
    // With "7d" the current window is the last 7 days and the earlier one runs from 14 to 7 days
    // ago. Both leave out their start and include their end, so a row exactly on the border counts
    // once, in the earlier window.
    const std::string since = isoTime(now - period.length);
    const std::string before = isoTime(now - 2 * period.length);
    // The SQL must hold exactly two placeholders, the start first and the end second.
    auto between = [&](const std::string& sql, const std::string& from, const std::string& to) {
        return service.db.scalar(sql, from, to);
    };

    Json ranges = Json::object();
    for (const Period& p : periods())
        ranges[p.key] = p.label;

    Json kpis = Json::array();
    // Builds a figure for accounts of one kind: the total over all time, the new ones in the range
    // and the trend against the earlier window. The condition is pasted into the SQL, so it must
    // be fixed text from this function, and it refers to users as u.
    auto kindKpi = [&](const char* k, const char* label, const std::string& condition) {
        const std::string base = "SELECT COUNT(*) FROM users u WHERE " + condition;
        const int64_t total = service.db.scalar(base);
        const int64_t fresh =
            between(base + " AND u.created_at > ? AND u.created_at <= ?", since, isoTime(now));
        const int64_t earlier = between(base + " AND u.created_at > ? AND u.created_at <= ?", before, since);
        kpis.push_back({{"key", k},
                        {"label", label},
                        {"total", total},
                        {"new", fresh},
                        {"change", changeOf(fresh, earlier)}});
    };
    // Child profiles count as learners here, while the mix further down shows the two separately.
    kindKpi("students", "Learners", "u.kind IN ('learner', 'child')");
    {
        // The total holds approved institutions only, but "new" counts everything submitted in the
        // range whatever became of it. The new figure can therefore be larger than the total.
        const int64_t total = service.db.scalar(
            "SELECT COUNT(*) FROM institutions WHERE type <> 'educator' AND status = 'approved'");
        const int64_t fresh = between("SELECT COUNT(*) FROM institutions WHERE type <> 'educator' AND "
                                      "submitted_at > ? AND submitted_at <= ?",
                                      since, isoTime(now));
        const int64_t earlier = between("SELECT COUNT(*) FROM institutions WHERE type <> 'educator' AND "
                                        "submitted_at > ? AND submitted_at <= ?",
                                        before, since);
        kpis.push_back({{"key", "schools"},
                        {"label", "Schools and organisations"},
                        {"total", total},
                        {"new", fresh},
                        {"change", changeOf(fresh, earlier)}});
    }
    kindKpi("teachers", "Teachers", "u.kind = 'teacher'");
    kindKpi("guardians", "Parents and guardians", "u.kind = 'guardian'");
    kindKpi("professionals", "Independent educators", "u.kind = 'professional'");
    {
        // Counts by starting time up to now, so classes planned for later are left out. This
        // figure has no "total" key, unlike the others.
        const int64_t fresh =
            between("SELECT COUNT(*) FROM live_classes WHERE starts_at > ? AND starts_at <= ? AND "
                    "cancelled = 0",
                    since, isoTime(now));
        const int64_t earlier = between(
            "SELECT COUNT(*) FROM live_classes WHERE starts_at > ? AND starts_at <= ? AND cancelled = 0",
            before, since);
        kpis.push_back({{"key", "live"},
                        {"label", "Live classes held"},
                        {"new", fresh},
                        {"change", changeOf(fresh, earlier)}});
    }

    Json signups = Json::array();
    // Whole seconds. 24 hours in 6 bars give 4 hours each, 7 and 30 days give one day each, and 90
    // days in 13 bars give 598153 seconds, a little under a week.
    const seconds step = period.length / period.bars;
    for (int n = 0; n < period.bars; ++n) {
        const TimePoint from = now - period.length + step * n;
        // The start is left out and the end included, so a sign-up on the border of two bars is
        // counted in the older one only.
        const int64_t count = between("SELECT COUNT(*) FROM users WHERE created_at > ? AND created_at <= ?",
                                      isoTime(from), isoTime(from + step));
        // Bars are named after their end. For "today" at 14:37 the first bar runs from 14:37 to
        // 18:37 yesterday and is labelled "18:00".
        const std::string label = shortLabel(from + step, period);
        signups.push_back(
            {{"label", label}, {"n", count}, {"long", (period.key == "90d" ? "Week to " : "") + label}});
    }

    Json mix = Json::array();
    // Groups active accounts by the console's kinds, so each falls into exactly one slice, with
    // platform staff taken out of their original kind. The largest group comes first.
    Statement m = service.db.prepare(
        std::string("SELECT ") + kKindCondition +
        " AS k, COUNT(*) FROM users u WHERE u.status = 'active' GROUP BY k ORDER BY 2 DESC");
    static const std::map<std::string, std::string> mixLabels = {{"learner", "Learners"},
                                                                 {"guardian", "Parents"},
                                                                 {"institution_staff", "School staff"},
                                                                 {"professional", "Educators"},
                                                                 {"managed_child", "Child profiles"},
                                                                 {"platform_staff", "ORLAVI staff"}};
    // A kind without an entry in the table is shown under its raw name, so its accounts do not
    // vanish from the mix.
    while (m.step()) {
        const auto label = mixLabels.find(m.text(0));
        mix.push_back({{"label", label == mixLabels.end() ? m.text(0) : label->second}, {"n", m.integer(1)}});
    }

    Json features = Json::array();
    // Runs the same SQL twice, for the current and the earlier window. "now" is the bare number
    // and "now_text" the form to display; "money" tells the two sorts of figure apart.
    auto feature = [&](const char* label, const char* note, const std::string& sql) {
        const int64_t fresh = between(sql, since, isoTime(now));
        const int64_t earlier = between(sql, before, since);
        features.push_back({{"label", label},
                            {"note", note},
                            {"money", false},
                            {"now", fresh},
                            {"now_text", std::to_string(fresh)},
                            {"change", changeOf(fresh, earlier)}});
    };
    feature("Live classes", "Live classes that took place, not cancelled.",
            "SELECT COUNT(*) FROM live_classes WHERE starts_at > ? AND starts_at <= ? AND cancelled = 0");
    feature("Work handed in", "Assignments handed in by learners.",
            "SELECT COUNT(*) FROM submissions WHERE handed_in_at > ? AND handed_in_at <= ?");
    feature("Missed classes explained", "Reasons given for missed classes.",
            "SELECT COUNT(*) FROM absences WHERE reason_at > ? AND reason_at <= ?");
    {
        // SUM over no rows is NULL, so COALESCE turns a range without payments into 0. Reversed
        // payments are left out.
        const std::string sql =
            "SELECT COALESCE(SUM(amount), 0) FROM payments WHERE reversed = 0 AND paid_on > ? AND "
            "paid_on <= ?";
        // Payments are compared by day, so the time is cut off after the 10 characters of the
        // date. With "today" on 10 May the start becomes 9 May, which is itself excluded, leaving
        // the payments of 10 May.
        const int64_t fresh = service.db.scalar(sql, since.substr(0, 10), isoTime(now).substr(0, 10));
        const int64_t earlier = service.db.scalar(sql, before.substr(0, 10), since.substr(0, 10));
        features.push_back({{"label", "School fees paid"},
                            {"note", "Payments recorded against school invoices."},
                            {"money", true},
                            {"now", fresh},
                            {"now_text", money(fresh)["text"]},
                            {"change", changeOf(fresh, earlier)}});
    }

    // Only the applications the caller may open: a row they could not review would
    // open on a refusal.
    Json queueList = Json::array();
    const bool reviewsSchools = can(service, call, "admin.institutions.review");
    const bool reviewsEducators = can(service, call, "admin.professionals.review");
    // The two flags are bound as conditions, so a missing right empties that half of the union.
    // ORDER BY 5 means the fifth column, the submission time, and together with the LIMIT it
    // applies to the combined rows: the six longest waiting of both kinds.
    Statement q = service.db.prepare(R"(
        SELECT 'institution', id, name, type, submitted_at, status FROM institutions
        WHERE ?1 AND type <> 'educator' AND status = 'pending'
        UNION ALL
        SELECT 'professional', p.user_id, u.name, '', p.submitted_at, p.status
        FROM professional_profiles p JOIN users u ON u.id = p.user_id WHERE ?2 AND p.status = 'pending'
        ORDER BY 5 LIMIT 6)");
    q.bind(reviewsSchools, reviewsEducators);
    while (q.step())
        queueList.push_back({{"kind", q.text(0)},
                             {"id", q.integer(1)},
                             {"name", q.text(2)},
                             {"sub", typeWord(q.text(3))},
                             {"created_at", q.text(4)},
                             {"status", q.text(5)}});

    // The same entries as the activity log, read with the same columns and order but without a
    // search, cut to the newest six.
    Json recent = Json::array();
    Statement r =
        service.db.prepare(std::string(kActivityColumns) + " ORDER BY a.created_at DESC, a.id DESC LIMIT 6");
    while (r.step())
        recent.push_back(activityEntry(r));

    // The "queue" numbers count every waiting application and suspended account, while
    // "review_queue" holds at most six rows, so the numbers can be larger than the list. "can"
    // tells the console which areas this caller may open.
    return Json{{"range", {{"key", period.key}, {"label", period.label}}},
                {"ranges", ranges},
                {"kpis", kpis},
                {"attendance", {{"marked", 0}}},
                {"queue",
                 {{"institutions",
                   service.db.scalar(
                       "SELECT COUNT(*) FROM institutions WHERE type <> 'educator' AND status = 'pending'")},
                  {"professionals",
                   service.db.scalar("SELECT COUNT(*) FROM professional_profiles WHERE status = 'pending'")},
                  {"suspended", service.db.scalar("SELECT COUNT(*) FROM users WHERE status = 'suspended'")}}},
                {"signups", signups},
                {"mix", mix},
                {"features", features},
                {"can",
                 {{"institutions", can(service, call, "admin.institutions.review")},
                  {"users", can(service, call, "admin.users.view")}}},
                {"review_queue", queueList},
                {"recent", recent}};
}

} // namespace

// Registration asks only for a signed-in user. The platform rights are checked inside each
// handler, so a handler added here must call require() or can() itself before it touches any data.
void addAdminRoutes(Service& service) {
    service.get("/admin/overview", Access::SignedIn, withService(service, overview), Cost::Heavy);
    service.get("/admin/audit", Access::SignedIn, withService(service, audit), Cost::Heavy);
    service.get("/admin/users", Access::SignedIn, withService(service, listUsers), Cost::Heavy);
    service.get("/admin/users/{}", Access::SignedIn, withService(service, showUser));
    service.post("/admin/users/{}/status", Access::SignedIn, withService(service, changeStatus));
    service.get("/admin/documents/{}", Access::SignedIn, withService(service, document));
    // By shape these patterns with a free first word also fit paths such as "/admin/users". Only
    // "institutions" and "professionals" get past kindOf(); any other word that arrives here ends
    // as not found.
    service.get("/admin/{}", Access::SignedIn, withService(service, listApplications), Cost::Heavy);
    service.get("/admin/{}/{}", Access::SignedIn, withService(service, showApplication));
    service.post("/admin/{}/{}/decide", Access::SignedIn, withService(service, decide));
}

} // namespace demo
