#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/server/store/Migration.h"

namespace zv::sim::store {

class Database;

// Applies, in order, each migration the database has not had yet, each in a
// transaction of its own, and records it in "schema_migrations" with the
// next schema version. The seed is read (once) only when a pending step
// seeds. A database with a step this program does not know (made by a newer
// build) is refused rather than guessed at.
class Migrator {
 public:
  explicit Migrator(Database& db);

  // The number of migrations applied; 0 for a new database.
  int64_t schemaVersion();
  void apply(const std::vector<Migration>& migrations, const std::function<nlohmann::json()>& seed);

 private:
  Database& db_;
};

}  // namespace zv::sim::store
