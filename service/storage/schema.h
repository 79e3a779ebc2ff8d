#pragma once

#include <string_view>
#include <vector>

#include "service/storage/sqlite_db.h"

namespace service {

// Migration i takes the database from schema version i to i + 1 (PRAGMA user_version).
const std::vector<std::string_view>& schema_migrations();

// Applies the missing migrations, each in its own transaction with its version bump, so a kill
// leaves the database at some whole version. Throws StorageError for a database newer than
// `migrations` knows. Returns the version reached.
int migrate(Db& db, const std::vector<std::string_view>& migrations);

}  // namespace service
