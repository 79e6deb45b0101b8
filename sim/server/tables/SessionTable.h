#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The logged-in sessions. A session's token travels in the cookie; the table
// keeps only its digest. Opening one for a user ends every other session of
// that user: those then read as "logged in elsewhere".
class SessionTable {
 public:
  // How long a session (and its cookie) lasts from the login.
  static constexpr NSTimeInterval kLifetime = 30 * 86400;

  struct Opened {
    std::string token;
    NSTimeInterval expires = 0;  // on the clock
  };
  enum class State { none, valid, superseded };

  explicit SessionTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  Opened open(const std::string& uid);
  // none: unknown, closed or expired.
  State state(const std::string& token, std::string* uid);
  void close(const std::string& token);
  void supersede(const std::string& uid, const std::string& keepToken = "");

 private:
  store::Database& db_;
};

}  // namespace zv::sim
