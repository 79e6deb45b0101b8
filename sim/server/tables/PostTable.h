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

struct Post {
  std::string p_id;
  std::string uid;
  std::string content;
  std::string img;       // the image list text
  std::string language;  // the partition it was posted in
  NSTimeInterval time = 0;
  bool jinghua = false;
  bool zhiding = false;
  bool deleted = false;
};

// The community's posts; a deleted post stays, marked.
class PostTable {
 public:
  explicit PostTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // Deleted ones too.
  std::optional<Post> find(const std::string& p_id);
  // Not deleted.
  std::optional<Post> live(const std::string& p_id);
  // Every post not deleted, newest first.
  std::vector<Post> liveNewestFirst();
  // The user's posts not deleted, oldest first.
  std::vector<Post> liveOf(const std::string& uid);
  // Adds the post (the next id when it has none) and answers it as stored.
  Post add(Post post);
  void setEssence(const std::string& p_id, bool jinghua);
  void setStuck(const std::string& p_id, bool zhiding);
  void markDeleted(const std::string& p_id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
