#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// One place on the lottery's wheel: a prize (product_id set) or nothing.
struct WheelPlace {
  std::string pointer_id;
  std::string product_id;
  std::string desc;
  std::string pointerimg;
};

// The lottery's settings ("lottery" of the seed file).
struct LotterySettings {
  int64_t needPoint = 50;  // what one draw costs
  int64_t dailyDraws = 3;  // draws per member and day
  std::string rules;
  std::string pointerimg;  // the wheel's picture
};

// The lottery: its settings, the wheel's outcomes in turn (round and round)
// and each member's draws of the day.
class LotteryTable {
 public:
  explicit LotteryTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  LotterySettings settings();
  // The next outcome of the wheel (an empty place when it has none).
  WheelPlace nextPlace();
  int64_t drawsOn(const std::string& uid, int64_t day);
  void countDraw(const std::string& uid, int64_t day);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
