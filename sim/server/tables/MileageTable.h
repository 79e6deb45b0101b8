#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The total mileage the server keeps per vehicle (km, as the server stores
// it: a number or a text).
class MileageTable {
 public:
  explicit MileageTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // Null when it keeps none.
  nlohmann::json of(const std::string& wnumber);
  void set(const std::string& wnumber, const nlohmann::json& km);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
