#pragma once
// The assignments of the demo data beyond the timetable's: every kind of
// hand-in and every state the assignment pages show, with teachers' files.

#include "database.h"
#include "service_clock.h"

namespace demo {

// Runs inside the seed's transaction, after the classes, people and timetable.
void seedAssignments(Database& db, TimePoint now);

} // namespace demo
