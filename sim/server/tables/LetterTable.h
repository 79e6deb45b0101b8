#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// A private letter; ids count up, so a conversation reads in id order.
struct Letter {
  int64_t id = 0;
  std::string conversation;
  std::string send_uid;
  std::string receive_uid;
  std::string content;
  NSTimeInterval time = 0;
  bool read = false;
};

// The letters between two members.
struct Conversation {
  std::string id;
  std::string uidA;
  std::string uidB;
  bool has(const std::string& uid) const { return uidA == uid || uidB == uid; }
  std::string other(const std::string& uid) const { return uidA == uid ? uidB : uidA; }
};

// Letters and conversations. Deleting a conversation for one member hides
// every letter so far from that member only; a later letter opens it again.
class LetterTable {
 public:
  explicit LetterTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // The conversation of the two members, made when they have none.
  Conversation conversationOf(const std::string& a, const std::string& b);
  std::optional<Conversation> conversation(const std::string& id);
  // The member's conversations, oldest first.
  std::vector<Conversation> conversationsOf(const std::string& uid);
  Letter add(const std::string& from, const std::string& to, const std::string& content);
  // The letters of the conversation the member still sees, oldest first.
  std::vector<Letter> visible(const Conversation& conversation, const std::string& uid);
  // Marks the member's received letters of the conversation read (up to the
  // id, when given); answers how many were unread.
  int64_t markRead(const Conversation& conversation, const std::string& uid, std::optional<int64_t> upTo);
  // Hides the conversation's letters up to the id from the member.
  void clear(const Conversation& conversation, const std::string& uid, int64_t upTo);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
