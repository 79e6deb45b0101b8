#include "sim/server/store/Transaction.h"

#include "sim/server/store/Database.h"

namespace zv::sim::store {

Transaction::Transaction(Database& db) : db_(db) { db_.executeScript("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.executeScript("ROLLBACK");
  } catch (...) {
    // SQLite already rolled back on the failure that got us here.
  }
}

void Transaction::commit() {
  db_.executeScript("COMMIT");
  open_ = false;
}

}  // namespace zv::sim::store
