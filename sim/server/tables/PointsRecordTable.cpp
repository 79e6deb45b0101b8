/*
 * Keeps the points history in one SQL table, one row per change. The seed fills it through the
 * same add that later callers use, and of and earnedBy read it back by uid. The sign of a change
 * lives in the type column alone, so a reader of these rows must look at type before adding
 * amounts up.
 */
#include "sim/server/tables/PointsRecordTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

void seedRecords(Database& db, const nlohmann::json& seed) {
  PointsRecordTable records(db);
  for (const auto& entry : seed.value("points_records", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    // Only the text "2" makes an entry spending; anything else is filed as earning.
    records.add({seedText(entry, "uid"), seedText(entry, "miaoshu"), seedText(entry, "type") == "2" ? 2 : 1,
                 seedNumber(entry, "point"), static_cast<NSTimeInterval>(seedNumber(entry, "time"))});
  }
}

}  // namespace

std::vector<store::Migration> PointsRecordTable::migrations() {
  return {{"points_records", R"sql(
    CREATE TABLE points_records (
      id INTEGER PRIMARY KEY,
      uid TEXT NOT NULL,
      miaoshu TEXT NOT NULL,
      type INTEGER NOT NULL,
      point INTEGER NOT NULL,
      time REAL NOT NULL);
    CREATE INDEX points_records_uid ON points_records (uid);
  )sql", seedRecords}};
}

void PointsRecordTable::add(const PointsRecord& r) {
  db_.run("INSERT INTO points_records (uid, miaoshu, type, point, time) VALUES (?, ?, ?, ?, ?)", r.uid, r.miaoshu,
          static_cast<int64_t>(r.type), r.point, r.time);
}

std::vector<PointsRecord> PointsRecordTable::of(const std::string& uid) {
  // The id settles ties: of two records with the same time, the one added later comes first.
  return db_.all("SELECT uid, miaoshu, type, point, time FROM points_records WHERE uid = ? ORDER BY time DESC, id DESC",
                 [](Statement& s) {
                   return PointsRecord{s.text(0), s.text(1), static_cast<int>(s.integer(2)), s.integer(3), s.real(4)};
                 },
                 uid);
}

int64_t PointsRecordTable::earnedBy(const std::string& uid) {
  // Spending is left out, not subtracted: 50 earned and 20 spent gives 50. SUM over no rows is
  // NULL, which COALESCE turns into 0.
  return db_.one("SELECT COALESCE(SUM(point), 0) FROM points_records WHERE uid = ? AND type = 1",
                 [](Statement& s) { return s.integer(0); }, uid)
      .value_or(0);
}

}  // namespace zv::sim
