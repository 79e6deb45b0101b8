// The community's posts as far as the upload and moderation manager needs
// them: status, essence and stick (moderators only), publishing and a user's
// page.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

using endpoint::mayModerate;
using endpoint::mayStick;

constexpr size_t kMaxPhotos = 9;

// What a moderator may do with the post, as the app reads it: "jinghua" and
// "zhiding" are "1" while the post lacks the mark (it may be given) and "0"
// once it has it; "off_talk" is "1" while the author is banned from talking.
EndpointReply status(EndpointContext& c) {
  if (c.field("p_id").empty()) return EndpointReply::withCode("02");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("04");
  const auto author = c.state.accounts.byUid(post->uid);
  return EndpointReply::withCode("01", {{"jinghua", post->jinghua ? "0" : "1"},
                                        {"zhiding", post->zhiding ? "0" : "1"},
                                        {"off_talk", author && author->offTalk ? "1" : "0"}});
}

EndpointReply essence(EndpointContext& c) {
  if (!mayModerate(*c.user)) return EndpointReply::withCode("02");
  const std::string type = c.field("type");
  if (type != "1" && type != "2") return EndpointReply::withCode("02");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("05");
  c.state.posts.setEssence(post->p_id, type == "1");
  return EndpointReply::withCode("01");
}

EndpointReply stick(EndpointContext& c) {
  if (!mayStick(*c.user)) return EndpointReply::withCode("02");
  const auto post = c.state.posts.live(c.field("p_id"));
  if (!post) return EndpointReply::withCode("05");
  const std::string type = c.field("type");
  c.state.posts.setStuck(post->p_id, type.empty() ? !post->zhiding : type == "1");
  return EndpointReply::withCode("01");
}

EndpointReply publish(EndpointContext& c) {
  if (c.user->offTalk) return EndpointReply::withCode("02");
  const std::string img = endpoint::storedImageList(c.field("img"), c.baseAddress);
  if (c.field("content").empty() && img.empty()) return EndpointReply::withCode("03");
  if (endpoint::imageCount(img) > kMaxPhotos) return EndpointReply::withCode("04");
  Post post;
  post.uid = c.user->uid;
  post.content = c.field("content");
  post.img = img;
  post.language = c.field("language");
  post.time = Clock::now();
  const Post added = c.state.posts.add(std::move(post));
  endpoint::changePoints(c, 5, "New post");
  return EndpointReply::withCode("01", {{"p_id", added.p_id}, {"integral", "5"}});
}

// The page of the user the form names (that "uid" is the subject, not the actor).
EndpointReply userPage(EndpointContext& c) {
  const auto account = c.state.accounts.byUid(c.field("uid"));
  if (!account) return EndpointReply::withCode("02");
  nlohmann::json posts = nlohmann::json::array();
  for (const Post& post : c.state.posts.liveOf(account->uid)) {
    posts.push_back({{"p_id", post.p_id}, {"content", post.content}, {"img", post.img}});
  }
  nlohmann::json user = {{"uid", account->uid},
                         {"username", account->username},
                         {"avatar", account->avatar},
                         {"groupid", std::to_string(account->groupid)}};
  return EndpointReply::withCode("01", {{"user", user}, {"posts", posts}, {"page", "0"}});
}

}  // namespace

void registerCircleEndpoints(EndpointRegistry& registry) {
  registry.add("Circle/n_status", EndpointAccess::session, status);
  registry.add("Circle/jinghua", EndpointAccess::session, essence);
  registry.add("Circle/top", EndpointAccess::session, stick);
  registry.add("Circle/publish", EndpointAccess::session, publish);
  registry.add("Getinfo/userinfo_page", EndpointAccess::session, userPage);
}

}  // namespace zv::sim
