#pragma once

#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// A language partition of the community: the posts written in a language.
struct Partition {
  std::string code;      // "en", "zh", ...: a post is in it when its language starts so
  std::string language;  // the name shown
};

class PartitionTable {
 public:
  explicit PartitionTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // In the order they are shown.
  std::vector<Partition> all();

  // Whether a post written in the language (the phone's, "zh-Hans", "en-GB")
  // belongs to the partition of the code: the language's first part, in any
  // case, is the code.
  static bool holds(const std::string& code, const std::string& language);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
