#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"

namespace zv::sim {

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

struct Praise {
  std::string p_id;
  std::string uid;
  NSTimeInterval time = 0;
};

// One line of a member's messages: a comment (data type 0) or a praise (1)
// someone else left on their post.
struct Remind {
  std::string id;
  int dataType = 0;
  std::string toUid;
  std::string fromUid;
  std::string p_id;
  std::string content;
  NSTimeInterval time = 0;
  bool read = false;
  bool deleted = false;
};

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

// The letters between two members. Deleting it for one member hides every
// letter so far from that member only; a later letter opens it again.
struct Conversation {
  std::string id;
  std::string uidA;
  std::string uidB;
  std::map<std::string, int64_t> clearedUpTo;  // uid -> last letter id hidden
};

struct PositionReport {
  std::string nationality;
  std::string city;
  std::string longitude;
  std::string latitude;
  std::string wnumber;
  NSTimeInterval time = 0;
};

// What the community keeps besides accounts and posts. Not locked itself:
// it is part of ServerState.
struct CommunityState {
  std::deque<Comment> comments;
  std::deque<Praise> praises;
  std::deque<Remind> reminds;
  std::deque<Letter> letters;
  std::deque<Conversation> conversations;
  std::map<std::string, PositionReport> positions;  // by uid
  std::set<std::string> pushLines;                  // "uid:line"
  std::set<std::string> publicNumberRead;           // uids that read the banner
  int64_t nextComment = 1;
  int64_t nextRemind = 1;
  int64_t nextLetter = 1;
  int64_t nextConversation = 1;

  // "comments", "praises" and "letters" of the seed file.
  void loadSeed(const nlohmann::json& seed);

  Comment& addComment(Comment comment);
  Remind& addRemind(Remind remind);
  Letter& addLetter(const std::string& from, const std::string& to, const std::string& content);
  Conversation& conversationOf(const std::string& a, const std::string& b);
  Conversation* conversation(const std::string& id);
  // The letters of the conversation the member still sees, oldest first.
  std::deque<const Letter*> visibleLetters(const Conversation& conversation, const std::string& uid) const;
  bool praised(const std::string& p_id, const std::string& uid) const;
};

}  // namespace zv::sim
