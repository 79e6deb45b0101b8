#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace zv::sim::store {

class Database;

// One step of the schema. Its name is recorded once applied and must never
// change; its SQL is the program's own text (tables, columns, indexes). The
// seed step, when given, fills what the step made from the fixtures' seed
// (sim/server/fixtures/_seed.json) in the same transaction, so a table added
// later is seeded in an older database too.
struct Migration {
  const char* name;
  const char* sql;
  void (*seed)(Database& db, const nlohmann::json& seed) = nullptr;
};

}  // namespace zv::sim::store
