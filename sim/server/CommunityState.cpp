/*
 * Holds riders' comments, praises, reminders, conversations and letters in lists, fills them from
 * seed JSON and looks them up. Loading the seed goes through the same add methods as later
 * additions, so ids come from the same running counters. A letter belongs to a conversation by
 * that conversation's id, which is found or created as the letter is added. Clearing hides letters
 * for one user by an id limit, and the stored letters stay.
 */
#include "sim/server/CommunityState.h"

#include <algorithm>

#include "sim/server/SeedText.h"

namespace zv::sim {

// Appends to the lists without emptying them, so a second call would add the seed again. A missing
// section counts as empty.
void CommunityState::loadSeed(const nlohmann::json& seed) {
  // Seeded messages are as old as the seed and read as the accounts' unread counts say.
  for (const auto& entry : seed.value("comments", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    Comment comment;
    comment.p_id = seedText(entry, "p_id");
    comment.c_uid = seedText(entry, "uid");
    comment.type.push_back('1');  // a comment, not a reply
    comment.content = seedText(entry, "content");
    addComment(comment);
    if (const std::string to = seedText(entry, "to"); !to.empty()) {
      // The empty id is filled in by addRemind. The number after it tells the source: 0 here for a
      // comment, 1 below for a praise.
      addRemind({"", 0, to, comment.c_uid, comment.p_id, comment.content, 0, false, false});
    }
  }
  for (const auto& entry : seed.value("praises", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    praises.push_back({seedText(entry, "p_id"), seedText(entry, "uid"), 0});
    if (const std::string to = seedText(entry, "to"); !to.empty()) {
      addRemind({"", 1, to, seedText(entry, "uid"), seedText(entry, "p_id"), "", 0, false, false});
    }
  }
  for (const auto& entry : seed.value("letters", nlohmann::json::array())) {
    if (entry.is_object()) addLetter(seedText(entry, "from"), seedText(entry, "to"), seedText(entry, "content"));
  }
}

Comment& CommunityState::addComment(Comment comment) {
  // Replaces any cid the caller set.
  comment.cid = std::to_string(nextComment++);
  comments.push_back(std::move(comment));
  return comments.back();
}

Remind& CommunityState::addRemind(Remind remind) {
  remind.id = std::to_string(nextRemind++);
  reminds.push_back(std::move(remind));
  return reminds.back();
}

// The order of the two users doesn't matter: ("7", "9") and ("9", "7") give the same conversation.
// Creates one when the pair has none, so use conversation() for a lookup that must not add.
Conversation& CommunityState::conversationOf(const std::string& a, const std::string& b) {
  for (auto& conversation : conversations) {
    if ((conversation.uidA == a && conversation.uidB == b) || (conversation.uidA == b && conversation.uidB == a)) {
      return conversation;
    }
  }
  conversations.push_back({std::to_string(nextConversation++), a, b, {}});
  return conversations.back();
}

Conversation* CommunityState::conversation(const std::string& id) {
  auto it = std::find_if(conversations.begin(), conversations.end(), [&](const Conversation& c) { return c.id == id; });
  return it == conversations.end() ? nullptr : &*it;
}

Letter& CommunityState::addLetter(const std::string& from, const std::string& to, const std::string& content) {
  Letter letter;
  letter.id = nextLetter++;
  // Keeps the id rather than a reference into the list.
  letter.conversation = conversationOf(from, to).id;
  letter.send_uid = from;
  letter.receive_uid = to;
  letter.content = content;
  letter.time = Clock::now();
  letters.push_back(std::move(letter));
  return letters.back();
}

std::deque<const Letter*> CommunityState::visibleLetters(const Conversation& conversation, const std::string& uid) const {
  const auto cleared = conversation.clearedUpTo.find(uid);
  // With a limit of 5 for this uid, letters 1 to 5 are left out and 6 is the first shown. Without
  // an entry the limit is 0. The other user's view has its own limit.
  const int64_t hiddenUpTo = cleared == conversation.clearedUpTo.end() ? 0 : cleared->second;
  std::deque<const Letter*> out;
  for (const Letter& letter : letters) {
    // The pointers lead into letters itself, so they are good only while those elements stay in
    // place.
    if (letter.conversation == conversation.id && letter.id > hiddenUpTo) out.push_back(&letter);
  }
  return out;
}

bool CommunityState::praised(const std::string& p_id, const std::string& uid) const {
  return std::any_of(praises.begin(), praises.end(), [&](const Praise& p) { return p.p_id == p_id && p.uid == uid; });
}

}  // namespace zv::sim
