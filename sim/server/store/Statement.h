#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zv::sim::store {

// One prepared SQL statement. Values reach it only as bound parameters ("?"),
// never as text joined into the SQL: bind() takes them in order.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  // Binds the values to "?" 1, 2, ... in order.
  template <class... Values>
  Statement& bind(const Values&... values) {
    int index = 0;
    (bindAt(++index, values), ...);
    return *this;
  }

  // The next row: true while there is one.
  bool step();
  // Steps to the end (a statement that answers no rows).
  void run();

  // Columns of the current row, from 0.
  std::string text(int column) const;
  int64_t integer(int column) const;
  double real(int column) const;
  bool boolean(int column) const { return integer(column) != 0; }
  bool isNull(int column) const;
  std::optional<int64_t> optionalInteger(int column) const;
  std::vector<uint8_t> blob(int column) const;

 private:
  void bindAt(int index, const std::string& value);
  void bindAt(int index, std::string_view value);
  void bindAt(int index, const char* value) { bindAt(index, std::string_view(value)); }
  void bindAt(int index, int64_t value);
  void bindAt(int index, int value) { bindAt(index, static_cast<int64_t>(value)); }
  void bindAt(int index, size_t value) { bindAt(index, static_cast<int64_t>(value)); }
  void bindAt(int index, bool value) { bindAt(index, static_cast<int64_t>(value ? 1 : 0)); }
  void bindAt(int index, double value);
  void bindAt(int index, std::nullopt_t);
  void bindAt(int index, const std::optional<int64_t>& value);
  void bindAt(int index, const std::vector<uint8_t>& value);
  void check(int result, const char* what) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace zv::sim::store
