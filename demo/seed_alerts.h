#pragma once
// The demo accounts' alerts, made from what the demo data holds for each account:
// a learner's lessons, work, marks and missed classes; a parent's children,
// invoices and payments; a teacher's lessons and the work handed in to them; a
// school's payments and new members; an applicant's application; the console's
// applications and suspended accounts; and the news of the schools they are in.

#include "database.h"
#include "service_clock.h"

namespace demo {

// Runs once everything else is in the database.
void seedAlerts(Database& db, TimePoint now);

} // namespace demo
