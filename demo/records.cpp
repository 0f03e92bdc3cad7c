/*
 * Turns database rows into the JSON that the service answers with, and keeps an independent
 * educator's practice in step with its application. The readers share one path: prepare a
 * statement, bind the ids, step through the rows and copy the columns by position, so a changed
 * SELECT list means changed indexes below it. Lists kept as JSON text in a column come back
 * through one tolerant parser. Times are compared as text inside SQL and as parsed moments in C++,
 * both taken from the service's clock, which can be shifted.
 */
#include "records.h"

#include "service.h"

#include <algorithm>
#include <chrono>

namespace demo {

// Parsing runs with exceptions off, so broken or empty text gives a discarded value, which is not
// an array. That, and valid JSON of another kind such as an object, becomes an empty list; callers
// can loop over the result without checking it.
Json jsonList(const std::string& text) {
    Json list = Json::parse(text, nullptr, false);
    return list.is_array() ? list : Json::array();
}

Json money(int64_t kobo) {
    const bool negative = kobo < 0;
    // The sign is taken off before dividing, because it would be lost from a whole part of zero:
    // -5 kobo gives whole 0 and cents 5, and is written "-0.05".
    const int64_t whole = (negative ? -kobo : kobo) / 100;
    const int64_t cents = (negative ? -kobo : kobo) % 100;
    std::string digits = std::to_string(whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come make full groups of three. For "1500"
        // that is at i = 1, with three left, giving "1,500"; the test for i > 0 keeps "150" from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    // Pads to two digits, so that 150005 kobo ends in ".05" and not ".5".
    const std::string fraction = (cents < 10 ? "0" : "") + std::to_string(cents);
    const std::string sign = negative ? "-" : "";
    // The amount stays ungrouped so it can be read as a number, while the text is for display:
    // -150005 gives "-1500.05" and "-₦1,500.05".
    return {{"amount", sign + digits + "." + fraction},
            {"currency", "NGN"},
            {"text", sign + "\u20A6" + grouped + "." + fraction}};
}

// With profileGuardianId set, userId is the child whose profile is open, and the guardian adds
// only a name and the flag to the record.
Json userRecord(Service& service, int64_t userId, std::optional<int64_t> profileGuardianId) {
    // The two-step secret is read only as set or not set, so even its sealed form stays out of the
    // record. A missing email or phone becomes empty text.
    Statement st = service.db.prepare(R"(
        SELECT id, COALESCE(email, ''), name, COALESCE(phone, ''), roles, personal_permissions,
               platform_permissions, totp_secret IS NOT NULL, kind, level, class_year, created_at
        FROM users WHERE id = ?)");
    st.bind(userId);
    if (!st.step())
        throw ApiError(401, "unauthenticated", "You have been signed out. Please sign in again.");

    Json record;
    record["id"] = st.integer(0);
    record["name"] = st.text(2);
    record["email"] = st.text(1);
    record["phone"] = st.text(3);
    record["kind"] = st.text(8);
    record["level"] = st.text(9);
    record["class_year"] = st.text(10);
    std::optional<std::string> guardianName;
    if (profileGuardianId) {
        Statement g = service.db.prepare("SELECT name FROM users WHERE id = ?");
        g.bind(*profileGuardianId);
        if (g.step())
            guardianName = g.text(0);
    }
    // If the guardian's row is gone the name is null, but acting_child_profile below still says
    // true, since it depends on the id alone.
    record["guardian_name"] = guardianName ? Json(*guardianName) : Json(nullptr);
    record["acting_child_profile"] = profileGuardianId.has_value();
    // A child's profile gets none of the account's own rights.
    record["personal_permissions"] = profileGuardianId ? Json::array() : jsonList(st.text(5));
    record["platform_permissions"] = profileGuardianId ? Json::array() : jsonList(st.text(6));
    record["roles"] = jsonList(st.text(4));
    record["two_step"] = st.integer(7) != 0;
    record["created_at"] = st.text(11);
    record["unread_notifications"] =
        service.db.scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND read_at IS NULL", userId);

    Json institutions = Json::array();
    // The institution's own status hides the membership's until it is approved: an approved member
    // of a pending institution sees "pending". Rows come in the order the memberships were added.
    Statement m = service.db.prepare(R"(
        SELECT i.id, i.type, CASE WHEN i.status = 'approved' THEN m.status ELSE i.status END,
               i.slug, i.name, m.permissions, m.role_names
        FROM memberships m JOIN institutions i ON i.id = m.institution_id
        WHERE m.user_id = ? ORDER BY m.rowid)");
    m.bind(userId);
    while (m.step()) {
        institutions.push_back({{"id", m.integer(0)},
                                {"type", m.text(1)},
                                {"status", m.text(2)},
                                {"slug", m.text(3)},
                                {"name", m.text(4)},
                                {"permissions", jsonList(m.text(5))},
                                {"role_names", jsonList(m.text(6))}});
    }
    record["institutions"] = std::move(institutions);
    return record;
}

namespace {
// How close to its start a class may be entered.
constexpr auto kJoinEarly = std::chrono::minutes(10);
} // namespace

// memberId chooses which classes are listed and viewerId only decides can_join, so a guardian
// looking at a child's classes sees them all but can join only those they take part in themselves.
Json liveClasses(Service& service, int64_t viewerId, int64_t memberId, LiveWhen when,
                 std::optional<int64_t> institutionId, int limit) {
    const std::string now = service.nowText();
    std::string sql = R"(
        SELECT l.id, i.slug, i.name, l.title, l.starts_at, l.ends_at, l.duration_minutes, c.name,
               COALESCE(h.name, ''), l.cancelled,
               (EXISTS (SELECT 1 FROM enrolments e WHERE e.class_id = l.class_id AND e.user_id = ?1)
                OR EXISTS (SELECT 1 FROM teaching t WHERE t.class_id = l.class_id AND t.user_id = ?1)
                OR l.host_id = ?1)
        FROM live_classes l
        JOIN classes c ON c.id = l.class_id
        JOIN institutions i ON i.id = c.institution_id
        LEFT JOIN users h ON h.id = l.host_id
        WHERE (l.class_id IN (SELECT class_id FROM enrolments WHERE user_id = ?2)
               OR l.class_id IN (SELECT class_id FROM teaching WHERE user_id = ?2))
          AND (?3 IS NULL OR c.institution_id = ?3))";
    // The test is on the end, so a class already under way still counts as upcoming. Comparing
    // times as text works only while the stored times and nowText share one fixed-width format.
    if (when == LiveWhen::Upcoming)
        sql += " AND l.cancelled = 0 AND l.ends_at > ?4 ORDER BY l.starts_at, l.id LIMIT ?5";
    else // taken place, or called off (also those that were still to come)
        sql += " AND (l.cancelled = 1 OR l.ends_at <= ?4) ORDER BY l.starts_at DESC, l.id DESC LIMIT ?5";
    Statement st = service.db.prepare(sql);
    // The values follow the numbers ?1 to ?5 in the SQL, where some are used more than once. An
    // empty institutionId is bound as null, which switches the school filter off.
    st.bind(viewerId, memberId, institutionId, now, limit);

    const TimePoint clockNow = service.clock.now();
    Json list = Json::array();
    while (st.step()) {
        const auto starts = parseIsoTime(st.text(4));
        const auto ends = parseIsoTime(st.text(5));
        const bool cancelled = st.integer(9) != 0;
        std::string status = "scheduled";
        // The order matters: a class past its end is also past its start, so the end is tested
        // first. For 10:00 to 11:00 the status is live from 10:00 exactly and ended from 11:00
        // exactly. A time that does not parse never advances the status.
        if (cancelled)
            status = "cancelled";
        else if (ends && clockNow >= *ends)
            status = "ended";
        else if (starts && clockNow >= *starts)
            status = "live";
        const bool participant = st.integer(10) != 0;
        // A class at 10:00 opens to its participants at 9:50 exactly and stays open until it ends.
        // Without a readable start, a scheduled class cannot be joined.
        const bool canJoin =
            participant &&
            (status == "live" || (status == "scheduled" && starts && *starts - clockNow <= kJoinEarly));
        list.push_back({{"id", st.integer(0)},
                        {"school_slug", st.text(1)},
                        {"school", st.text(2)},
                        {"title", st.text(3)},
                        {"status", status},
                        {"starts_at", st.text(4)},
                        {"ends_at", st.text(5)},
                        {"duration_minutes", st.integer(6)},
                        {"class", st.text(7)},
                        {"host", st.text(8)},
                        {"can_join", canJoin}});
    }
    return list;
}

Json enrolmentsOf(Service& service, int64_t learnerId) {
    Statement st = service.db.prepare(R"(
        SELECT c.id, c.name, i.name, i.slug FROM enrolments e
        JOIN classes c ON c.id = e.class_id JOIN institutions i ON i.id = c.institution_id
        WHERE e.user_id = ? AND i.status = 'approved' ORDER BY e.rowid)");
    st.bind(learnerId);
    Json list = Json::array();
    while (st.step())
        list.push_back({{"class_id", st.integer(0)},
                        {"class", st.text(1)},
                        {"school", st.text(2)},
                        {"school_slug", st.text(3)}});
    return list;
}

// The slug, the approval and the tie to the user are tested in one query, so failing any of them
// gives the same answer.
int64_t schoolOfMember(Service& service, const std::string& slug, int64_t userId) {
    Statement st = service.db.prepare(R"(
        SELECT i.id FROM institutions i
        WHERE i.slug = ?1 AND i.status = 'approved'
          AND (EXISTS (SELECT 1 FROM memberships m WHERE m.institution_id = i.id AND m.user_id = ?2)
               OR EXISTS (SELECT 1 FROM enrolments e JOIN classes c ON c.id = e.class_id
                          WHERE c.institution_id = i.id AND e.user_id = ?2)))");
    st.bind(slug, userId);
    if (!st.step())
        throw notFound("We could not find that school.");
    return st.integer(0);
}

// A missed class leaves this list once it has a reason or a decision, or when its deadline
// arrives; at the exact moment of reply_by it is already closed. One without a deadline stays
// until answered.
Json openMissedClasses(Service& service, int64_t learnerId) {
    Statement st = service.db.prepare(R"(
        SELECT a.id, a.class_title, a.missed_at, a.reply_by, u.name, i.name, i.slug
        FROM absences a JOIN users u ON u.id = a.user_id
        JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
        WHERE a.user_id = ? AND a.reason IS NULL AND a.decision IS NULL
          AND (a.reply_by IS NULL OR a.reply_by > ?)
        ORDER BY a.missed_at DESC, a.id DESC)");
    st.bind(learnerId, service.nowText());
    Json list = Json::array();
    while (st.step()) {
        Json item = {{"id", st.integer(0)}, {"class_title", st.text(1)}, {"missed_at", st.text(2)}};
        if (!st.isNull(3)) // no deadline: no key, as lists leave out what is not there
            item["reply_by"] = st.text(3);
        item["student"] = st.text(4);
        item["school"] = st.text(5);
        item["school_slug"] = st.text(6);
        list.push_back(std::move(item));
    }
    return list;
}

// Hashes are tested for presence in SQL and never read out. The values below fill ChildLink by
// position, and several neighbouring fields are strings, so swapping two would still compile.
std::vector<ChildLink> childrenOf(Service& service, int64_t guardianId) {
    Statement st = service.db.prepare(R"(
        SELECT u.id, u.name, g.relationship, u.level, u.class_year, u.pin_hash IS NOT NULL,
               u.email IS NOT NULL AND u.password_hash IS NOT NULL
        FROM guardianships g JOIN users u ON u.id = g.child_id
        WHERE g.guardian_id = ? ORDER BY g.rowid)");
    st.bind(guardianId);
    std::vector<ChildLink> children;
    while (st.step())
        children.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5) != 0,
                            st.integer(6) != 0});
    return children;
}

