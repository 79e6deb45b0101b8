#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The one-use keys "App/app" hands out for signing lottery draws. A key is
// the text the app signs, so the table keeps it as it is; it is good for
// one draw within kLifetime of being handed out.
class ServerKeyTable {
 public:
  explicit ServerKeyTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // A new key for the member.
  std::string issue(const std::string& uid);
  // The member's keys handed out since `since` and not used yet.
  std::vector<std::string> unusedOf(const std::string& uid, NSTimeInterval since);
  void markUsed(const std::string& key);

  static constexpr NSTimeInterval kLifetime = 600;

 private:
  store::Database& db_;
};

}  // namespace zv::sim
