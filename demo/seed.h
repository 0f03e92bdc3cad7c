#pragma once
// The demo data: every kind of account, two schools for the learner, a family
// with two children, fees, live classes, work and missed classes around "now",
// and plenty of rows where pages list (alerts, accounts, activity).

#include "database.h"
#include "secret_box.h"
#include "service_clock.h"

#include <optional>
#include <string>

namespace demo {

struct SeedOptions {
    // Seals the two-step secrets of the accounts that use two-step sign-in.
    const SecretBox& secrets;
    // The super admin's two-step secret (base32); each account gets a random one
    // of its own unless one is given here (ORLAVI_DEMO_TOTP_SECRET).
    std::optional<std::string> superAdminTotpSecret;
};

void seed(Database& db, TimePoint now, const SeedOptions& options);
// The console's part: application documents, decisions already taken.
void seedConsole(Database& db, TimePoint now);

// Tests and exams of the learners' classes, with attempts and marked answers.
void seedExams(Database& db, TimePoint now);

// The activity log, made from what the demo data holds: every sign-in,
// registration, application, decision, suspension, hand-in, reason and payment,
// each by the person who did it, when they did it.
void seedActivity(Database& db, TimePoint now);

} // namespace demo
