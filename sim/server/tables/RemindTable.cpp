/*
 * Keeps the messages members get about their posts, each addressed by to_uid and sorted into kinds
 * by data type. Callers add one, list a member's live ones of one kind, and use the id from either
 * answer to mark it read or deleted. Both marks are flags on the row, so nothing is removed.
 */
#include "sim/server/tables/RemindTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> RemindTable::migrations() {
  return {{"reminds", R"sql(
    CREATE TABLE reminds (
      id INTEGER PRIMARY KEY,
      data_type INTEGER NOT NULL,
      to_uid TEXT NOT NULL,
      from_uid TEXT NOT NULL,
      p_id TEXT NOT NULL,
      content TEXT NOT NULL DEFAULT '',
      time REAL NOT NULL DEFAULT 0,
      read INTEGER NOT NULL DEFAULT 0,
      deleted INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX reminds_to_uid ON reminds (to_uid, data_type);
  )sql"}};
}

Remind RemindTable::add(Remind remind) {
  db_.run("INSERT INTO reminds (data_type, to_uid, from_uid, p_id, content, time, read, deleted)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          remind.dataType, remind.toUid, remind.fromUid, remind.p_id, remind.content, remind.time, remind.read,
          remind.deleted);
  // The id passed in is not used; the row's new key replaces it.
  remind.id = std::to_string(db_.lastInsertId());
  return remind;
}

std::vector<Remind> RemindTable::liveOf(const std::string& toUid, int dataType) {
  return db_.all(
      "SELECT id, data_type, to_uid, from_uid, p_id, content, time, read, deleted FROM reminds"
      " WHERE to_uid = ? AND data_type = ? AND deleted = 0 ORDER BY id DESC",
      [](Statement& s) {
        // The numeric key becomes text here, and SQLite turns it back into a number when the mark
        // methods compare it with the id column.
        return Remind{std::to_string(s.integer(0)), static_cast<int>(s.integer(1)), s.text(2), s.text(3), s.text(4),
                      s.text(5), s.real(6), s.boolean(7), s.boolean(8)};
      },
      toUid, dataType);
}

void RemindTable::markRead(const std::string& id) { db_.run("UPDATE reminds SET read = 1 WHERE id = ?", id); }

void RemindTable::markDeleted(const std::string& id) { db_.run("UPDATE reminds SET deleted = 1 WHERE id = ?", id); }

}  // namespace zv::sim
