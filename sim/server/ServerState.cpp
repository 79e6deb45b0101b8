#include "sim/server/ServerState.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

#include "sim/server/SeedText.h"

namespace zv::sim {

namespace {

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::string ServerState::randomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  RAND_bytes(buffer.data(), static_cast<int>(buffer.size()));
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : buffer) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

void ServerState::loadSeed(const nlohmann::json& seed) {
  if (!seed.is_object()) return;
  if (auto accounts = seed.find("accounts"); accounts != seed.end() && accounts->is_array()) {
    for (const auto& entry : *accounts) {
      if (!entry.is_object()) continue;
      Account account;
      account.uid = seedText(entry, "uid");
      account.username = seedText(entry, "username");
      account.email = seedText(entry, "email");
      account.tel = seedText(entry, "tel");
      account.avatar = seedText(entry, "avatar");
      account.avatarstatus = account.avatar.empty() ? 0 : 1;
      const std::string group = seedText(entry, "groupid");
      if (!group.empty()) account.groupid = std::atoll(group.c_str());
      if (auto profile = entry.find("profile"); profile != entry.end() && profile->is_object()) account.profile = *profile;
      if (auto unread = entry.find("unread"); unread != entry.end() && unread->is_object()) account.unread = *unread;
      if (const std::string points = seedText(entry, "points"); !points.empty()) account.points = std::atoll(points.c_str());
      account.offTalk = entry.value("off_talk", false);
      const std::string password = seedText(entry, "password");
      if (!password.empty()) setPassword(account, password);
      const nlohmann::json outside = entry.value("outside", nlohmann::json::object());
      for (const auto& [service, openid] : outside.items()) {
        if (openid.is_string()) linkOutsideId(service, openid.get<std::string>(), account.uid);
      }
      if (!account.uid.empty()) addAccount(std::move(account));
    }
  }
  if (auto posts = seed.find("posts"); posts != seed.end() && posts->is_array()) {
    for (const auto& entry : *posts) {
      if (!entry.is_object()) continue;
      Post post;
      post.p_id = seedText(entry, "p_id");
      post.uid = seedText(entry, "uid");
      post.content = seedText(entry, "content");
      post.jinghua = seedText(entry, "jinghua") == "1";
      post.zhiding = seedText(entry, "zhiding") == "1";
      post.language = seedText(entry, "language");
      addPost(std::move(post));
    }
  }
  if (auto certifications = seed.find("certifications"); certifications != seed.end() && certifications->is_array()) {
    for (const auto& entry : *certifications) {
      if (entry.is_object()) {
        addCertification({seedText(entry, "wnumber"), seedText(entry, "uid"), seedText(entry, "tel"), seedText(entry, "email")});
      }
    }
  }
  community.loadSeed(seed);
  mall.loadSeed(seed);
}

Account* ServerState::accountByUid(const std::string& uid) {
  auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.uid == uid; });
  return it == accounts_.end() ? nullptr : &*it;
}

Account* ServerState::accountByName(const std::string& username) {
  if (username.empty()) return nullptr;
  auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.username == username; });
  return it == accounts_.end() ? nullptr : &*it;
}

Account* ServerState::accountByEmail(const std::string& email) {
  if (email.empty()) return nullptr;
  auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.email == email; });
  return it == accounts_.end() ? nullptr : &*it;
}

Account* ServerState::accountByTel(const std::string& tel) {
  if (tel.empty()) return nullptr;
  auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.tel == tel; });
  return it == accounts_.end() ? nullptr : &*it;
}

Account* ServerState::accountByOutsideId(const std::string& service, const std::string& openid) {
  auto it = outsideIds_.find(service + ":" + openid);
  return it == outsideIds_.end() ? nullptr : accountByUid(it->second);
}

Account& ServerState::addAccount(Account account) {
  if (account.uid.empty()) account.uid = newUid();
  if (const int64_t number = std::atoll(account.uid.c_str()); number >= nextUid_) nextUid_ = number + 1;
  accounts_.push_back(std::move(account));
  return accounts_.back();
}

void ServerState::linkOutsideId(const std::string& service, const std::string& openid, const std::string& uid) {
  outsideIds_[service + ":" + openid] = uid;
}

std::string ServerState::newUid() { return std::to_string(nextUid_++); }

void ServerState::setPassword(Account& account, const std::string& password) {
  account.passwordSalt = randomHex(16);
  account.passwordDigest = sha256Hex(account.passwordSalt + password);
}

