// Records and rules the community's endpoints share.
#include <cmath>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim::endpoint {

// Group 3 is the difference from mayStick: it may mark a post as essence but not stick it.
bool mayModerate(const Account& account) { return account.groupid >= 1 && account.groupid <= 3; }
bool mayStick(const Account& account) { return account.groupid == 1 || account.groupid == 2; }

// Whole seconds, rounded down: 12.9 gives "12". floor differs from the bare cast only below zero,
// where -0.5 gives "-1".
std::string timeText(NSTimeInterval time) { return std::to_string(static_cast<int64_t>(std::floor(time))); }

// No page means the first. nullopt marks a bad one, such as "0", "-1" or "2a", and is for the
// caller to answer.
std::optional<size_t> pageNumber(const EndpointContext& context) {
  const std::string text = context.field("page");
  if (text.empty()) return 1;
  // Digits only and at most six of them, so stoul below can't throw.
  if (text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const size_t page = std::stoul(text);
  if (page < 1) return std::nullopt;
  return page;
}

namespace {

// The entries of an image list text: "img|thumb_img|height|width" joined by "@".
std::vector<std::vector<std::string>> imageEntries(const std::string& img) {
  std::vector<std::vector<std::string>> out;
  size_t start = 0;
  while (start < img.size()) {
    size_t end = img.find('@', start);
    if (end == std::string::npos) end = img.size();
    const std::string entry = img.substr(start, end - start);
    std::vector<std::string> parts;
    size_t from = 0;
    // Keeps empty parts, so "a||3|4" still has four, the second one empty.
    while (true) {
      const size_t bar = entry.find('|', from);
      parts.push_back(entry.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    // An entry without exactly four parts is dropped silently: "a|t|600|800@b" gives one entry.
    // imageList, storedImageList and imageCount all go through here, so they agree on what counts.
    if (parts.size() == 4) out.push_back(std::move(parts));
    start = end + 1;
  }
  return out;
}

bool isAbsolute(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

// Turns the stored text into what the app reads, putting baseAddress before relative addresses;
// absolute ones stay as they are.
nlohmann::json imageList(const std::string& img, const std::string& baseAddress) {
  nlohmann::json out = nlohmann::json::array();
  auto address = [&](const std::string& stored) { return isAbsolute(stored) ? stored : baseAddress + stored; };
  for (const auto& parts : imageEntries(img)) {
    out.push_back(
        {{"img", address(parts[0])}, {"thumb_img", address(parts[1])}, {"height", parts[2]}, {"width", parts[3]}});
  }
  return out;
}

// The way back from imageList: cuts baseAddress off, so stored posts don't depend on where the
// server is reached. Text without a valid entry comes out empty, which publish treats as no
// pictures.
std::string storedImageList(const std::string& img, const std::string& baseAddress) {
  std::string out;
  auto stored = [&](const std::string& address) {
    return address.rfind(baseAddress, 0) == 0 ? address.substr(baseAddress.size()) : address;
  };
  for (const auto& parts : imageEntries(img)) {
    if (!out.empty()) out += "@";
    out += stored(parts[0]) + "|" + stored(parts[1]) + "|" + parts[2] + "|" + parts[3];
  }
  return out;
}

size_t imageCount(const std::string& img) { return imageEntries(img).size(); }

nlohmann::json memberRecord(const Account& account) {
  return {{"uid", account.uid}, {"username", account.username}, {"avatar", account.avatar}};
}

// Gathers the author, praises and live comments of a post. It looks up an account for every praise
// and for both sides of a comment, so the cost grows with them.
nlohmann::json postRecord(ServerState& state, const Post& post, const std::string& baseAddress) {
  const auto author = state.accounts.byUid(post.uid);
  // An account that can't be found gives an empty name, and the record is still built.
  auto nameOf = [&](const std::string& uid) {
    const auto account = state.accounts.byUid(uid);
    return account ? account->username : std::string();
  };
  nlohmann::json praises = nlohmann::json::array();
  for (const Praise& praise : state.praises.of(post.p_id)) {
    praises.push_back({{"uid", praise.uid}, {"username", nameOf(praise.uid)}});
  }
  nlohmann::json comments = nlohmann::json::array();
  for (const Comment& comment : state.comments.liveOf(post.p_id)) {
    comments.push_back({{"cid", comment.cid},
                        {"c_uid", comment.c_uid},
                        {"c_username", nameOf(comment.c_uid)},
                        {"r_uid", comment.r_uid},
                        {"r_username", comment.r_uid.empty() ? std::string() : nameOf(comment.r_uid)},
                        {"content", comment.content},
                        {"type", comment.type},
                        {"time", timeText(comment.time)}});
  }
  // Numbers and flags go out as text. "jinghua" and "zhiding" are "1" when the post has the mark,
  // the opposite of Circle/n_status. The counts come from the lists above, so deleted comments
  // aren't counted.
  return {{"id", post.p_id},
          {"p_id", post.p_id},
          {"uid", post.uid},
          {"p_username", author ? author->username : std::string()},
          {"p_groupid", author ? std::to_string(author->groupid) : std::string()},
          {"content", post.content},
          {"img_arr", imageList(post.img, baseAddress)},
          {"time", timeText(post.time)},
          {"jinghua", post.jinghua ? "1" : "0"},
          {"zhiding", post.zhiding ? "1" : "0"},
          {"praise", std::to_string(praises.size())},
          {"praise_lst", praises},
          {"comment", std::to_string(comments.size())},
          {"reply_lst", comments}};
}

}  // namespace zv::sim::endpoint
