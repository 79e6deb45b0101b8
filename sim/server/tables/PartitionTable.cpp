/*
 * Keeps the seeded partitions in seed order and decides whether a language tag belongs to a
 * partition code. The match works on its arguments alone and reads no table.
 */
#include "sim/server/tables/PartitionTable.h"

#include <cctype>

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

void seedPartitions(Database& db, const nlohmann::json& seed) {
  int64_t position = 0;
  for (const auto& entry : seed.value("partitions", nlohmann::json::array())) {
    if (!entry.is_object() || seedText(entry, "code").empty()) continue;
    // The first entry of a code wins. A repeated code still uses up a position, which leaves a gap
    // but keeps the order.
    db.run("INSERT OR IGNORE INTO partitions (code, language, position) VALUES (?, ?, ?)", seedText(entry, "code"),
           seedText(entry, "language"), position++);
  }
}

std::string lowered(std::string text) {
  // The cast matters because tolower is undefined for negative char values.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

std::vector<store::Migration> PartitionTable::migrations() {
  return {{"partitions", R"sql(
    CREATE TABLE partitions (
      code TEXT PRIMARY KEY,
      language TEXT NOT NULL,
      position INTEGER NOT NULL);
  )sql", seedPartitions}};
}

std::vector<Partition> PartitionTable::all() {
  return db_.all("SELECT code, language FROM partitions ORDER BY position, code",
                 [](Statement& s) { return Partition{s.text(0), s.text(1)}; });
}

// Compares only the part before the first "-" or "_", ignoring case: "zh-Hans" and "ZH_tw" both
// match "zh". Without a separator the whole tag is compared. An empty code is refused first, as it
// would otherwise match an empty language.
bool PartitionTable::holds(const std::string& code, const std::string& language) {
  if (code.empty()) return false;
  const std::string first = language.substr(0, language.find_first_of("-_"));
  return lowered(first) == lowered(code);
}

}  // namespace zv::sim
