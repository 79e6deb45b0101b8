/*
 * Keeps a two-level tree in one table: a province has a NULL parent_id, a city the row position of
 * its province. Seeding writes each province just before its cities, and the reads follow
 * position, so seed order is the order shown.
 */
#include "sim/server/tables/AreaTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

Area readArea(Statement& s) { return {s.text(0), s.text(1)}; }

// "areas" of the seed: provinces, each with its "cities".
void seedAreas(Database& db, const nlohmann::json& seed) {
  for (const auto& province : seed.value("areas", nlohmann::json::array())) {
    if (!province.is_object()) continue;
    db.run("INSERT INTO areas (parent_id, area_id, name) VALUES (NULL, ?, ?)", seedText(province, "province_id"),
           seedText(province, "name"));
    // Taken before the cities go in, since each city insert would change the last row id.
    const int64_t parent = db.lastInsertId();
    for (const auto& city : province.value("cities", nlohmann::json::array())) {
      if (!city.is_object()) continue;
      db.run("INSERT INTO areas (parent_id, area_id, name) VALUES (?, ?, ?)", parent, seedText(city, "province_id"),
             seedText(city, "name"));
    }
  }
}

}  // namespace

std::vector<store::Migration> AreaTable::migrations() {
  return {{"areas", R"sql(
    CREATE TABLE areas (
      position INTEGER PRIMARY KEY,
      parent_id INTEGER,
      area_id TEXT NOT NULL,
      name TEXT NOT NULL);
  )sql", seedAreas}};
}

std::vector<Area> AreaTable::provinces() {
  return db_.all("SELECT name, area_id FROM areas WHERE parent_id IS NULL ORDER BY position", readArea);
}

// Finds the province's row first, so an unknown id (nullopt) differs from a province without
// cities (an empty list). A city's id finds nothing here, because the first query wants a NULL
// parent.
std::optional<std::vector<Area>> AreaTable::citiesOf(const std::string& province_id) {
  const auto parent = db_.one("SELECT position FROM areas WHERE parent_id IS NULL AND area_id = ? ORDER BY position",
                              [](Statement& s) { return s.integer(0); }, province_id);
  if (!parent) return std::nullopt;
  return db_.all("SELECT name, area_id FROM areas WHERE parent_id = ? ORDER BY position", readArea, *parent);
}

}  // namespace zv::sim
