/*
 * Keeps the lottery's settings, the wheel and the draw counts in three tables. The outcome of a
 * draw is not random: a stored counter walks the wheel's places in position order, shared by all
 * members. drawsOn and countDraw keep a per-member tally for the day; this code applies neither
 * the daily limit nor the price, so the caller has to compare them with settings.
 */
#include "sim/server/tables/LotteryTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

void seedLottery(Database& db, const nlohmann::json& seed) {
  const nlohmann::json settings = seed.value("lottery", nlohmann::json::object());
  // Leaving here keeps the column defaults of the row the migration inserted, and an empty wheel.
  if (!settings.is_object()) return;
  const LotterySettings defaults;
  // Needs no WHERE, since the CHECK on id allows a single row. That row must already exist, or the
  // update changes nothing.
  db.run("UPDATE lottery SET need_point = ?, daily_draws = ?, rules = ?, pointerimg = ?",
         seedNumber(settings, "need_point", defaults.needPoint), seedNumber(settings, "daily_draws", defaults.dailyDraws),
         seedText(settings, "rules"), seedText(settings, "pointerimg"));
  for (const auto& place : settings.value("sequence", nlohmann::json::array())) {
    if (!place.is_object()) continue;
    db.run("INSERT INTO wheel_places (pointer_id, product_id, description, pointerimg) VALUES (?, ?, ?, ?)",
           seedText(place, "pointer_id"), seedText(place, "product_id"), seedText(place, "desc"),
           seedText(place, "pointerimg"));
  }
}

}  // namespace

// The defaults 50 and 3 also stand in LotterySettings, so a change to one needs the same change in
// the other.
std::vector<store::Migration> LotteryTable::migrations() {
  return {{"lottery", R"sql(
    CREATE TABLE lottery (
      id INTEGER PRIMARY KEY CHECK (id = 1),
      need_point INTEGER NOT NULL DEFAULT 50,
      daily_draws INTEGER NOT NULL DEFAULT 3,
      rules TEXT NOT NULL DEFAULT '',
      pointerimg TEXT NOT NULL DEFAULT '',
      next_draw INTEGER NOT NULL DEFAULT 0);
    INSERT INTO lottery (id) VALUES (1);
    CREATE TABLE wheel_places (
      position INTEGER PRIMARY KEY,
      pointer_id TEXT NOT NULL,
      product_id TEXT NOT NULL,
      description TEXT NOT NULL,
      pointerimg TEXT NOT NULL);
    CREATE TABLE lottery_draws (
      uid TEXT PRIMARY KEY,
      day INTEGER NOT NULL,
      draws INTEGER NOT NULL);
  )sql", seedLottery}};
}

LotterySettings LotteryTable::settings() {
  return db_.one("SELECT need_point, daily_draws, rules, pointerimg FROM lottery WHERE id = 1",
                 [](Statement& s) { return LotterySettings{s.integer(0), s.integer(1), s.text(2), s.text(3)}; })
      .value_or(LotterySettings{});
}

// The counter only grows and is reduced when used: with 3 places and a counter of 4, it stores 5
// and returns index 1, the second place. An empty wheel returns early, which avoids a modulo by
// zero and leaves the counter alone.
WheelPlace LotteryTable::nextPlace() {
  const auto places = db_.all("SELECT pointer_id, product_id, description, pointerimg FROM wheel_places ORDER BY position",
                              [](Statement& s) { return WheelPlace{s.text(0), s.text(1), s.text(2), s.text(3)}; });
  if (places.empty()) return {};
  const int64_t next = db_.one("SELECT next_draw FROM lottery WHERE id = 1", [](Statement& s) { return s.integer(0); })
                           .value_or(0);
  db_.run("UPDATE lottery SET next_draw = ? WHERE id = 1", next + 1);
  return places[static_cast<size_t>(next) % places.size()];
}

int64_t LotteryTable::drawsOn(const std::string& uid, int64_t day) {
  return db_.one("SELECT draws FROM lottery_draws WHERE uid = ? AND day = ?", [](Statement& s) { return s.integer(0); },
                 uid, day)
      .value_or(0);
}

// Each member has one row, holding only the latest day counted. After 3 draws on day 10, a draw on
// day 11 finds none for that day and replaces the row with day 11 and 1.
void LotteryTable::countDraw(const std::string& uid, int64_t day) {
  db_.run("INSERT OR REPLACE INTO lottery_draws (uid, day, draws) VALUES (?, ?, ?)", uid, day, drawsOn(uid, day) + 1);
}

}  // namespace zv::sim
