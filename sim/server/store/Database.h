#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/server/store/Statement.h"

struct sqlite3;

namespace zv::sim::store {

// One connection to the server's SQLite database: a file (created 0600) or a
// fresh database in memory. Every commit reaches the file before it returns
// (write-ahead log, full synchronisation), so a killed process loses nothing
// it committed. Not locked itself: ServerState's owner serialises its use.
class Database {
 public:
  static constexpr const char* kInMemory = ":memory:";

  explicit Database(const std::string& path);  // throws StoreError
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Statement prepare(std::string_view sql);
  // Runs a statement with the values bound in order.
  template <class... Values>
  void run(std::string_view sql, const Values&... values) {
    prepare(sql).bind(values...).run();
  }
  // Every row, each made by read(statement).
  template <class Read, class... Values>
  auto all(std::string_view sql, Read read, const Values&... values) {
    Statement statement = prepare(sql);
    statement.bind(values...);
    std::vector<decltype(read(statement))> rows;
    while (statement.step()) rows.push_back(read(statement));
    return rows;
  }
  // The first row, if any.
  template <class Read, class... Values>
  auto one(std::string_view sql, Read read, const Values&... values) {
    Statement statement = prepare(sql);
    statement.bind(values...);
    std::optional<decltype(read(statement))> row;
    if (statement.step()) row = read(statement);
    return row;
  }
  // Whether the query answers a row.
  template <class... Values>
  bool exists(std::string_view sql, const Values&... values) {
    return prepare(sql).bind(values...).step();
  }
  // Runs SQL text of the program's own (the schema), never outside input.
  void executeScript(const char* sql);

  int64_t lastInsertId() const;
  // Rows the last statement changed.
  int64_t changes() const;
  bool inTransaction() const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace zv::sim::store
