#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// An upload or report as the server filed it, always under the session's user.
struct FiledReport {
  std::string action;
  std::string uid;
  std::map<std::string, std::string> fields;
  std::vector<std::string> fileNames;
  std::vector<size_t> fileSizes;
  // The names the files were kept under (UploadTable), when kept; empty else.
  std::vector<std::string> storedNames;
};

// Reports, feedback and the records of uploaded photos.
class ReportTable {
 public:
  explicit ReportTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  void add(const FiledReport& report);
  // Oldest first.
  std::vector<FiledReport> all();

 private:
  store::Database& db_;
};

}  // namespace zv::sim
