/*
 * Brings a database up to the program's list of migrations. The constructor makes the record
 * table, so both methods can read it even in a new database; apply() then compares names and runs
 * what is pending.
 */
#include "sim/server/store/Migrator.h"

#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Database.h"
#include "sim/server/store/StoreError.h"
#include "sim/server/store/Transaction.h"

namespace zv::sim::store {

Migrator::Migrator(Database& db) : db_(db) {
  db_.executeScript(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "  version INTEGER PRIMARY KEY,"
      "  name TEXT NOT NULL UNIQUE,"
      "  applied REAL NOT NULL)");
}

int64_t Migrator::schemaVersion() {
  return db_.one("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", [](Statement& s) { return s.integer(0); })
      .value_or(0);
}

void Migrator::apply(const std::vector<Migration>& migrations, const std::function<nlohmann::json()>& seed) {
  const auto applied = db_.all("SELECT name FROM schema_migrations", [](Statement& s) { return s.text(0); });
  std::set<std::string> known;
  for (const Migration& migration : migrations) known.insert(migration.name);
  // Checked before any step runs, so a refused database gets no new steps.
  for (const std::string& name : applied) {
    if (!known.count(name)) throw StoreError("the database was made by a newer server (step \"" + name + "\")");
  }
  const std::set<std::string> done(applied.begin(), applied.end());
  std::optional<nlohmann::json> seedData;
  for (const Migration& migration : migrations) {
    if (done.count(migration.name)) continue;
    // A step that throws is rolled back alone: earlier steps stay recorded, and the next apply()
    // resumes at this one.
    Transaction transaction(db_);
    db_.executeScript(migration.sql);
    if (migration.seed) {
      if (!seedData) seedData = seed ? seed() : nlohmann::json::object();
      migration.seed(db_, *seedData);
    }
    // Recorded inside the step's own transaction, so the two land together. With 3 as the highest
    // version, this step becomes 4.
    db_.run("INSERT INTO schema_migrations (version, name, applied) VALUES (?, ?, ?)", schemaVersion() + 1,
            migration.name, Clock::now());
    transaction.commit();
  }
}

}  // namespace zv::sim::store
