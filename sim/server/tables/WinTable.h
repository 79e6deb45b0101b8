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

// A prize won in the lottery; taken once, with an order.
struct Win {
  std::string record_id;
  std::string uid;
  std::string product_id;
  std::string title;
  std::string pointer_id;
  std::string pointerimg;
  NSTimeInterval time = 0;
  bool taken = false;
};

class WinTable {
 public:
  explicit WinTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  Win add(Win win);
  // The member's own win of the id.
  std::optional<Win> find(const std::string& record_id, const std::string& uid);
  // Newest first.
  std::vector<Win> of(const std::string& uid);
  void markTaken(const std::string& record_id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
