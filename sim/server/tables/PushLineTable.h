#pragma once

#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The vehicle lines each member registered for pushes.
class PushLineTable {
 public:
  explicit PushLineTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // False when the member had the line already.
  bool add(const std::string& uid, const std::string& line);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
