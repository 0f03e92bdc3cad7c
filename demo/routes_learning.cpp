// The home dashboard of learners and parents, a school's live classes, and the
// reasons for missed classes.

#include "activity_words.h"
#include "alerts.h"
#include "records.h"
#include "service.h"
#include "sign_ins.h"
#include "text.h"

#include <algorithm>

namespace demo {

namespace {

// Work the learner can still hand in, soonest first; work with no deadline
// last. Work the teacher closed, or past its deadline without late work, is not
// due any more: the assignments page shows it as closed or missing.
Json dueWork(Service& service, int64_t learnerId) {
    // Any submission takes the assignment off the list. With a deadline of Monday 12:00, work not
    // handed in drops out at 12:00 exactly, unless late work is allowed; then it stays until it is
    // handed in or closed.
    Statement st = service.db.prepare(R"(
        SELECT a.id, a.title, c.name, i.name, i.slug, a.due_at
        FROM assignments a
        JOIN enrolments e ON e.class_id = a.class_id AND e.user_id = ?1
        JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
        WHERE i.status = 'approved' AND a.closed = 0
          AND NOT EXISTS (SELECT 1 FROM submissions s WHERE s.assignment_id = a.id AND s.user_id = ?1)
          AND (a.due_at IS NULL OR a.due_at > ?2 OR a.allow_late = 1)
        ORDER BY a.due_at IS NULL, a.due_at, a.id)");
    st.bind(learnerId, service.nowText());
    Json list = Json::array();
    while (st.step()) {
        Json item = {{"id", st.integer(0)},
                     {"title", st.text(1)},
                     {"class", st.text(2)},
                     {"school", st.text(3)},
                     {"school_slug", st.text(4)}};
        // Work without a deadline has no "due_at" key at all, rather than a null.
        if (!st.isNull(5))
            item["due_at"] = st.text(5);
        list.push_back(std::move(item));
    }
    return list;
}

// The newest alerts, with the higher id first when two share a time. This is the order listAlerts
// uses, so the dashboard and the first page of alerts agree.
Json latestAlerts(Service& service, const Call& call, int64_t userId, int count) {
    Statement st = service.db.prepare(R"(
        SELECT id, title, body, read_at IS NOT NULL, created_at, link, link_whole FROM notifications
        WHERE user_id = ? ORDER BY created_at DESC, id DESC LIMIT ?)");
    st.bind(userId, count);
    Json list = Json::array();
    while (st.step()) {
        Json item = {{"id", st.integer(0)},
                     {"title", st.text(1)},
                     {"body", st.text(2)},
                     {"read", st.integer(3) != 0},
                     {"created_at", st.text(4)}};
        // The key is left out when there is no link, whereas listAlerts sends it as null.
        const Json link = linkOf(service, call, st.optText(5), st.integer(6) != 0);
        if (!link.is_null())
            item["link"] = link;
        list.push_back(std::move(item));
    }
    return list;
}

// Gathers the dashboard from separate queries. Enrolments, live classes, due work and alerts are
// the caller's own; only the missed classes also cover the children of a caller who acts as a
// parent.
Reply home(Service& service, Call& call) {
    const Caller& me = call.me();
    const Json user = userRecord(service, me.userId, me.profileGuardianId);

    Json missed = openMissedClasses(service, me.userId);
    // Starts as an empty array so that a caller without children gets [] and not null.
    Json children = Json::array();
    if (actsAsParent(service, me)) {
        for (const ChildLink& child : childrenOf(service, me.userId)) {
            children.push_back({{"id", child.id},
                                {"name", child.name},
                                {"relationship", child.relationship},
                                {"level", child.level},
                                {"class_year", child.classYear}});
            // Moved into the caller's own list, so the page receives one list for the whole
            // family.
            for (Json& item : openMissedClasses(service, child.id))
                missed.push_back(std::move(item));
        }
        // Each person's missed classes arrive as a separate run, so the joined list is sorted
        // again, newest first. The stable sort keeps classes missed at the same time in the order
        // they were added: the caller's first, then child by child.
        std::stable_sort(missed.begin(), missed.end(),
                         [](const Json& a, const Json& b) { return a["missed_at"] > b["missed_at"]; });
    }

    Json data;
    // Only these three fields of the user record are passed on.
    data["user"] = {
        {"id", user["id"]}, {"name", user["name"]}, {"unread_notifications", user["unread_notifications"]}};
    data["enrolments"] = enrolmentsOf(service, me.userId);
    data["live"] = liveClasses(service, me.userId, me.userId, LiveWhen::Upcoming, std::nullopt, 20);
    data["due"] = dueWork(service, me.userId);
    data["missed_classes"] = std::move(missed);
    data["children"] = std::move(children);
    data["notifications"] = latestAlerts(service, call, me.userId, 5);
    return data;
}

// The slug is turned into the school's id first, and both lists are then limited to that school,
// where the dashboard passes no school.
Reply schoolLive(Service& service, Call& call) {
    const Caller& me = call.me();
    const int64_t institutionId = schoolOfMember(service, call.part(1), me.userId);
    return Json{
        {"upcoming", liveClasses(service, me.userId, me.userId, LiveWhen::Upcoming, institutionId, 50)},
        {"recent", liveClasses(service, me.userId, me.userId, LiveWhen::Recent, institutionId, 20)}};
}

// A missed class with the names needed to show it. `open` is not a stored column: loadAbsence
// works it out from the decision and the reply time, so it holds for the moment of loading. An
// empty decision means the school has not decided yet.
struct Absence {
    int64_t id = 0;
    int64_t learnerId = 0;
    int64_t institutionId = 0;
    std::string classTitle, student, school, missedAt;
    std::optional<std::string> replyBy, reason, note, decision;
    bool open = false;
};

// The missed class, when the caller is its learner or a parent of the learner.
Absence loadAbsence(Service& service, const Call& call) {
    const int64_t id = call.id(1, "We could not find that missed class.");
    Statement st = service.db.prepare(R"(
        SELECT a.id, a.user_id, c.institution_id, a.class_title, u.name, i.name, a.missed_at, a.reply_by,
               a.reason, a.note, a.decision
        FROM absences a JOIN users u ON u.id = a.user_id
        JOIN classes c ON c.id = a.class_id JOIN institutions i ON i.id = c.institution_id
        WHERE a.id = ?)");
    st.bind(id);
    if (!st.step())
        throw notFound("We could not find that missed class.");
    Absence a;
    a.id = st.integer(0);
    a.learnerId = st.integer(1);
    a.institutionId = st.integer(2);
    a.classTitle = st.text(3);
    a.student = st.text(4);
    a.school = st.text(5);
    a.missedAt = st.text(6);
    a.replyBy = st.optText(7);
    a.reason = st.optText(8);
    a.note = st.optText(9);
    a.decision = st.optText(10);
    const Caller& me = call.me();
    // Being a guardian is not enough by itself: the caller must also be acting as a parent. The
    // learner needs neither.
    const bool allowed = a.learnerId == me.userId ||
                         (actsAsParent(service, me) && isGuardianOf(service, me.userId, a.learnerId));
    // The same reply as for an id that does not exist, so others cannot learn that the missed
    // class is there.
    if (!allowed)
        throw notFound("We could not find that missed class.");
    // Open until the school decides or the reply time is reached, whichever is first; without a
    // reply time only a decision closes it. A reason already given does not close it, so the
    // family can still change it.
    a.open = !a.decision && (!a.replyBy || *a.replyBy > service.nowText());
    return a;
}

// A reason one school offers. The code is what absences store; the label is what people read.
struct Reason {
    std::string code, label;
    bool needsNote;
};

std::vector<Reason> reasonsOf(Service& service, int64_t institutionId) {
    Statement st = service.db.prepare(
        "SELECT code, label, needs_note FROM absence_reasons WHERE institution_id = ? ORDER BY position");
    st.bind(institutionId);
    std::vector<Reason> reasons;
    while (st.step())
        reasons.push_back({st.text(0), st.text(1), st.integer(2) != 0});
    return reasons;
}

// Works from the Absence it is handed and does not read the row again, which lets giveReason pass
// in a copy it has just changed.
Json absenceRecord(Service& service, const Absence& a) {
    const auto reasons = reasonsOf(service, a.institutionId);
    Json offered = Json::object();
    // Stays empty when the stored code is no longer among the school's reasons; the label then
    // shows the code itself.
    std::string given;
    for (const Reason& r : reasons) {
        offered[r.code] = r.label;
        if (a.reason && *a.reason == r.code)
            given = r.label;
    }
    std::string label;
    // The order matters: a decision outranks the reason, and a reason outranks the deadline. A
    // class with a reason that was then excused reads "Excused by the school". An empty decision
    // equals neither text and falls through.
    if (a.decision == "excused")
        label = "Excused by the school";
    else if (a.decision == "unexcused")
        label = "Not excused by the school";
    else if (a.reason)
        label = "Reason given: " + (given.empty() ? *a.reason : given);
    else if (a.open)
        label = "Reason needed";
    else
        label = "No reason was given in time";

    return {{"id", a.id},
            {"class_title", a.classTitle},
            {"student", a.student},
            {"school", a.school},
            {"missed_at", a.missedAt},
            {"label", label},
            {"reply_by", a.replyBy ? Json(*a.replyBy) : Json(nullptr)},
            {"open", a.open},
            {"reasons", offered},
            {"reason", a.reason ? Json(*a.reason) : Json(nullptr)}};
}

Reply absence(Service& service, Call& call) {
    return absenceRecord(service, loadAbsence(service, call));
}

// Saves or replaces the reason while the missed class is open. loadAbsence has already made sure
// that the caller is the learner or a parent.
Reply giveReason(Service& service, Call& call) {
    Absence a = loadAbsence(service, call);
    if (!a.open)
        throw ApiError(409, "closed",
                       "This can no longer be changed. Speak to the teacher if something is wrong.");

    // Trimmed first, so a reason or note of spaces alone counts as missing.
    const std::string code = trimmed(call.text("reason"));
    const std::string note = trimmed(call.text("note"));
    const auto reasons = reasonsOf(service, a.institutionId);
    // Points into `reasons`, so that list must not change while `chosen` is in use.
    const auto chosen =
        std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.code == code; });

