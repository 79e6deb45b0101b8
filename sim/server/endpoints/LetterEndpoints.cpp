// Private letters between members, always from and to the session's user.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

constexpr size_t kContactsPageSize = 10;
constexpr size_t kLettersPageSize = 10;

std::string other(const Conversation& conversation, const std::string& uid) {
  return conversation.uidA == uid ? conversation.uidB : conversation.uidA;
}

bool member(const Conversation& conversation, const std::string& uid) {
  return conversation.uidA == uid || conversation.uidB == uid;
}

// Letter type 1 is one the member sent, 2 one they received.
nlohmann::json letterRecord(const Letter& letter, const std::string& uid) {
  return {{"id", std::to_string(letter.id)},
          {"key_id", letter.conversation},
          {"send_uid", letter.send_uid},
          {"receive_uid", letter.receive_uid},
          {"send", letter.send_uid == uid ? "1" : "0"},
          {"content", letter.content},
          {"lasttime", endpoint::timeText(letter.time)},
          {"type", letter.send_uid == uid ? 1 : 2}};
}

// Marks the member's received letters of the conversation read up to the
// letter id (all without one); the unread count follows.
void markRead(EndpointContext& c, const Conversation& conversation, std::optional<int64_t> upTo) {
  int64_t newlyRead = 0;
  for (Letter& letter : c.state.community.letters) {
    if (letter.conversation != conversation.id || letter.receive_uid != c.user->uid || letter.read) continue;
    if (upTo && letter.id > *upTo) continue;
    letter.read = true;
    ++newlyRead;
  }
  endpoint::bumpUnread(*c.user, "letter_count", -newlyRead);
}

EndpointReply contacts(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (!page) return EndpointReply::withCode("02");
  struct Row {
    const Conversation* conversation;
    const Letter* last;
    bool unread;
  };
  std::vector<Row> rows;
  for (const Conversation& conversation : c.state.community.conversations) {
    if (!member(conversation, c.user->uid)) continue;
    const auto letters = c.state.community.visibleLetters(conversation, c.user->uid);
    if (letters.empty()) continue;
    const bool unread = std::any_of(letters.begin(), letters.end(),
                                    [&](const Letter* l) { return l->receive_uid == c.user->uid && !l->read; });
    rows.push_back({&conversation, letters.back(), unread});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.last->id > b.last->id; });
  const auto [shown, more] = endpoint::pageOf(rows, *page, kContactsPageSize);
  nlohmann::json data = nlohmann::json::array();
  for (const Row& row : shown) {
    const std::string uid = other(*row.conversation, c.user->uid);
    const Account* account = c.state.accountByUid(uid);
    data.push_back({{"id", row.conversation->id},
                    {"key_id", row.conversation->id},
                    {"receive_uid", uid},
                    {"username", account ? account->username : std::string()},
                    {"content", row.last->content},
                    {"lasttime", endpoint::timeText(row.last->time)},
                    {"type", row.unread ? 1 : 0}});
  }
  EndpointReply reply = EndpointReply::withCode("01", std::move(data));
  reply.extra["page"] = more ? 1 : 0;
  return reply;
}

// Page 1 holds the newest letters; each page is sent oldest first.
EndpointReply letters(EndpointContext& c) {
  const std::string uid = c.field("receive_uid");
  const auto page = endpoint::pageNumber(c);
  if (uid.empty() || !page || !c.state.accountByUid(uid) || uid == c.user->uid) return EndpointReply::withCode("02");
  const Conversation& conversation = c.state.community.conversationOf(c.user->uid, uid);
  const auto visible = c.state.community.visibleLetters(conversation, c.user->uid);
  const std::vector<const Letter*> newestFirst(visible.rbegin(), visible.rend());
  auto [shown, more] = endpoint::pageOf(newestFirst, *page, kLettersPageSize);
  nlohmann::json lst = nlohmann::json::array();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) lst.push_back(letterRecord(**it, c.user->uid));
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["lst"] = std::move(lst);
  reply.extra["page"] = more ? 1 : 0;
  reply.extra["time"] = endpoint::timeText(Clock::now());
  return reply;
}

EndpointReply send(EndpointContext& c) {
  const std::string uid = c.field("receive_uid");
  Account* receiver = uid.empty() ? nullptr : c.state.accountByUid(uid);
  if (!receiver || uid == c.user->uid) return EndpointReply::withCode("02");
  if (c.field("content").empty()) return EndpointReply::withCode("03");
  if (c.user->offTalk) return EndpointReply::withCode("04");
  const Letter& letter = c.state.community.addLetter(c.user->uid, uid, c.field("content"));
  endpoint::bumpUnread(*receiver, "letter_count", 1);
  return EndpointReply::withCode("01", letterRecord(letter, c.user->uid));
}

// Type 1 (without an id): every conversation of the member; type 2: the one
// with the id. Either only for the member who deletes.
EndpointReply remove(EndpointContext& c) {
  const std::string type = c.field("type");
  const std::string id = c.field("id");
  std::vector<Conversation*> chosen;
  if (type == "1") {
    for (Conversation& conversation : c.state.community.conversations) {
      if (member(conversation, c.user->uid)) chosen.push_back(&conversation);
    }
  } else if (type == "2" && !id.empty()) {
    Conversation* conversation = c.state.community.conversation(id);
    if (!conversation || !member(*conversation, c.user->uid)) return EndpointReply::withCode("02");
    chosen.push_back(conversation);
  } else {
    return EndpointReply::withCode("02");
  }
  for (Conversation* conversation : chosen) {
    markRead(c, *conversation, std::nullopt);
    const auto letters = c.state.community.visibleLetters(*conversation, c.user->uid);
    if (!letters.empty()) conversation->clearedUpTo[c.user->uid] = letters.back()->id;
  }
  return EndpointReply::withCode("01");
}

EndpointReply read(EndpointContext& c) {
  const std::string uid = c.field("receive_uid");
  const std::string letterId = c.field("letter_id");
  if (uid.empty() || letterId.empty() || letterId.find_first_not_of("0123456789") != std::string::npos ||
      letterId.size() > 15 || !c.state.accountByUid(uid)) {
    return EndpointReply::withCode("02");
  }
  markRead(c, c.state.community.conversationOf(c.user->uid, uid), std::stoll(letterId));
  return EndpointReply::withCode("01");
}

}  // namespace

void registerLetterEndpoints(EndpointRegistry& registry) {
  registry.add("Letter/pagecontact_lst", EndpointAccess::session, contacts);
  registry.add("Letter/pagelst", EndpointAccess::session, letters);
  registry.add("Letter/send_letter", EndpointAccess::session, send);
  registry.add("Letter/del_letter_lst", EndpointAccess::session, remove);
  registry.add("Letter/view_letter", EndpointAccess::session, read);
}

}  // namespace zv::sim
