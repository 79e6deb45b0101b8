#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The codes the server sent by text message, one live code per number and
// purpose, kept as salted digests: the server only compares them.
class TextCodeTable {
 public:
  // How long a code stays good, how often one number may ask for one, and
  // how many wrong tries end it.
  static constexpr NSTimeInterval kLifetime = 600;
  static constexpr NSTimeInterval kInterval = 60;
  static constexpr int kTries = 5;

  enum class Check { ok, wrong, none };  // none: never sent, expired or used up

  explicit TextCodeTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // A new six-digit code for the number and purpose, or nothing when the last
  // one went less than kInterval ago.
  std::string make(const std::string& tel, const std::string& purpose);
  Check check(const std::string& tel, const std::string& purpose, const std::string& code, bool consume);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
