/*
 * Keeps lottery wins in a table and turns its rows back into Win values. The database numbers each
 * win on insert, and that number travels as text in record_id. Both reads share one column list
 * and one row reader.
 */
#include "sim/server/tables/WinTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

namespace {

// The column order is what readWin counts on by position, so change the two together.
constexpr const char* kSelectWin =
    "SELECT record_id, uid, product_id, title, pointer_id, pointerimg, time, taken FROM wins ";

Win readWin(Statement& s) {
  return {std::to_string(s.integer(0)), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.real(6), s.boolean(7)};
}

}  // namespace

std::vector<store::Migration> WinTable::migrations() {
  return {{"wins", R"sql(
    CREATE TABLE wins (
      record_id INTEGER PRIMARY KEY,
      uid TEXT NOT NULL,
      product_id TEXT NOT NULL,
      title TEXT NOT NULL,
      pointer_id TEXT NOT NULL,
      pointerimg TEXT NOT NULL,
      time REAL NOT NULL,
      taken INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX wins_uid ON wins (uid);
  )sql"}};
}

Win WinTable::add(Win w) {
  db_.run("INSERT INTO wins (uid, product_id, title, pointer_id, pointerimg, time, taken) VALUES (?, ?, ?, ?, ?, ?, ?)",
          w.uid, w.product_id, w.title, w.pointer_id, w.pointerimg, w.time, w.taken);
  // The id exists only after the insert; whatever record_id the caller passed in is replaced.
  w.record_id = std::to_string(db_.lastInsertId());
  return w;
}

std::optional<Win> WinTable::find(const std::string& record_id, const std::string& uid) {
  if (record_id.empty()) return std::nullopt;
  return db_.one(std::string(kSelectWin) + "WHERE record_id = ? AND uid = ?", readWin, record_id, uid);
}

std::vector<Win> WinTable::of(const std::string& uid) {
  return db_.all(std::string(kSelectWin) + "WHERE uid = ? ORDER BY record_id DESC", readWin, uid);
}

// Matches on the id alone, unlike find, so ownership has to be settled before this call.
void WinTable::markTaken(const std::string& record_id) {
  db_.run("UPDATE wins SET taken = 1 WHERE record_id = ?", record_id);
}

}  // namespace zv::sim
