#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

struct Praise {
  std::string p_id;
  std::string uid;
  NSTimeInterval time = 0;
};

// One praise per member and post.
class PraiseTable {
 public:
  explicit PraiseTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // False when the member praised the post before.
  bool add(const Praise& praise);
  bool exists(const std::string& p_id, const std::string& uid);
  // Newest first.
  std::vector<Praise> of(const std::string& p_id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
