#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// One change of a member's points: earned (type 1) or spent (type 2).
struct PointsRecord {
  std::string uid;
  std::string miaoshu;  // what it was for
  int type = 1;
  int64_t point = 0;  // the amount, never negative
  NSTimeInterval time = 0;
};

// Every member's points history ("points_records" of the seed opens it).
class PointsRecordTable {
 public:
  explicit PointsRecordTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  void add(const PointsRecord& record);
  // Newest first.
  std::vector<PointsRecord> of(const std::string& uid);
  // The points the member has earned in all.
  int64_t earnedBy(const std::string& uid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
