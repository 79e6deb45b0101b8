/*
 * Records who praised which post, with the pair of post and member kept unique by the table
 * itself. The seed goes through add as well, and may also file a message for the praised member in
 * the reminds table.
 */
#include "sim/server/tables/PraiseTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"
#include "sim/server/tables/RemindTable.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

void seedPraises(Database& db, const nlohmann::json& seed) {
  PraiseTable praises(db);
  RemindTable reminds(db);
  for (const auto& entry : seed.value("praises", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    praises.add({seedText(entry, "p_id"), seedText(entry, "uid"), seedTime(entry)});
    if (const std::string to = seedText(entry, "to"); !to.empty()) {
      // Data type 1 marks a praise. This writes to another table, so the reminds migration has to
      // run before this seed does.
      reminds.add({"", 1, to, seedText(entry, "uid"), seedText(entry, "p_id"), "", 0, false, false});
    }
  }
}

}  // namespace

std::vector<store::Migration> PraiseTable::migrations() {
  return {{"praises", R"sql(
    CREATE TABLE praises (
      id INTEGER PRIMARY KEY,
      p_id TEXT NOT NULL,
      uid TEXT NOT NULL,
      time REAL NOT NULL DEFAULT 0,
      UNIQUE (p_id, uid));
  )sql", seedPraises}};
}

bool PraiseTable::add(const Praise& praise) {
  db_.run("INSERT OR IGNORE INTO praises (p_id, uid, time) VALUES (?, ?, ?)", praise.p_id, praise.uid, praise.time);
  // An ignored duplicate changes no row, so the count is 0 and the first praise keeps its time.
  return db_.changes() > 0;
}

bool PraiseTable::exists(const std::string& p_id, const std::string& uid) {
  return db_.exists("SELECT 1 FROM praises WHERE p_id = ? AND uid = ?", p_id, uid);
}

std::vector<Praise> PraiseTable::of(const std::string& p_id) {
  // Order follows the insertion id, not the time column.
  return db_.all("SELECT p_id, uid, time FROM praises WHERE p_id = ? ORDER BY id DESC",
                 [](Statement& s) { return Praise{s.text(0), s.text(1), s.real(2)}; }, p_id);
}

}  // namespace zv::sim
