/*
 * Opens, checks and ends login sessions. The random token is given out once by open; the table
 * holds its SHA-256 digest, so every later lookup hashes the token it is given first. A replaced
 * session is flagged rather than deleted, which lets state tell it apart from one that never
 * existed.
 */
#include "sim/server/tables/SessionTable.h"

#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> SessionTable::migrations() {
  return {{"sessions", R"sql(
    CREATE TABLE sessions (
      token_digest TEXT PRIMARY KEY,
      uid TEXT NOT NULL,
      superseded INTEGER NOT NULL DEFAULT 0,
      expires REAL NOT NULL);
    CREATE INDEX sessions_uid ON sessions (uid);
  )sql"}};
}

SessionTable::Opened SessionTable::open(const std::string& uid) {
  const NSTimeInterval now = Clock::now();
  db_.run("DELETE FROM sessions WHERE expires <= ?", now);
  // Must come before the insert below, or the new session would be marked superseded with the
  // others.
  supersede(uid);
  Opened opened{store::randomHex(16), now + kLifetime};
  db_.run("INSERT INTO sessions (token_digest, uid, superseded, expires) VALUES (?, ?, 0, ?)",
          store::sha256Hex(opened.token), uid, opened.expires);
  return opened;
}

SessionTable::State SessionTable::state(const std::string& token, std::string* uid) {
  if (token.empty()) return State::none;
  struct Row {
    std::string uid;
    bool superseded;
    NSTimeInterval expires;
  };
  const auto row = db_.one("SELECT uid, superseded, expires FROM sessions WHERE token_digest = ?",
                           [](Statement& s) { return Row{s.text(0), s.boolean(1), s.real(2)}; },
                           store::sha256Hex(token));
  // A session ends at the very second of expires, the same limit open uses when it deletes old
  // rows.
  if (!row || row->expires <= Clock::now()) return State::none;
  // Filled in for a superseded session too, so a uid alone does not mean the login is valid; on
  // none it is left untouched.
  if (uid) *uid = row->uid;
  return row->superseded ? State::superseded : State::valid;
}

void SessionTable::close(const std::string& token) {
  if (!token.empty()) db_.run("DELETE FROM sessions WHERE token_digest = ?", store::sha256Hex(token));
}

// With a keepToken, that one session keeps its state while the user's others are superseded.
void SessionTable::supersede(const std::string& uid, const std::string& keepToken) {
  db_.run("UPDATE sessions SET superseded = 1 WHERE uid = ? AND token_digest != ?", uid,
          keepToken.empty() ? std::string() : store::sha256Hex(keepToken));
}

}  // namespace zv::sim
