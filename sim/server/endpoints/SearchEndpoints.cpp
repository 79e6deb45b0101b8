// Searching members and posts, and banning members from talking.
#include <cctype>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

constexpr size_t kPageSize = 10;
constexpr size_t kGroupSize = 5;  // hits per group of the combined search

// The cast to unsigned char is needed: tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed. It works byte by byte, so multi-byte letters are not
// folded.
std::string lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// A substring test that ignores case: "ann" matches "Joanna". An empty condition matches every
// text, so callers that want one must refuse it themselves.
bool matches(const std::string& text, const std::string& condition) {
  return lowered(text).find(lowered(condition)) != std::string::npos;
}

// An empty condition turns the name filter off, which is how bannedPage lists every banned member.
// The accounts are moved out of the list, so all() has to hand over a list of its own, not a
// reference to the table's.
std::vector<Account> membersMatching(EndpointContext& c, const std::string& condition, bool bannedOnly) {
  std::vector<Account> out;
  for (Account& account : c.state.accounts.all()) {
    if (bannedOnly && !account.offTalk) continue;
    if (!condition.empty() && !matches(account.username, condition)) continue;
    out.push_back(std::move(account));
  }
  return out;
}

// Keeps the order of liveNewestFirst, so cutting or paging the result shows the newest matches
// first.
std::vector<Post> postsMatching(EndpointContext& c, const std::string& condition) {
  std::vector<Post> out;
  for (Post& post : c.state.posts.liveNewestFirst()) {
    if (matches(post.content, condition)) out.push_back(std::move(post));
  }
  return out;
}

// Starts from the author's member record and writes the post's fields over it. If the author's
// account is not found, the hit still carries the post's own fields, "uid" included.
nlohmann::json postHit(EndpointContext& c, const Post& post) {
  const auto author = c.state.accounts.byUid(post.uid);
  nlohmann::json hit = author ? endpoint::memberRecord(*author) : nlohmann::json::object();
  hit["uid"] = post.uid;
  hit["pid"] = post.p_id;
  hit["content"] = post.content;
  hit["img_arr"] = endpoint::imageList(post.img, c.baseAddress);
  hit["time"] = endpoint::timeText(post.time);
  return hit;
}

// Starts from an explicit array, so an empty list is sent as [] and not as null.
template <class T, class F>
nlohmann::json records(const std::vector<T>& items, F record) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : items) out.push_back(record(item));
  return out;
}

// Three searches with one condition, each cut to its own first five. A banned member whose name
// matches can appear under both "user" and "ot_user". "03" is sent only if all three are empty.
EndpointReply search(EndpointContext& c) {
  const std::string condition = c.field("condition");
  if (condition.empty()) return EndpointReply::withCode("02");
  auto first = [](auto list) {
    // The size test matters: resize on a shorter list would pad it, turning 3 hits into 5 with two
    // blank records.
    if (list.size() > kGroupSize) list.resize(kGroupSize);
    return list;
  };
  const auto users = first(membersMatching(c, condition, false));
  const auto posts = first(postsMatching(c, condition));
  const auto banned = first(membersMatching(c, condition, true));
  if (users.empty() && posts.empty() && banned.empty()) return EndpointReply::withCode("03");
  return EndpointReply::withCode(
      "01", {{"user", records(users, endpoint::memberRecord)},
             {"publish", records(posts, [&](const Post& post) { return postHit(c, post); })},
             {"ot_user", records(banned, endpoint::memberRecord)}});
}

// "page" is a flag, not a page number: 1 while more results follow, 0 at the end.
EndpointReply pageReply(nlohmann::json data, bool more) {
  EndpointReply reply = EndpointReply::withCode("01", std::move(data));
  reply.extra["page"] = more ? 1 : 0;
  return reply;
}

// The full list is built again for each page, so matches added or removed between two requests
// shift what the next page holds.
EndpointReply userPage(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (c.field("condition").empty() || !page) return EndpointReply::withCode("02");
  const auto [shown, more] = endpoint::pageOf(membersMatching(c, c.field("condition"), false), *page, kPageSize);
  return pageReply(records(shown, endpoint::memberRecord), more);
}

EndpointReply postPage(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (c.field("condition").empty() || !page) return EndpointReply::withCode("02");
  const auto [shown, more] = endpoint::pageOf(postsMatching(c, c.field("condition")), *page, kPageSize);
  return pageReply(records(shown, [&](const Post& post) { return postHit(c, post); }), more);
}

// The one page that needs no condition; only a bad page number is refused.
EndpointReply bannedPage(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (!page) return EndpointReply::withCode("02");
  const auto [shown, more] = endpoint::pageOf(membersMatching(c, "", true), *page, kPageSize);
  return pageReply(records(shown, endpoint::memberRecord), more);
}

// Type 1 bans the member from talking, 0 lifts the ban; administrators and
// senior moderators only, and never on a moderator.
EndpointReply talkBan(EndpointContext& c) {
  // The caller's right is tested first, so a member without it gets "02" whether or not "f_uid"
  // exists.
  if (!endpoint::mayStick(*c.user)) return EndpointReply::withCode("02");
  const std::string type = c.field("type");
  const auto member = c.state.accounts.byUid(c.field("f_uid"));
  // Anything but "0" or "1" must stop here, since the test below would take every other value as
  // lifting the ban.
  if (!member || (type != "0" && type != "1")) return EndpointReply::withCode("03");
  if (endpoint::mayModerate(*member)) return EndpointReply::withCode("02");
  // The flag set here is what the comment endpoint reads to refuse a banned writer, and what
  // membersMatching filters on.
  c.state.accounts.setOffTalk(member->uid, type == "1");
  return EndpointReply::withCode("01");
}

}  // namespace

void registerSearchEndpoints(EndpointRegistry& registry) {
  registry.add("Circle/Zsearch", EndpointAccess::session, search);
  registry.add("Circle/common_userlist", EndpointAccess::session, userPage);
  registry.add("Circle/common_publish", EndpointAccess::session, postPage);
  registry.add("Circle/ot_lst", EndpointAccess::session, bannedPage);
  registry.add("Circle/off_talk", EndpointAccess::session, talkBan);
}

}  // namespace zv::sim
