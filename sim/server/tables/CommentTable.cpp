/*
 * Stores comments and replies in one table and hides deleted ones instead of removing them. New
 * rows get their cid from the database, and both reads leave out rows flagged as deleted. Seeding
 * adds its comments through the same add, and also writes to the remind table for entries that
 * name a recipient.
 */
#include "sim/server/tables/CommentTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"
#include "sim/server/tables/RemindTable.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

// readComment takes the columns by index, so this list and the reader must change together.
constexpr const char* kSelectComment = "SELECT cid, p_id, c_uid, r_uid, type, content, time, deleted FROM comments ";

Comment readComment(Statement& s) {
  return {std::to_string(s.integer(0)), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.real(6), s.boolean(7)};
}

// Seeded comments are "minutes_ago" old; each tells the member "to" names.
void seedComments(Database& db, const nlohmann::json& seed) {
  CommentTable comments(db);
  RemindTable reminds(db);
  for (const auto& entry : seed.value("comments", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    Comment comment;
    comment.p_id = seedText(entry, "p_id");
    comment.c_uid = seedText(entry, "uid");
    comment.r_uid = seedText(entry, "r_uid");
    // A comment, or with "r_uid" a reply (assigning a literal trips a false GCC 12 warning).
    comment.type.push_back(comment.r_uid.empty() ? '1' : '2');
    comment.content = seedText(entry, "content");
    comment.time = seedTime(entry);
    comments.add(comment);
    // An entry without "to" adds its comment but reminds nobody. The reminder carries the post's
    // id and the content, not the cid.
    if (const std::string to = seedText(entry, "to"); !to.empty()) {
      reminds.add({"", 0, to, comment.c_uid, comment.p_id, comment.content, 0, false, false});
    }
  }
}

}  // namespace

std::vector<store::Migration> CommentTable::migrations() {
  return {{"comments", R"sql(
    CREATE TABLE comments (
      cid INTEGER PRIMARY KEY,
      p_id TEXT NOT NULL,
      c_uid TEXT NOT NULL,
      r_uid TEXT NOT NULL DEFAULT '',
      type TEXT NOT NULL DEFAULT '1',
      content TEXT NOT NULL DEFAULT '',
      time REAL NOT NULL DEFAULT 0,
      deleted INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX comments_p_id ON comments (p_id);
  )sql", seedComments}};
}

// Any cid passed in is ignored: the row gets the next integer key, and the returned copy carries
// it as text. The key must be read right after the insert, before another insert replaces it.
Comment CommentTable::add(Comment comment) {
  db_.run("INSERT INTO comments (p_id, c_uid, r_uid, type, content, time, deleted) VALUES (?, ?, ?, ?, ?, ?, ?)",
          comment.p_id, comment.c_uid, comment.r_uid, comment.type, comment.content, comment.time, comment.deleted);
  comment.cid = std::to_string(db_.lastInsertId());
  return comment;
}

std::optional<Comment> CommentTable::live(const std::string& cid) {
  if (cid.empty()) return std::nullopt;
  // cid is an INTEGER column, so SQLite's affinity lets a text id such as "12" match the number
  // 12.
  return db_.one(std::string(kSelectComment) + "WHERE cid = ? AND deleted = 0", readComment, cid);
}

std::vector<Comment> CommentTable::liveOf(const std::string& p_id) {
  return db_.all(std::string(kSelectComment) + "WHERE p_id = ? AND deleted = 0 ORDER BY cid", readComment, p_id);
}

// The row stays, so its cid remains taken and later comments still sort after it.
void CommentTable::markDeleted(const std::string& cid) { db_.run("UPDATE comments SET deleted = 1 WHERE cid = ?", cid); }

}  // namespace zv::sim