bool ServerState::checkPassword(const Account& account, const std::string& password) {
  if (account.passwordDigest.empty()) return false;
  return sameText(sha256Hex(account.passwordSalt + password), account.passwordDigest);
}

std::string ServerState::openSession(const std::string& uid) {
  supersedeSessions(uid);
  std::string token = randomHex(16);
  sessions_[token] = Session{uid, false};
  return token;
}

ServerState::SessionState ServerState::session(const std::string& token, std::string* uid) const {
  auto it = sessions_.find(token);
  if (token.empty() || it == sessions_.end()) return SessionState::none;
  if (uid) *uid = it->second.uid;
  return it->second.superseded ? SessionState::superseded : SessionState::valid;
}

void ServerState::closeSession(const std::string& token) { sessions_.erase(token); }

void ServerState::supersedeSessions(const std::string& uid, const std::string& keep) {
  for (auto& [token, session] : sessions_) {
    if (session.uid == uid && token != keep) session.superseded = true;
  }
}

ServerState::CodeSend ServerState::sendCode(const std::string& tel, const std::string& purpose) {
  const NSTimeInterval now = Clock::now();
  LiveCode& live = codes_[purpose + ":" + tel];
  if (!live.code.empty() && now - live.sentAt < kCodeInterval) return CodeSend::tooSoon;
  const std::string digits = randomHex(4);
  const uint32_t value = static_cast<uint32_t>(std::stoul(digits, nullptr, 16)) % 1000000;
  char code[7];
  std::snprintf(code, sizeof code, "%06u", value);
  live = LiveCode{code, now, 0, false};
  messages_.push_back({tel, purpose, code, now});
  return CodeSend::sent;
}

ServerState::CodeCheck ServerState::checkCode(const std::string& tel, const std::string& purpose,
                                              const std::string& code, bool consume) {
  auto it = codes_.find(purpose + ":" + tel);
  if (it == codes_.end()) return CodeCheck::none;
  LiveCode& live = it->second;
  if (live.used || live.wrongTries >= kCodeTries || Clock::now() - live.sentAt > kCodeLifetime) return CodeCheck::none;
  if (!sameText(code, live.code)) {
    ++live.wrongTries;
    return CodeCheck::wrong;
  }
  if (consume) live.used = true;
  return CodeCheck::ok;
}

Post* ServerState::post(const std::string& p_id) {
  auto it = std::find_if(posts_.begin(), posts_.end(), [&](const Post& p) { return p.p_id == p_id; });
  return it == posts_.end() ? nullptr : &*it;
}

Post& ServerState::addPost(Post post) {
  if (post.p_id.empty()) post.p_id = std::to_string(nextPost_);
  if (const int64_t number = std::atoll(post.p_id.c_str()); number >= nextPost_) nextPost_ = number + 1;
  posts_.push_back(std::move(post));
  return posts_.back();
}

std::vector<const Post*> ServerState::postsOf(const std::string& uid) const {
  std::vector<const Post*> out;
  for (const Post& post : posts_) {
    if (post.uid == uid && !post.deleted) out.push_back(&post);
  }
  return out;
}

nlohmann::json ServerState::vehicleMileage(const std::string& wnumber) const {
  auto it = mileages_.find(wnumber);
  return it == mileages_.end() ? nlohmann::json() : it->second;
}

Certification* ServerState::certification(const std::string& wnumber) {
  auto it = std::find_if(certifications_.begin(), certifications_.end(),
                         [&](const Certification& c) { return c.wnumber == wnumber; });
  return it == certifications_.end() ? nullptr : &*it;
}

void ServerState::removeCertification(const std::string& wnumber) {
  std::erase_if(certifications_, [&](const Certification& c) { return c.wnumber == wnumber; });
}

int64_t ServerState::certificationCount(const std::string& uid) const {
  return std::count_if(certifications_.begin(), certifications_.end(),
                       [&](const Certification& c) { return c.uid == uid; });
}

std::string ServerState::storeUpload(const std::vector<uint8_t>& bytes, const std::string& extension) {
  std::string name = randomHex(8) + "." + extension;
  uploads_[name] = bytes;
  return name;
}

const std::vector<uint8_t>* ServerState::upload(const std::string& name) const {
  auto it = uploads_.find(name);
  return it == uploads_.end() ? nullptr : &it->second;
}

}  // namespace zv::sim
