#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "sim/server/CommunityState.h"
#include "sim/server/MallState.h"

namespace zv::sim {

// One account of the stand-in server. Passwords are kept as salted digests;
// an account made by a phone code or an outside service has none until the
// rider completes it.
struct Account {
  std::string uid;
  std::string username;
  std::string email;
  std::string tel;
  std::string avatar;  // an address; empty: none
  int64_t avatarstatus = 0;
  int64_t groupid = 10;
  std::string passwordSalt;
  std::string passwordDigest;
  nlohmann::json profile = nlohmann::json::object();  // realname, field2, gender, birth..., level texts
  nlohmann::json unread = {{"dianzan_count", "0"}, {"pinglun_count", "0"}, {"letter_count", "0"}};
  int64_t points = 0;
  std::optional<int64_t> lastAttendDay;  // days since 1970 (UTC) of the last sign-in
  std::vector<std::string> reportedVersions;
  bool offTalk = false;  // banned from posting
};

// A text message the server sent (the stand-in for the SMS gateway).
struct TextMessage {
  std::string tel;
  std::string purpose;  // "login", "findpwd", "delauth"
  std::string code;
  NSTimeInterval sentAt = 0;
};

struct Post {
  std::string p_id;
  std::string uid;
  std::string content;
  std::string img;  // the image list text
  std::string language;  // the partition it was posted in
  NSTimeInterval time = 0;
  bool jinghua = false;
  bool zhiding = false;
  bool deleted = false;
};

struct Certification {
  std::string wnumber;
  std::string uid;
  std::string tel;
  std::string email;
};

// An upload or report as the server filed it, always under the session's user.
struct FiledReport {
  std::string action;
  std::string uid;
  std::map<std::string, std::string> fields;
  std::vector<std::string> fileNames;
  std::vector<size_t> fileSizes;
};

// The server's memory: accounts, sessions, codes sent by text message,
// certifications, posts and filed reports. Not locked itself: ApiServer
// holds its lock around every use.
class ServerState {
 public:
  // How long a text-message code stays good, how often one number may ask
  // for one, and how many wrong tries end it.
  static constexpr NSTimeInterval kCodeLifetime = 600;
  static constexpr NSTimeInterval kCodeInterval = 60;
  static constexpr int kCodeTries = 5;

  // Accounts and posts from the seed file (see the fixtures' README).
  void loadSeed(const nlohmann::json& seed);

  Account* accountByUid(const std::string& uid);
  Account* accountByName(const std::string& username);
  Account* accountByEmail(const std::string& email);
  Account* accountByTel(const std::string& tel);
  Account* accountByOutsideId(const std::string& service, const std::string& openid);
  Account& addAccount(Account account);
  void linkOutsideId(const std::string& service, const std::string& openid, const std::string& uid);
  std::string newUid();

  static void setPassword(Account& account, const std::string& password);
  static bool checkPassword(const Account& account, const std::string& password);

  // Sessions. Opening one for a user ends every other session of that user:
  // those then read as "logged in elsewhere".
  enum class SessionState { none, valid, superseded };
  std::string openSession(const std::string& uid);
  SessionState session(const std::string& token, std::string* uid) const;
  void closeSession(const std::string& token);
  void supersedeSessions(const std::string& uid, const std::string& keep = "");

  // Text-message codes, made here, one live code per number and purpose.
  enum class CodeSend { sent, tooSoon };
  CodeSend sendCode(const std::string& tel, const std::string& purpose);
  enum class CodeCheck { ok, wrong, none };  // none: never sent, expired or used up
  CodeCheck checkCode(const std::string& tel, const std::string& purpose, const std::string& code, bool consume);
  const std::vector<TextMessage>& textMessages() const { return messages_; }

  Post* post(const std::string& p_id);
  Post& addPost(Post post);
  const std::deque<Post>& posts() const { return posts_; }
  const std::deque<Account>& accounts() const { return accounts_; }
  // The user's posts that are not deleted, oldest first.
  std::vector<const Post*> postsOf(const std::string& uid) const;

  // The total mileage the server keeps for a vehicle (km, as the server
  // stores it: a number or a text); null when it keeps none.
  nlohmann::json vehicleMileage(const std::string& wnumber) const;
  void setVehicleMileage(const std::string& wnumber, nlohmann::json km) { mileages_[wnumber] = std::move(km); }

  Certification* certification(const std::string& wnumber);
  void addCertification(Certification certification) { certifications_.push_back(std::move(certification)); }
  void removeCertification(const std::string& wnumber);
  int64_t certificationCount(const std::string& uid) const;

  void fileReport(FiledReport report) { reports_.push_back(std::move(report)); }
  const std::vector<FiledReport>& reports() const { return reports_; }

  // Files the riders uploaded, served back under "uploads/<name>".
  std::string storeUpload(const std::vector<uint8_t>& bytes, const std::string& extension);
  const std::vector<uint8_t>* upload(const std::string& name) const;

  static std::string randomHex(size_t bytes);

  // Comments, praises, messages, letters and the small community records;
  // the points mall's goods, addresses, orders and lottery.
  CommunityState community;
  MallState mall;

 private:
  struct LiveCode {
    std::string code;
    NSTimeInterval sentAt = 0;
    int wrongTries = 0;
    bool used = false;
  };
  struct Session {
    std::string uid;
    bool superseded = false;
  };

  std::deque<Account> accounts_;  // a deque: pointers to accounts stay good as it grows
  std::map<std::string, std::string> outsideIds_;  // "service:openid" -> uid
  std::map<std::string, Session> sessions_;
  std::map<std::string, LiveCode> codes_;  // "purpose:tel"
  std::vector<TextMessage> messages_;
  std::deque<Post> posts_;
  std::vector<Certification> certifications_;
  std::map<std::string, nlohmann::json> mileages_;
  std::vector<FiledReport> reports_;
  std::map<std::string, std::vector<uint8_t>> uploads_;
  int64_t nextUid_ = 20001;
  int64_t nextPost_ = 1;
};

}  // namespace zv::sim
