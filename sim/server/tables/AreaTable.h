#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

struct Area {
  std::string name;
  std::string province_id;  // the area's own id
};

// The provinces and their cities a delivery address picks from.
class AreaTable {
 public:
  explicit AreaTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  std::vector<Area> provinces();
  // Nothing when no province has the id.
  std::optional<std::vector<Area>> citiesOf(const std::string& province_id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
