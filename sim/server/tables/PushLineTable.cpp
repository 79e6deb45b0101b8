/*
 * Remembers which lines each member registered, with the pair as primary key so that a line is
 * held once per member.
 */
#include "sim/server/tables/PushLineTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

std::vector<store::Migration> PushLineTable::migrations() {
  return {{"push lines", R"sql(
    CREATE TABLE push_lines (
      uid TEXT NOT NULL,
      line TEXT NOT NULL,
      PRIMARY KEY (uid, line));
  )sql"}};
}

bool PushLineTable::add(const std::string& uid, const std::string& line) {
  db_.run("INSERT OR IGNORE INTO push_lines (uid, line) VALUES (?, ?)", uid, line);
  // No row changes when the pair was there already.
  return db_.changes() > 0;
}

}  // namespace zv::sim
