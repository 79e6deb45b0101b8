#include "sim/server/store/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/server/store/StoreError.h"

namespace zv::sim::store {

namespace {

// Makes the file before SQLite does, so it is the owner's alone from the
// start; SQLite gives its log files the same mode.
void makePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw StoreError("cannot open the database file");
  struct stat info {};
  // The mode given to open counts only for a new file, so fchmod covers one already there. Working
  // on the descriptor keeps the checked file and the changed file the same.
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!ok) throw StoreError("the database is not a private regular file");
}

}  // namespace

Database::Database(const std::string& path) {
  const bool inMemory = path == kInMemory;
  if (!inMemory) makePrivateFile(path);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails: it holds the message and still has to
    // be closed.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open the database: " + why);
  }
  sqlite3_extended_result_codes(db_, 1);
  try {
    executeScript(
        "PRAGMA journal_mode = WAL;"
        "PRAGMA synchronous = FULL;"
        "PRAGMA foreign_keys = ON;"
        "PRAGMA secure_delete = ON;"
        "PRAGMA busy_timeout = 5000;");  // a second server on the folder waits its turn
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the connection is closed here.
    sqlite3_close(db_);
    throw;
  }
}

Database::~Database() { sqlite3_close(db_); }

Statement Database::prepare(std::string_view sql) { return Statement(db_, sql); }

void Database::executeScript(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreError("database script failed: " + why);
  }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int64_t Database::changes() const { return sqlite3_changes64(db_); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace zv::sim::store
