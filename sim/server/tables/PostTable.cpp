/*
 * Stores the community's posts and answers them by id, by user or as a whole. Seeded and new posts
 * both enter through add, which settles the id; the three update methods then change one flag
 * each. Deleting only sets a flag, so the row and its id stay taken, and each reader decides
 * whether to filter on it: find does not, the live ones do.
 */
#include "sim/server/tables/PostTable.h"

#include <cstdlib>

#include "sim/server/Pictures.h"
#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

// The column order here is what readPost counts on; a column added to one must be added to the
// other at the same place.
constexpr const char* kSelectPost =
    "SELECT p_id, uid, content, img, language, time, jinghua, zhiding, deleted FROM posts ";

Post readPost(Statement& s) {
  return {std::to_string(s.integer(0)), s.text(1), s.text(2),    s.text(3),   s.text(4),
          s.real(5),                    s.boolean(6), s.boolean(7), s.boolean(8)};
}

// The image list text of a seeded post's sample photos, given as [width,
// height] pairs; the server draws them when asked (pictures::sample).
std::string samplePictures(const std::string& p_id, const nlohmann::json& sizes) {
  std::string img;
  int index = 0;
  for (const auto& size : sizes) {
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer()) continue;
    const int width = size[0].get<int>(), height = size[1].get<int>();
    // The counter moves on only for usable pairs, so skipped entries leave no gap. For post 7 the
    // first picture gets variant (7 + 0) % 5 = 2 and the second 3.
    const int variant = (std::atoi(p_id.c_str()) + index++) % 5;
    if (!img.empty()) img += "@";
    // A picture is four parts split by "|": picture, thumbnail, height, width. The height goes
    // first although the seed gives the width first, so [800, 600] ends in "|600|800". Pictures
    // are joined by "@".
    img += "samples/" + pictures::sampleName(variant, width, height) + "|samples/" +
           pictures::sampleThumbnailName(variant, width, height) + "|" + std::to_string(height) + "|" +
           std::to_string(width);
  }
  return img;
}

void seedPosts(Database& db, const nlohmann::json& seed) {
  PostTable posts(db);
  for (const auto& entry : seed.value("posts", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    Post post;
    post.p_id = seedText(entry, "p_id");
    post.uid = seedText(entry, "uid");
    post.content = seedText(entry, "content");
    post.jinghua = seedText(entry, "jinghua") == "1";
    post.zhiding = seedText(entry, "zhiding") == "1";
    post.language = seedText(entry, "language");
    post.time = seedTime(entry);
    post.img = samplePictures(post.p_id, entry.value("pictures", nlohmann::json::array()));
    posts.add(std::move(post));
  }
}

}  // namespace

std::vector<store::Migration> PostTable::migrations() {
  return {{"posts", R"sql(
    CREATE TABLE posts (
      p_id INTEGER PRIMARY KEY,
      uid TEXT NOT NULL,
      content TEXT NOT NULL DEFAULT '',
      img TEXT NOT NULL DEFAULT '',
      language TEXT NOT NULL DEFAULT '',
      time REAL NOT NULL DEFAULT 0,
      jinghua INTEGER NOT NULL DEFAULT 0,
      zhiding INTEGER NOT NULL DEFAULT 0,
      deleted INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX posts_uid ON posts (uid);
  )sql", seedPosts}};
}

std::optional<Post> PostTable::find(const std::string& p_id) {
  if (p_id.empty()) return std::nullopt;
  // The id is bound as text; SQLite turns it into a number to compare it with the integer key.
  return db_.one(std::string(kSelectPost) + "WHERE p_id = ?", readPost, p_id);
}

std::optional<Post> PostTable::live(const std::string& p_id) {
  auto post = find(p_id);
  return post && !post->deleted ? post : std::nullopt;
}

std::vector<Post> PostTable::liveNewestFirst() {
  // Newest means the highest id, not the latest time: a seeded post with a high id comes first
  // even if its time is older.
  return db_.all(std::string(kSelectPost) + "WHERE deleted = 0 ORDER BY p_id DESC", readPost);
}

std::vector<Post> PostTable::liveOf(const std::string& uid) {
  return db_.all(std::string(kSelectPost) + "WHERE uid = ? AND deleted = 0 ORDER BY p_id", readPost, uid);
}

Post PostTable::add(Post post) {
  // A given id must be a number: it is the row's key.
  const bool numbered = !post.p_id.empty() && post.p_id.find_first_not_of("0123456789") == std::string::npos &&
                        post.p_id.size() < 18;
  // Under 18 digits always fits an int64_t, so stoll cannot overflow here. Any other id is bound
  // as NULL, for which SQLite picks the next free key. A number already in the table breaks the
  // primary key, deleted posts included, rather than replacing the row.
  db_.run("INSERT INTO posts (p_id, uid, content, img, language, time, jinghua, zhiding, deleted)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          numbered ? std::optional<int64_t>(std::stoll(post.p_id)) : std::nullopt, post.uid, post.content, post.img,
          post.language, post.time, post.jinghua, post.zhiding, post.deleted);
  // Read back from the database, so the caller gets the key in use: a chosen one, or "7" for a
  // given "007".
  post.p_id = std::to_string(db_.lastInsertId());
  return post;
}

void PostTable::setEssence(const std::string& p_id, bool jinghua) {
  db_.run("UPDATE posts SET jinghua = ? WHERE p_id = ?", jinghua, p_id);
}

void PostTable::setStuck(const std::string& p_id, bool zhiding) {
  db_.run("UPDATE posts SET zhiding = ? WHERE p_id = ?", zhiding, p_id);
}

void PostTable::markDeleted(const std::string& p_id) { db_.run("UPDATE posts SET deleted = 1 WHERE p_id = ?", p_id); }

}  // namespace zv::sim
