#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// One member level: reached at point_less points earned in all, spanning to
// point_count.
struct Level {
  std::string point_title;
  int64_t point_less = 0;
  int64_t point_count = 0;
};

// The member levels ("levels" of the seed), lowest first.
class LevelTable {
 public:
  explicit LevelTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  void add(const Level& level);
  std::vector<Level> all();
  // The highest level reached with the points earned; none below the first.
  std::optional<Level> reachedWith(int64_t earned);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