    // The order of the chain protects `chosen->needsNote`: it is read only once a code that was
    // not found has been ruled out. The length of the note is tested apart from the chain, so a
    // wrong reason and a long note are reported together.
    FieldErrors errors;
    if (code.empty())
        errors.add("reason", "Choose a reason.");
    else if (chosen == reasons.end())
        errors.add("reason", "Choose one of the reasons offered.");
    else if (chosen->needsNote && note.empty())
        errors.add("note", "Add a short note when you choose \"" + chosen->label + "\".");
    if (characters(note) > 1000)
        errors.add("note", "Keep the note under 1,000 characters.");
    errors.check();

    // reason_by is whoever is signed in, which may be a parent and not the learner.
    service.db.run("UPDATE absences SET reason = ?, note = ?, reason_at = ?, reason_by = ? WHERE id = ?",
                   code, note, service.nowText(), call.me().userId, a.id);
    logActivity(service, call.me().userId, "absence.reason_given", "absence", a.id,
                words::reasonGiven(a.classTitle), call.remoteAddress());
    // Brings the copy in line with the row just written, so the reply already reads "Reason given:
    // ...".
    a.reason = code;
    a.note = note;
    return absenceRecord(service, a);
}

} // namespace

// The absence routes name no school, so loadAbsence has to settle by itself who may see the
// record.
void addLearningRoutes(Service& service) {
    service.get("/home", Access::SignedIn, withService(service, home));
    service.get("/schools/{}/live", Access::SignedIn, withService(service, schoolLive));
    service.get("/absences/{}", Access::SignedIn, withService(service, absence));
    service.post("/absences/{}/reason", Access::SignedIn, withService(service, giveReason));
}

} // namespace demo
