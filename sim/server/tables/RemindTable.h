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

// One line of a member's messages: a comment (data type 0) or a praise (1)
// someone else left on their post.
struct Remind {
  std::string id;
  int dataType = 0;
  std::string toUid;
  std::string fromUid;
  std::string p_id;
  std::string content;
  NSTimeInterval time = 0;
  bool read = false;
  bool deleted = false;
};

class RemindTable {
 public:
  explicit RemindTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  Remind add(Remind remind);
  // The member's messages of the type not deleted, newest first.
  std::vector<Remind> liveOf(const std::string& toUid, int dataType);
  void markRead(const std::string& id);
  void markDeleted(const std::string& id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
