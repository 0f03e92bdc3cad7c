#pragma once
// The records the service sends, built from the database: the user record and
// the pieces that several pages share (money, live classes, work, missed classes).

#include "api_call.h"
#include "database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demo {

class Service;

// A JSON list stored as text (roles, permissions, role names).
Json jsonList(const std::string& text);

// An amount in kobo as the app shows it: {"amount": "1500.00", "currency": "NGN", "text": "₦1,500.00"}.
Json money(int64_t kobo);

// The signed-in user's record (GET /me and the sign-in answers).
Json userRecord(Service& service, int64_t userId, std::optional<int64_t> profileGuardianId = std::nullopt);

// Live classes of the classes a learner is in (or a teacher teaches), as the
// app's live tiles read them; `can_join` is decided for `viewerId`.
enum class LiveWhen { Upcoming, Recent };
Json liveClasses(Service& service, int64_t viewerId, int64_t memberId, LiveWhen when,
                 std::optional<int64_t> institutionId = std::nullopt, int limit = 50);

// Classes a learner is enrolled in: {class, school, school_slug}.
Json enrolmentsOf(Service& service, int64_t learnerId);

// A running school that the user belongs to (a member, or in one of its
// classes), by its slug; anyone else is told there is no such school, whatever
// page of it they ask for.
int64_t schoolOfMember(Service& service, const std::string& slug, int64_t userId);

// Missed classes still waiting for a reason (and still open for one).
Json openMissedClasses(Service& service, int64_t learnerId);

// The guardian's children, oldest link first.
struct ChildLink {
    int64_t id;
    std::string name;
    std::string relationship;
    std::string level;
    std::string classYear;
    bool hasPin;
    bool ownLogin;
};
std::vector<ChildLink> childrenOf(Service& service, int64_t guardianId);
bool isGuardianOf(Service& service, int64_t guardianId, int64_t childId);

// An independent educator's practice: an institution of the type "educator",
// approved with its educator's application and taught at then ("inst.teaching"),
// which their classes belong to. Made when they apply; returns its id.
int64_t openPractice(Database& db, int64_t educatorId, const std::string& name, const std::string& status,
                     const std::string& since);
// Follows a decision on the educator's application.
void practiceFollows(Database& db, int64_t educatorId, const std::string& status);

// Whether the caller acts as a parent: "guardian.children" and not in a child's profile.
bool actsAsParent(Service& service, const Caller& caller);

} // namespace demo
