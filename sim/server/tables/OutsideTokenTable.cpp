/*
 * Issues tokens and later turns them back into open ids, storing only a SHA-256 digest of each.
 * Both methods must digest the token the same way, or no lookup would match.
 */
#include "sim/server/tables/OutsideTokenTable.h"

#include "platform/foundation/Clock.h"
#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

std::vector<store::Migration> OutsideTokenTable::migrations() {
  return {{"outside_tokens", R"sql(
    CREATE TABLE outside_tokens (
      token_digest TEXT PRIMARY KEY,
      service TEXT NOT NULL,
      openid TEXT NOT NULL,
      client_id TEXT NOT NULL,
      issued REAL NOT NULL);
  )sql"}};
}

// The returned string is the only plain copy, as the table cannot give it back. Each call adds a
// row, so earlier tokens of the account keep working.
std::string OutsideTokenTable::issue(const std::string& service, const std::string& openid,
                                     const std::string& clientId) {
  const std::string token = store::randomHex(16);
  db_.run("INSERT INTO outside_tokens (token_digest, service, openid, client_id, issued) VALUES (?, ?, ?, ?, ?)",
          store::sha256Hex(token), service, openid, clientId, Clock::now());
  return token;
}

std::optional<std::string> OutsideTokenTable::openidOf(const std::string& service, const std::string& token) {
  if (token.empty()) return std::nullopt;
  // The service must match too: a token issued for one service finds nothing under another.
  return db_.one("SELECT openid FROM outside_tokens WHERE token_digest = ? AND service = ?",
                 [](store::Statement& s) { return s.text(0); }, store::sha256Hex(token), service);
}

}  // namespace zv::sim
