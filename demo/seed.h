#pragma once
// The demo data: every kind of account, two schools for the learner, a family
// with two children, fees, live classes, work and missed classes around "now",
// and plenty of rows where pages list (alerts, accounts, activity).

#include "database.h"
#include "service_clock.h"

#include <string>

namespace demo {

struct SeedOptions {
    // The super admin's two-step secret (base32).
    std::string superAdminTotpSecret;
};

// The two-step secret the seed gives the super admin unless told otherwise
// (ORLAVI_DEMO_TOTP_SECRET).
inline constexpr const char* kDefaultTotpSecret = "ORLAVIDEMOSUPERADMINSECRETKEY234";

void seed(Database& db, TimePoint now, const SeedOptions& options);
// The console's part: application documents, decisions already taken.
void seedConsole(Database& db, TimePoint now);

// Tests and exams of the learners' classes, with attempts and marked answers.
void seedExams(Database& db, TimePoint now);

} // namespace demo
