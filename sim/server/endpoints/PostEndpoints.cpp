// One post and what riders leave on it: opening it, comments and replies,
// praises, deleting a comment or the post, the pages of the feeds and their
// language partitions.
#include <algorithm>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

using endpoint::postRecord;

constexpr size_t kFeedPageSize = 10;

EndpointReply viewOne(EndpointContext& c) {
  if (c.field("p_id").empty()) return EndpointReply::withCode("02");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("04");
  return EndpointReply::withCode("01", postRecord(c.state, *post, c.baseAddress));
}

// Tells the member of a comment or praise on their post (never themselves).
void remind(EndpointContext& c, const std::string& to, int dataType, const Post& post, const std::string& content) {
  if (to == c.user->uid || !c.state.accounts.byUid(to)) return;
  c.state.reminds.add({"", dataType, to, c.user->uid, post.p_id, content, Clock::now(), false, false});
  c.state.accounts.bumpUnread(to, dataType == 0 ? UnreadCounter::comments : UnreadCounter::praises, 1);
}

// A comment ("r_uid" empty) or a reply to the member in "r_uid". The writer is
// the session's user, whatever "c_uid" says.
EndpointReply comment(EndpointContext& c) {
  if (c.user->offTalk) return EndpointReply::withCode("02");
  if (c.field("content").empty() || c.field("p_id").empty()) return EndpointReply::withCode("03");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("04");
  Comment added;
  added.p_id = post->p_id;
  added.c_uid = c.user->uid;
  added.r_uid = c.field("r_uid");
  added.type = c.field("type").empty() ? "1" : c.field("type");
  added.content = c.field("content");
  added.time = Clock::now();
  c.state.comments.add(added);
  remind(c, post->uid, 0, *post, added.content);
  if (!added.r_uid.empty() && added.r_uid != post->uid) remind(c, added.r_uid, 0, *post, added.content);
  return EndpointReply::withCode("01", nlohmann::json::array({postRecord(c.state, *post, c.baseAddress)}));
}

EndpointReply praise(EndpointContext& c) {
  if (c.field("p_id").empty()) return EndpointReply::withCode("02");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("04");
  if (!c.state.praises.add({post->p_id, c.user->uid, Clock::now()})) return EndpointReply::withCode("03");
  remind(c, post->uid, 1, *post, "");
  return EndpointReply::withCode("01", postRecord(c.state, *post, c.baseAddress));
}

// The comment's writer, the post's author and moderators may delete it.
EndpointReply deleteComment(EndpointContext& c) {
  const auto comment = c.state.comments.live(c.field("cid"));
  if (!comment) return EndpointReply::withCode("02");
  const auto post = c.state.posts.find(comment->p_id);
  const bool mayDelete =
      comment->c_uid == c.user->uid || (post && post->uid == c.user->uid) || endpoint::mayModerate(*c.user);
  if (!mayDelete) return EndpointReply::withCode("03");
  c.state.comments.markDeleted(comment->cid);
  return EndpointReply::withCode("01");
}

// The partition codes of the essence feed's filter ("en,zh"); none: every post.
std::vector<std::string> partitionCodes(const std::string& field) {
  std::vector<std::string> codes;
  size_t start = 0;
  while (start <= field.size()) {
    size_t end = field.find(',', start);
    if (end == std::string::npos) end = field.size();
    if (end > start) codes.push_back(field.substr(start, end - start));
    start = end + 1;
  }
  return codes;
}

bool inPartitions(const Post& post, const std::vector<std::string>& codes) {
  if (codes.empty()) return true;
  return std::any_of(codes.begin(), codes.end(),
                     [&](const std::string& code) { return PartitionTable::holds(code, post.language); });
}

// Feed types: 1 essence (stuck posts first, then the newest; narrowed to the
// partitions in "partition"), 2 newest, 3 the session user's own, newest first.
EndpointReply feedPage(EndpointContext& c) {
  const std::string type = c.field("type");
  const auto page = endpoint::pageNumber(c);
  if ((type != "1" && type != "2" && type != "3") || !page) return EndpointReply::withCode("02");
  const auto codes = partitionCodes(c.field("partition"));
  std::vector<Post> posts;
  for (Post& post : c.state.posts.liveNewestFirst()) {
    if (type == "1" && (!post.jinghua || !inPartitions(post, codes))) continue;
    if (type == "3" && post.uid != c.user->uid) continue;
    posts.push_back(std::move(post));
  }
  if (type == "1") {
    std::stable_partition(posts.begin(), posts.end(), [](const Post& post) { return post.zhiding; });
  }
  const auto [shown, more] = endpoint::pageOf(posts, *page, kFeedPageSize);
  nlohmann::json data = nlohmann::json::array();
  for (const Post& post : shown) data.push_back(postRecord(c.state, post, c.baseAddress));
  EndpointReply reply = EndpointReply::withCode("01", std::move(data));
  reply.extra["page"] = more ? 1 : 0;
  return reply;
}

// The author or a moderator deletes a post; it stays, marked, for the
// messages that name it.
EndpointReply deletePost(EndpointContext& c) {
  if (c.field("p_id").empty()) return EndpointReply::withCode("03");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("04");
  if (post->uid != c.user->uid && !endpoint::mayModerate(*c.user)) return EndpointReply::withCode("02");
  c.state.posts.markDeleted(post->p_id);
  return EndpointReply::withCode("01");
}

EndpointReply partitions(EndpointContext& c) {
  nlohmann::json data = nlohmann::json::array();
  for (const Partition& partition : c.state.partitions.all()) {
    data.push_back({{"language", partition.language}, {"code", partition.code}});
  }
  if (data.empty()) return EndpointReply::withCode("02");
  return EndpointReply::withCode("01", std::move(data));
}

}  // namespace

void registerPostEndpoints(EndpointRegistry& registry) {
  registry.add("Circle/view_one", EndpointAccess::session, viewOne);
  registry.add("Circle/pinglun", EndpointAccess::session, comment);
  registry.add("Circle/dianzan", EndpointAccess::session, praise);
  registry.add("Circle/del_pl", EndpointAccess::session, deleteComment);
  registry.add("Circle/Newslstpage", EndpointAccess::session, feedPage);
  registry.add("Circle/del_publish", EndpointAccess::session, deletePost);
  registry.add("Circle/partition", EndpointAccess::open, partitions);
}

}  // namespace zv::sim
