/*
 * Stores one position per member and gives it back by uid. There is no history: each new report
 * takes the place of the one before it.
 */
#include "sim/server/tables/PositionTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> PositionTable::migrations() {
  return {{"positions", R"sql(
    CREATE TABLE positions (
      uid TEXT PRIMARY KEY,
      nationality TEXT NOT NULL,
      city TEXT NOT NULL,
      longitude TEXT NOT NULL,
      latitude TEXT NOT NULL,
      wnumber TEXT NOT NULL,
      time REAL NOT NULL);
  )sql"}};
}

void PositionTable::set(const std::string& uid, const PositionReport& r) {
  // The uid is the primary key, so REPLACE drops the member's older row; a plain INSERT would fail
  // on the second report.
  db_.run("INSERT OR REPLACE INTO positions (uid, nationality, city, longitude, latitude, wnumber, time)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)",
          uid, r.nationality, r.city, r.longitude, r.latitude, r.wnumber, r.time);
}

std::optional<PositionReport> PositionTable::of(const std::string& uid) {
  return db_.one("SELECT nationality, city, longitude, latitude, wnumber, time FROM positions WHERE uid = ?",
                 [](Statement& s) {
                   // Columns are read by number, so the SELECT list and the struct's field order
                   // must change together.
                   return PositionReport{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.real(5)};
                 },
                 uid);
}

}  // namespace zv::sim
