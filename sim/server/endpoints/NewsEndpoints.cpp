// The comments (data type 0) and praises (1) others left on a member's
// posts: pages of them, read marks and deletes, for the session's user.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

constexpr size_t kPageSize = 10;

std::optional<int> dataType(const EndpointContext& c) {
  const std::string type = c.field("data_type").empty() ? c.field("type") : c.field("data_type");
  if (type == "0") return 0;
  if (type == "1") return 1;
  return std::nullopt;
}

UnreadCounter counterOf(int type) { return type == 0 ? UnreadCounter::comments : UnreadCounter::praises; }

nlohmann::json remindRecord(EndpointContext& c, const Remind& remind) {
  const auto from = c.state.accounts.byUid(remind.fromUid);
  const auto post = c.state.posts.find(remind.p_id);
  const nlohmann::json images = post ? endpoint::imageList(post->img, c.baseAddress) : nlohmann::json::array();
  return {{"id", remind.id},
          {"status", remind.read ? "1" : "0"},
          {"type", remind.dataType},
          {"p_id", remind.p_id},
          {"z_uid", remind.fromUid},
          {"z_username", from ? from->username : std::string()},
          {"content", remind.content},
          {"time", endpoint::timeText(remind.time)},
          {"Z_thumb_img", images.empty() ? std::string() : images[0].value("thumb_img", std::string())},
          {"Z_content", post ? post->content : std::string()}};
}

// The "type" field names the list the screen reads; the data type picks it.
EndpointReply page(EndpointContext& c) {
  const std::string type = c.field("data_type");
  const auto page = endpoint::pageNumber(c);
  if ((type != "0" && type != "1") || !page) return EndpointReply::withCode("02");
  const int kind = type == "0" ? 0 : 1;
  const auto all = c.state.reminds.liveOf(c.user->uid, kind);
  const auto [shown, more] = endpoint::pageOf(all, *page, kPageSize);
  nlohmann::json list = nlohmann::json::array();
  for (const Remind& remind : shown) list.push_back(remindRecord(c, remind));
  EndpointReply reply = EndpointReply::withCode("01", {{kind == 0 ? "pinglundata" : "dianzandata", list}});
  reply.extra["sum"] = std::to_string(all.size());
  reply.extra["page"] = more ? 1 : 0;
  return reply;
}

// One message by id, or the whole list for no id.
EndpointReply remove(EndpointContext& c) {
  const auto type = dataType(c);
  if (!type) return EndpointReply::withCode("02");
  const std::string id = c.field("id");
  int64_t unread = 0;
  bool found = false;
  for (const Remind& remind : c.state.reminds.liveOf(c.user->uid, *type)) {
    if (!id.empty() && remind.id != id) continue;
    found = true;
    c.state.reminds.markDeleted(remind.id);
    if (!remind.read) ++unread;
  }
  if (!id.empty() && !found) return EndpointReply::withCode("02");
  c.state.accounts.bumpUnread(c.user->uid, counterOf(*type), -unread);
  return EndpointReply::withCode("01");
}

// Read up to the message: the list runs newest first, as the rider scrolls
// it, so the message and every newer one are read.
EndpointReply markRead(EndpointContext& c) {
  const auto type = dataType(c);
  const std::string id = c.field("id");
  if (!type || id.empty()) return EndpointReply::withCode("02");
  const auto list = c.state.reminds.liveOf(c.user->uid, *type);
  auto at = std::find_if(list.begin(), list.end(), [&](const Remind& r) { return r.id == id; });
  if (at == list.end()) return EndpointReply::withCode("02");
  int64_t newlyRead = 0;
  for (auto it = list.begin(); it != at + 1; ++it) {
    if (it->read) continue;
    ++newlyRead;
    c.state.reminds.markRead(it->id);
  }
  c.state.accounts.bumpUnread(c.user->uid, counterOf(*type), -newlyRead);
  return EndpointReply::withCode("01");
}

}  // namespace

void registerNewsEndpoints(EndpointRegistry& registry) {
  registry.add("News/remindpage", EndpointAccess::session, page);
  registry.add("News/type_del_news", EndpointAccess::session, remove);
  registry.add("News/type_view_news", EndpointAccess::session, markRead);
}

}  // namespace zv::sim
