#pragma once

namespace zv::sim::store {

class Database;

// BEGIN IMMEDIATE ... COMMIT around one change of state: commit() makes it
// lasting; leaving the scope without it (an error, an exception) rolls every
// change back.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace zv::sim::store
