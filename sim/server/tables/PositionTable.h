/*
 * Declares the table of members' last reported positions and the report it stores, which does not
 * carry the uid itself.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

struct PositionReport {
  std::string nationality;
  std::string city;
  // Coordinates stay text from report to answer, so no digits are lost to rounding.
  std::string longitude;
  std::string latitude;
  std::string wnumber;
  NSTimeInterval time = 0;
};

// The last position each member reported for the friends map.
class PositionTable {
 public:
  explicit PositionTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  void set(const std::string& uid, const PositionReport& report);
  // Empty when no position is stored for the member.
  std::optional<PositionReport> of(const std::string& uid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
