/*
 * Files each letter under the conversation of its two members, creating that conversation with the
 * first letter. Reading and clearing are kept apart: the read flag sits on the letter, while
 * clearing records a per-member mark in conversation_cleared and deletes nothing. What a member
 * sees is the set of letters with ids above that mark, so the id order carries both the reading
 * order and the hiding.
 */
#include "sim/server/tables/LetterTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

Conversation readConversation(Statement& s) { return {std::to_string(s.integer(0)), s.text(1), s.text(2)}; }

void seedLetters(Database& db, const nlohmann::json& seed) {
  LetterTable letters(db);
  for (const auto& entry : seed.value("letters", nlohmann::json::array())) {
    if (entry.is_object()) letters.add(seedText(entry, "from"), seedText(entry, "to"), seedText(entry, "content"));
  }
}

}  // namespace

// The key of conversation_cleared allows one mark per member and conversation, which is what lets
// clear overwrite the earlier one.
std::vector<store::Migration> LetterTable::migrations() {
  return {{"letters", R"sql(
    CREATE TABLE conversations (
      id INTEGER PRIMARY KEY,
      uid_a TEXT NOT NULL,
      uid_b TEXT NOT NULL);
    CREATE TABLE conversation_cleared (
      conversation_id INTEGER NOT NULL,
      uid TEXT NOT NULL,
      up_to INTEGER NOT NULL,
      PRIMARY KEY (conversation_id, uid));
    CREATE TABLE letters (
      id INTEGER PRIMARY KEY,
      conversation_id INTEGER NOT NULL,
      send_uid TEXT NOT NULL,
      receive_uid TEXT NOT NULL,
      content TEXT NOT NULL,
      time REAL NOT NULL,
      read INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX letters_conversation ON letters (conversation_id);
  )sql", seedLetters}};
}

// Looks for the pair both ways round, so a conversation stored as (7, 3) is also found for (3, 7)
// and no second one is made. A new one keeps the order of the arguments.
Conversation LetterTable::conversationOf(const std::string& a, const std::string& b) {
  if (auto found = db_.one("SELECT id, uid_a, uid_b FROM conversations"
                           " WHERE (uid_a = ? AND uid_b = ?) OR (uid_a = ? AND uid_b = ?) ORDER BY id LIMIT 1",
                           readConversation, a, b, b, a)) {
    return *found;
  }
  db_.run("INSERT INTO conversations (uid_a, uid_b) VALUES (?, ?)", a, b);
  return {std::to_string(db_.lastInsertId()), a, b};
}

std::optional<Conversation> LetterTable::conversation(const std::string& id) {
  if (id.empty()) return std::nullopt;
  return db_.one("SELECT id, uid_a, uid_b FROM conversations WHERE id = ?", readConversation, id);
}

std::vector<Conversation> LetterTable::conversationsOf(const std::string& uid) {
  return db_.all("SELECT id, uid_a, uid_b FROM conversations WHERE uid_a = ? OR uid_b = ? ORDER BY id",
                 readConversation, uid, uid);
}

// The conversation must be settled first, as the letter's row needs its id. Letters start unread
// and are stamped with the current time, seeded ones included.
Letter LetterTable::add(const std::string& from, const std::string& to, const std::string& content) {
  Letter letter;
  letter.conversation = conversationOf(from, to).id;
  letter.send_uid = from;
  letter.receive_uid = to;
  letter.content = content;
  letter.time = Clock::now();
  db_.run("INSERT INTO letters (conversation_id, send_uid, receive_uid, content, time, read) VALUES (?, ?, ?, ?, ?, 0)",
          letter.conversation, from, to, content, letter.time);
  letter.id = db_.lastInsertId();
  return letter;
}

// Without a mark the COALESCE gives 0, below the first id SQLite hands out, so all letters show.
// With a mark of 5, letters 4 and 5 stay hidden from this member and 6 is shown.
std::vector<Letter> LetterTable::visible(const Conversation& conversation, const std::string& uid) {
  return db_.all(
      "SELECT id, conversation_id, send_uid, receive_uid, content, time, read FROM letters"
      " WHERE conversation_id = ? AND id > COALESCE("
      "   (SELECT up_to FROM conversation_cleared WHERE conversation_id = ? AND uid = ?), 0)"
      " ORDER BY id",
      [](Statement& s) {
        return Letter{s.integer(0), std::to_string(s.integer(1)), s.text(2), s.text(3), s.text(4), s.real(5),
                      s.boolean(6)};
      },
      conversation.id, conversation.id, uid);
}

// Touches only unread letters sent to this member, so the change count equals the newly read ones.
// With 3, 5 and 8 unread, upTo 5 marks two and answers 2; an empty upTo lifts the limit and
// answers 3.
int64_t LetterTable::markRead(const Conversation& conversation, const std::string& uid, std::optional<int64_t> upTo) {
  db_.run("UPDATE letters SET read = 1 WHERE conversation_id = ? AND receive_uid = ? AND read = 0"
          " AND (? IS NULL OR id <= ?)",
          conversation.id, uid, upTo, upTo);
  // Must directly follow the update, because another write would replace the count.
  return db_.changes();
}

// The latest call decides the mark, even when its upTo is lower than before. The other member's
// view is unaffected.
void LetterTable::clear(const Conversation& conversation, const std::string& uid, int64_t upTo) {
  db_.run("INSERT OR REPLACE INTO conversation_cleared (conversation_id, uid, up_to) VALUES (?, ?, ?)",
          conversation.id, uid, upTo);
}

}  // namespace zv::sim
