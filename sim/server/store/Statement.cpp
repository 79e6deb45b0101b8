/*
 * Wraps one SQLite prepared statement from compiling to finalizing. Values are bound first, step()
 * or run() then executes, and the column readers copy values out of the current row, so the
 * results outlive the next step. Failures in preparing, binding and stepping become StoreError
 * with the connection's message, so the connection must outlive the statement.
 */
#include "sim/server/store/Statement.h"

#include <sqlite3.h>

#include "sim/server/store/StoreError.h"

namespace zv::sim::store {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // The tail pointer is null, so only the first statement in the text is compiled; several at once
  // belong in Database::executeScript.
  const int result = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw StoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// The source is left with null, which sqlite3_finalize ignores, so the statement is finalized
// once.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
  other.statement_ = nullptr;
}

void Statement::check(int result, const char* what) const {
  if (result != SQLITE_OK) throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Statement::bindAt(int index, const std::string& value) { bindAt(index, std::string_view(value)); }

void Statement::bindAt(int index, std::string_view value) {
  // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the caller's string may be gone
  // before step().
  check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
}

void Statement::bindAt(int index, int64_t value) { check(sqlite3_bind_int64(statement_, index, value), "bind"); }

void Statement::bindAt(int index, double value) { check(sqlite3_bind_double(statement_, index, value), "bind"); }

void Statement::bindAt(int index, std::nullopt_t) { check(sqlite3_bind_null(statement_, index), "bind"); }

void Statement::bindAt(int index, const std::optional<int64_t>& value) {
  if (value) bindAt(index, *value);
  else bindAt(index, std::nullopt);
}

void Statement::bindAt(int index, const std::vector<uint8_t>& value) {
  // A zero-length blob still binds as a blob, not as NULL.
  static const uint8_t kNothing = 0;
  check(sqlite3_bind_blob64(statement_, index, value.empty() ? &kNothing : value.data(), value.size(), SQLITE_TRANSIENT),
        "bind");
}

bool Statement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw StoreError(std::string("statement failed: ") + sqlite3_errmsg(db_));
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // The text is fetched before its size because the fetch may convert the value, and the size must
  // be that of the converted text. NULL reads as an empty string.
  const auto* bytes = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::optional<int64_t> Statement::optionalInteger(int column) const {
  // integer() alone would read NULL as 0, hiding the difference.
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

std::vector<uint8_t> Statement::blob(int column) const {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both read as an
  // empty vector.
  return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

}  // namespace zv::sim::store
