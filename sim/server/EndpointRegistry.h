#pragma once

#include <functional>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/server/ApiServer.h"
#include "sim/server/ServerState.h"

namespace zv::sim {

// The session travels in this cookie, set by every reply that logs a user in.
inline constexpr const char* kSessionCookie = "PHPSESSID";

// What an endpoint that works on the server's state sees of one request.
struct EndpointContext {
  const ReceivedRequest& request;
  ServerState& state;
  // The account of the request's session as it was when the request came:
  // set for endpoints that need one. Who a request acts for comes from here,
  // never from a "uid" field. Changes go through state's tables.
  const Account* user = nullptr;
  std::string sessionToken;
  std::string baseAddress;  // "http://127.0.0.1:<port>/"
  // The action's fixture file (null when there is none): reply texts and
  // settings of the endpoint.
  nlohmann::json fixture;

  // The field's text ("" when absent).
  std::string field(const std::string& name) const { return request.field(name).value_or(""); }
  // True when any of the fields is absent or empty.
  bool anyMissing(std::initializer_list<const char*> names) const;
};

// The reply of an endpoint: the envelope's code, its "data" (none when null)
// and further top-level keys. "desc" is the fixture's text for the code
// ("_codes" of <Controller>/<action>.json) unless given.
struct EndpointReply {
  std::string code;
  nlohmann::json data;
  nlohmann::json extra = nlohmann::json::object();
  std::optional<std::string> desc;
  std::vector<std::pair<std::string, std::string>> headers;

  // Set: the reply is the action's fixture file as it stands.
  bool fromFixture = false;

  static EndpointReply withCode(std::string code, nlohmann::json data = nullptr);
  static EndpointReply fixtureFile();
  // Hands the client the session cookie, good until the session expires.
  EndpointReply& withSession(const SessionTable::Opened& session);
};

enum class EndpointAccess {
  open,     // anyone
  session,  // a logged-in session: without one "1003", after a login elsewhere "1004"
};

using EndpointHandler = std::function<EndpointReply(EndpointContext& context)>;

// Actions answered by code rather than by a fixture file. Each server area
// registers its actions in a file of its own (sim/server/endpoints/<Area>.cpp)
// from a function listed in registerAllEndpoints.
class EndpointRegistry {
 public:
  struct Entry {
    EndpointAccess access;
    EndpointHandler handler;
  };

  void add(const std::string& action, EndpointAccess access, EndpointHandler handler);
  const Entry* find(const std::string& action) const;
  std::vector<std::string> actions() const;

 private:
  std::map<std::string, Entry> entries_;
};

void registerAccountEndpoints(EndpointRegistry& registry);      // Member, outside logins, Logout
void registerPhoneCodeEndpoints(EndpointRegistry& registry);    // TelLogin, Findpwd
void registerProfileEndpoints(EndpointRegistry& registry);      // Index/newprofile, Attend, Points, News/unread, versions
void registerCertificationEndpoints(EndpointRegistry& registry);  // Index/auth, Index/authcount, Delauth
void registerUploadEndpoints(EndpointRegistry& registry);       // Avatar, Circle/upload_new, Bug/upload, BlackBox
void registerCircleEndpoints(EndpointRegistry& registry);       // moderation, posts, user pages
void registerFeedbackEndpoints(EndpointRegistry& registry);     // Bug/type, Bug/add
void registerMileageEndpoints(EndpointRegistry& registry);      // ConnectMedal/syncmileage
void registerPostEndpoints(EndpointRegistry& registry);         // one post, comments, praises, feeds
void registerNewsEndpoints(EndpointRegistry& registry);         // the comments and praises addressed to a member
void registerSearchEndpoints(EndpointRegistry& registry);       // searches, talk bans
void registerLetterEndpoints(EndpointRegistry& registry);       // Letter
void registerMallEndpoints(EndpointRegistry& registry);         // Zpointstore: goods, addresses, orders
void registerLotteryEndpoints(EndpointRegistry& registry);      // Zpointstore: the lottery
void registerPointsEndpoints(EndpointRegistry& registry);       // Points, App/app: history, level, draw keys
void registerMapPushEndpoints(EndpointRegistry& registry);      // Position, Generalize, PushNumber
// The outside services behind the kits: "/outside/<service>/account" and
// "/authorize", the partner's "/outside/varnet/user/profile". Registered by
// path: they lie outside the API's actions.
void registerOutsideServiceEndpoints(EndpointRegistry& registry);

// Every area above.
void registerAllEndpoints(EndpointRegistry& registry);

// Shared checks of the endpoints.
namespace endpoint {
bool isPhoneNumber(const std::string& text);  // optional "+", 6 to 15 digits
bool isEmail(const std::string& text);
bool isSerialNumber(const std::string& text);  // 14 letters and digits
// Contact details as the server shows them to a client that has not proved
// who it is: "a***@x.com", "138****5678"; empty stays empty.
std::string maskedEmail(const std::string& email);
std::string maskedPhone(const std::string& tel);
// The user record the logins hand back.
nlohmann::json userRecord(const Account& account);
// Changes the session user's points and writes the change into their
// history ("Points/my_points_record"): earned for a positive delta, spent
// for a negative one.
void changePoints(EndpointContext& context, int64_t delta, const std::string& description);
// A picture's address: a seed's path below the server's own address; a full
// address (or none) as it stands.
std::string pictureAddress(const std::string& path, const std::string& baseAddress);
// The width and height of a PNG, JPEG or GIF picture; nullopt for anything else.
std::optional<std::pair<int, int>> pictureSize(const std::vector<uint8_t>& bytes);

// Community rights by group: moderators (1, 2, 3) set essence and delete
// others' comments; 1 and 2 also stick posts and ban members from talking.
bool mayModerate(const Account& account);
bool mayStick(const Account& account);
// Whole seconds since 1970 as text.
std::string timeText(NSTimeInterval time);
// A page number of the request's "page" field (1 when empty); nullopt when
// it is no number from 1 up.
std::optional<size_t> pageNumber(const EndpointContext& context);
// The elements of one page, and whether a further page follows.
template <class T>
std::pair<std::vector<T>, bool> pageOf(const std::vector<T>& all, size_t page, size_t pageSize) {
  const size_t start = (page - 1) * pageSize;
  if (start >= all.size()) return {{}, false};
  const size_t end = std::min(all.size(), start + pageSize);
  return {std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(start), all.begin() + static_cast<std::ptrdiff_t>(end)),
          end < all.size()};
}
// The images of a post: its image list text as entries with "img",
// "thumb_img", "height" and "width". Pictures of this server are kept by
// their path ("uploads/...", "samples/...") and handed out below the base
// address the request came to, so they outlive a change of port.
nlohmann::json imageList(const std::string& img, const std::string& baseAddress);
// An image list text as the client sent it, with this server's addresses
// turned into paths for keeping; entries that are not four parts are dropped.
std::string storedImageList(const std::string& img, const std::string& baseAddress);
size_t imageCount(const std::string& img);
// A post as the feeds, the detail and the searches show it, with its
// praises and comments.
nlohmann::json postRecord(ServerState& state, const Post& post, const std::string& baseAddress);
// A member as the searches show one.
nlohmann::json memberRecord(const Account& account);
}  // namespace endpoint

}  // namespace zv::sim
