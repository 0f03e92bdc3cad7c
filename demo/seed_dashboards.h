#pragma once
// The school calendars, the facts behind the school dashboards (term, staff on
// site, lesson alerts, invitations, daily activity, the term's fees) and the
// teachers' AI drafts.

#include "database.h"
#include "service_clock.h"

namespace demo {

// The tables these need, created with the rest of the schema.
const char* dashboardsSchema();

// Local time of the demo's schools: West Africa Time, one hour ahead of UTC.
inline constexpr std::chrono::hours kSchoolOffset{1};

// Runs after the main seed (the schools, classes and people are there).
void seedDashboards(Database& db, TimePoint now);

} // namespace demo