bool isGuardianOf(Service& service, int64_t guardianId, int64_t childId) {
    return service.db.scalar("SELECT COUNT(*) FROM guardianships WHERE guardian_id = ? AND child_id = ?",
                             guardianId, childId) > 0;
}

namespace {
// The one place that ties a practice's status to its educator's rights, used both on opening and
// on every later decision. Any status but exactly "approved" gives an empty list.
std::string practicePermissions(const std::string& status) {
    return status == "approved" ? R"(["inst.teaching"])" : "[]";
}
} // namespace

// The slug comes from the educator's id, not the name, so namesakes do not collide: id 42 gives
// "educator-42". No transaction is opened here; a caller that needs both rows or neither must hold
// one.
int64_t openPractice(Database& db, int64_t educatorId, const std::string& name, const std::string& status,
                     const std::string& since) {
    db.run(R"(
        INSERT INTO institutions (slug, name, type, status, submitted_at, applied_by)
        VALUES (?, ?, 'educator', ?, ?, ?))",
           "educator-" + std::to_string(educatorId), name + " Tutoring", status, since, educatorId);
    // Must be read before the next insert, which would replace the last id with the membership's.
    const int64_t practice = db.lastId();
    // The membership is approved from the start, even for a pending practice; the practice's own
    // status and the permissions hold the educator back until the decision.
    db.run(R"(
        INSERT INTO memberships (user_id, institution_id, permissions, role_names, status, position)
        VALUES (?, ?, ?, '["Owner"]', 'approved', 'Independent educator'))",
           educatorId, practice, practicePermissions(status));
    return practice;
}

// Status and permissions change together, so a practice that loses its approval also loses its
// teaching right. The membership's own status is left as it is.
void practiceFollows(Database& db, int64_t educatorId, const std::string& status) {
    db.run("UPDATE institutions SET status = ? WHERE type = 'educator' AND applied_by = ?", status,
           educatorId);
    db.run("UPDATE memberships SET permissions = ? WHERE user_id = ? AND institution_id IN "
           "(SELECT id FROM institutions WHERE type = 'educator' AND applied_by = ?)",
           practicePermissions(status), educatorId, educatorId);
}

// Permissions are read from the database at each call, so a change counts from the next request. A
// user who no longer exists is simply not a parent.
bool actsAsParent(Service& service, const Caller& caller) {
    if (caller.inChildProfile())
        return false;
    Statement st = service.db.prepare("SELECT personal_permissions FROM users WHERE id = ?");
    st.bind(caller.userId);
    if (!st.step())
        return false;
    for (const Json& word : jsonList(st.text(0)))
        if (word == "guardian.children")
            return true;
    return false;
}

} // namespace demo
