/*
 * Makes six-digit codes for a phone number and purpose, and checks what the user types against
 * them. One row per pair holds a salted digest, the sending time, the wrong tries and a used flag;
 * the code itself is only returned by make.
 */
#include "sim/server/tables/TextCodeTable.h"

#include <cstdio>

#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> TextCodeTable::migrations() {
  return {{"text codes", R"sql(
    CREATE TABLE text_codes (
      purpose TEXT NOT NULL,
      tel TEXT NOT NULL,
      salt TEXT NOT NULL,
      digest TEXT NOT NULL,
      sent_at REAL NOT NULL,
      wrong_tries INTEGER NOT NULL DEFAULT 0,
      used INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (purpose, tel));
  )sql"}};
}

std::string TextCodeTable::make(const std::string& tel, const std::string& purpose) {
  const NSTimeInterval now = Clock::now();
  const auto last = db_.one("SELECT sent_at FROM text_codes WHERE purpose = ? AND tel = ?",
                            [](Statement& s) { return s.real(0); }, purpose, tel);
  // An empty answer means the last code is too recent; that code stays in force.
  if (last && now - *last < kInterval) return {};
  const uint32_t value = static_cast<uint32_t>(std::stoul(store::randomHex(4), nullptr, 16)) % 1000000;
  char code[7];
  // Padded with zeros, so 42 becomes "000042"; the buffer holds six digits and the closing zero.
  std::snprintf(code, sizeof code, "%06u", value);
  const std::string salt = store::randomHex(16);
  // Replacing the row ends the earlier code and starts the tries and the used flag afresh.
  db_.run("INSERT OR REPLACE INTO text_codes (purpose, tel, salt, digest, sent_at, wrong_tries, used)"
          " VALUES (?, ?, ?, ?, ?, 0, 0)",
          purpose, tel, salt, store::sha256Hex(salt + code), now);
  return code;
}

TextCodeTable::Check TextCodeTable::check(const std::string& tel, const std::string& purpose, const std::string& code,
                                          bool consume) {
  struct Row {
    std::string salt;
    std::string digest;
    NSTimeInterval sentAt;
    int64_t wrongTries;
    bool used;
  };
  const auto row = db_.one("SELECT salt, digest, sent_at, wrong_tries, used FROM text_codes WHERE purpose = ? AND tel = ?",
                           [](Statement& s) { return Row{s.text(0), s.text(1), s.real(2), s.integer(3), s.boolean(4)}; },
                           purpose, tel);
  // Tested before the code is compared, so once kTries wrong ones are counted even the right code
  // gets none. The try that reaches the limit still answers wrong.
  if (!row || row->used || row->wrongTries >= kTries || Clock::now() - row->sentAt > kLifetime) return Check::none;
  if (!store::sameText(store::sha256Hex(row->salt + code), row->digest)) {
    db_.run("UPDATE text_codes SET wrong_tries = wrong_tries + 1 WHERE purpose = ? AND tel = ?", purpose, tel);
    return Check::wrong;
  }
  // Without consume, a right code stays good for a later check.
  if (consume) db_.run("UPDATE text_codes SET used = 1 WHERE purpose = ? AND tel = ?", purpose, tel);
  return Check::ok;
}

}  // namespace zv::sim
