/*
 * Holds the ladder of member levels and finds the one that a points total reaches. Levels rank by
 * point_less, not by the order they were added; position only settles ties.
 */
#include "sim/server/tables/LevelTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

// Shared by both reads; readLevel depends on this column order.
constexpr const char* kSelectLevel = "SELECT point_title, point_less, point_count FROM levels ";

Level readLevel(Statement& s) { return {s.text(0), s.integer(1), s.integer(2)}; }

void seedLevels(Database& db, const nlohmann::json& seed) {
  LevelTable levels(db);
  for (const auto& entry : seed.value("levels", nlohmann::json::array())) {
    if (entry.is_object()) {
      levels.add({seedText(entry, "point_title"), seedNumber(entry, "point_less"), seedNumber(entry, "point_count")});
    }
  }
}

}  // namespace

std::vector<store::Migration> LevelTable::migrations() {
  return {{"levels", R"sql(
    CREATE TABLE levels (
      position INTEGER PRIMARY KEY,
      point_title TEXT NOT NULL,
      point_less INTEGER NOT NULL,
      point_count INTEGER NOT NULL);
  )sql", seedLevels}};
}

void LevelTable::add(const Level& level) {
  db_.run("INSERT INTO levels (point_title, point_less, point_count) VALUES (?, ?, ?)", level.point_title,
          level.point_less, level.point_count);
}

std::vector<Level> LevelTable::all() { return db_.all(std::string(kSelectLevel) + "ORDER BY point_less, position", readLevel); }

// Takes the largest point_less not above the total: with levels starting at 0, 100 and 300, 150
// earned gives the one at 100. Among equal starts the last added wins, matching the end of all's
// order. point_count plays no part in the choice.
std::optional<Level> LevelTable::reachedWith(int64_t earned) {
  return db_.one(std::string(kSelectLevel) + "WHERE point_less <= ? ORDER BY point_less DESC, position DESC LIMIT 1",
                 readLevel, earned);
}

}  // namespace zv::sim
