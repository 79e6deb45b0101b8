#pragma once

#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The members who read the public account's banner.
class BannerReadTable {
 public:
  explicit BannerReadTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  void markRead(const std::string& uid);
  bool hasRead(const std::string& uid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
