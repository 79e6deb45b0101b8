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

// A comment on a post, or a reply to a member under it.
struct Comment {
  std::string cid;
  std::string p_id;
  std::string c_uid;  // who wrote it
  std::string r_uid;  // the member replied to; empty for a comment
  std::string type;   // as the client sends it ("1" comment)
  std::string content;
  NSTimeInterval time = 0;
  bool deleted = false;
};

class CommentTable {
 public:
  explicit CommentTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  Comment add(Comment comment);
  // Not deleted.
  std::optional<Comment> live(const std::string& cid);
  // The post's comments not deleted, oldest first.
  std::vector<Comment> liveOf(const std::string& p_id);
  void markDeleted(const std::string& cid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
