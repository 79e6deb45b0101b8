// Private letters between members, always from and to the session's user.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// Serves the member's letter screens: a contact list with one row per conversation, the letters of
// one conversation, sending, deleting and marking read. The handlers hold no state of their own;
// they work on the letter store and on the unread counter in the accounts, which must move
// together. send raises the receiver's counter by one, and markRead, used by both read and remove,
// lowers the reader's again. What a member sees comes from the store's visible letters, so a
// conversation can be cleared for one side only.
constexpr size_t kContactsPageSize = 10;
constexpr size_t kLettersPageSize = 10;

// Letter type 1 is one the member sent, 2 one they received.
nlohmann::json letterRecord(const Letter& letter, const std::string& uid) {
  // The same letter reads differently for each side: "send" and "type" depend on the uid passed
  // in, so pass the member who gets the reply.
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
  // The counter drops by the number the store returns, so marking letters read anywhere but here
  // would leave the unread count too high.
  const int64_t newlyRead = c.state.letters.markRead(conversation, c.user->uid, upTo);
  c.state.accounts.bumpUnread(c.user->uid, UnreadCounter::letters, -newlyRead);
}

EndpointReply contacts(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (!page) return EndpointReply::withCode("02");
  struct Row {
    Conversation conversation;
    Letter last;
    bool unread;
  };
  std::vector<Row> rows;
  for (const Conversation& conversation : c.state.letters.conversationsOf(c.user->uid)) {
    const auto letters = c.state.letters.visible(conversation, c.user->uid);
    // A conversation the member has cleared can still be listed but has nothing to show; the skip
    // also keeps back() below off an empty list.
    if (letters.empty()) continue;
    // Letters the member sent are left out, since their read flag tells about the other side.
    const bool unread = std::any_of(letters.begin(), letters.end(),
                                    [&](const Letter& l) { return l.receive_uid == c.user->uid && !l.read; });
    rows.push_back({conversation, letters.back(), unread});
  }
  // Sorted before the page is cut, so that page 1 holds the latest conversations: with last
  // letters 12 and 40, the one with 40 comes first.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.last.id > b.last.id; });
  const auto [shown, more] = endpoint::pageOf(rows, *page, kContactsPageSize);
  nlohmann::json data = nlohmann::json::array();
  for (const Row& row : shown) {
    const std::string uid = row.conversation.other(c.user->uid);
    const auto account = c.state.accounts.byUid(uid);
    data.push_back({{"id", row.conversation.id},
                    {"key_id", row.conversation.id},
                    {"receive_uid", uid},
                    {"username", account ? account->username : std::string()},
                    {"content", row.last.content},
                    {"lasttime", endpoint::timeText(row.last.time)},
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
  if (uid.empty() || !page || !c.state.accounts.byUid(uid) || uid == c.user->uid) return EndpointReply::withCode("02");
  const Conversation conversation = c.state.letters.conversationOf(c.user->uid, uid);
  const auto visible = c.state.letters.visible(conversation, c.user->uid);
  // The visible letters run oldest first, so they are turned round for paging and each page is
  // turned back below. With 23 letters, page 1 takes 23 to 14 and sends them as 14 to 23, and page
  // 3 sends 1 to 3.
  const std::vector<Letter> newestFirst(visible.rbegin(), visible.rend());
  auto [shown, more] = endpoint::pageOf(newestFirst, *page, kLettersPageSize);
  nlohmann::json lst = nlohmann::json::array();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) lst.push_back(letterRecord(*it, c.user->uid));
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["lst"] = std::move(lst);
  reply.extra["page"] = more ? 1 : 0;
  reply.extra["time"] = endpoint::timeText(Clock::now());
  return reply;
}

EndpointReply send(EndpointContext& c) {
  const std::string uid = c.field("receive_uid");
  const auto receiver = c.state.accounts.byUid(uid);
  // A letter to oneself gets the same code as an unknown receiver.
  if (!receiver || uid == c.user->uid) return EndpointReply::withCode("02");
  if (c.field("content").empty()) return EndpointReply::withCode("03");
  if (c.user->offTalk) return EndpointReply::withCode("04");
  const Letter letter = c.state.letters.add(c.user->uid, uid, c.field("content"));
  // Counted for the receiver, not the sender; the receiver's own read or delete takes it off
  // again.
  c.state.accounts.bumpUnread(uid, UnreadCounter::letters, 1);
  return EndpointReply::withCode("01", letterRecord(letter, c.user->uid));
}

// Type 1 (without an id): every conversation of the member; type 2: the one
// with the id. Either only for the member who deletes.
EndpointReply remove(EndpointContext& c) {
  const std::string type = c.field("type");
  const std::string id = c.field("id");
  std::vector<Conversation> chosen;
  if (type == "1") {
    chosen = c.state.letters.conversationsOf(c.user->uid);
  } else if (type == "2" && !id.empty()) {
    const auto conversation = c.state.letters.conversation(id);
    // Ids come from the request, so a conversation the member has no part in is answered like an
    // unknown one.
    if (!conversation || !conversation->has(c.user->uid)) return EndpointReply::withCode("02");
    chosen.push_back(*conversation);
  } else {
    return EndpointReply::withCode("02");
  }
  for (const Conversation& conversation : chosen) {
    // Marked read before clearing, so that letters deleted unread don't stay in the member's
    // unread count.
    markRead(c, conversation, std::nullopt);
    const auto letters = c.state.letters.visible(conversation, c.user->uid);
    if (!letters.empty()) c.state.letters.clear(conversation, c.user->uid, letters.back().id);
  }
  return EndpointReply::withCode("01");
}

EndpointReply read(EndpointContext& c) {
  const std::string uid = c.field("receive_uid");
  const std::string letterId = c.field("letter_id");
  // Digits only and at most 15 of them, so std::stoll below can neither fail to parse nor overflow
  // 64 bits; "-3" and "12a" get code 2.
  if (uid.empty() || letterId.empty() || letterId.find_first_not_of("0123456789") != std::string::npos ||
      letterId.size() > 15 || !c.state.accounts.byUid(uid)) {
    return EndpointReply::withCode("02");
  }
  markRead(c, c.state.letters.conversationOf(c.user->uid, uid), std::stoll(letterId));
  return EndpointReply::withCode("01");
}

}  // namespace

// The handlers use c.user without testing it, so they need session access.
void registerLetterEndpoints(EndpointRegistry& registry) {
  registry.add("Letter/pagecontact_lst", EndpointAccess::session, contacts);
  registry.add("Letter/pagelst", EndpointAccess::session, letters);
  registry.add("Letter/send_letter", EndpointAccess::session, send);
  registry.add("Letter/del_letter_lst", EndpointAccess::session, remove);
  registry.add("Letter/view_letter", EndpointAccess::session, read);
}

}  // namespace zv::sim
