/*
 * Remembers one row per member who has read the banner; a row's presence is the whole answer.
 */
#include "sim/server/tables/BannerReadTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

std::vector<store::Migration> BannerReadTable::migrations() {
  return {{"banner reads", "CREATE TABLE banner_reads (uid TEXT PRIMARY KEY);"}};
}

void BannerReadTable::markRead(const std::string& uid) {
  // The uid is the primary key, so marking a second time changes nothing.
  db_.run("INSERT OR IGNORE INTO banner_reads (uid) VALUES (?)", uid);
}

bool BannerReadTable::hasRead(const std::string& uid) {
  return db_.exists("SELECT 1 FROM banner_reads WHERE uid = ?", uid);
}

}  // namespace zv::sim
