/*
 * Hands out random keys to members and tracks which are spent. A caller issues a key, later looks
 * among the member's unused ones for a match, and marks that one used so it is not offered again.
 */
#include "sim/server/tables/ServerKeyTable.h"

#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> ServerKeyTable::migrations() {
  return {{"server_keys", R"sql(
    CREATE TABLE server_keys (
      key TEXT PRIMARY KEY,
      uid TEXT NOT NULL,
      issued REAL NOT NULL,
      used INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX server_keys_uid ON server_keys (uid);
  )sql"}};
}

std::string ServerKeyTable::issue(const std::string& uid) {
  // Old keys can no longer be used: let them go with each new one.
  db_.run("DELETE FROM server_keys WHERE issued < ?", Clock::now() - kLifetime);
  const std::string key = store::randomHex(16);
  db_.run("INSERT INTO server_keys (key, uid, issued) VALUES (?, ?, ?)", key, uid, Clock::now());
  return key;
}

std::vector<std::string> ServerKeyTable::unusedOf(const std::string& uid, NSTimeInterval since) {
  // The caller's since is what keeps expired keys out, as they stay in the table until the next
  // issue by anyone clears them.
  return db_.all("SELECT key FROM server_keys WHERE uid = ? AND used = 0 AND issued >= ? ORDER BY issued DESC",
                 [](Statement& s) { return s.text(0); }, uid, since);
}

// The row stays, flagged, until it is old enough for issue to delete it.
void ServerKeyTable::markUsed(const std::string& key) { db_.run("UPDATE server_keys SET used = 1 WHERE key = ?", key); }

}  // namespace zv::sim
