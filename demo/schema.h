#pragma once

#include "database.h"

namespace demo {

// The version written into the database; a file of another version is refused
// (start with --reset to rebuild it).
constexpr int kSchemaVersion = 5;

int schemaVersion(Database& db);
void createSchema(Database& db);

} // namespace demo
