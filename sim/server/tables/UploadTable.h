#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// Files the riders uploaded, served back under "uploads/<name>".
class UploadTable {
 public:
  explicit UploadTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // Keeps the bytes under a new random name with the extension; answers the name.
  std::string keep(const std::vector<uint8_t>& bytes, const std::string& extension, const std::string& uid);
  std::optional<std::vector<uint8_t>> find(const std::string& name);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
