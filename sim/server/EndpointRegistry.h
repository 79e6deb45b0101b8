#pragma once

#include <functional>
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
  // The account of the request's session: set for endpoints that need one.
  // Who a request acts for comes from here, never from a "uid" field.
  Account* user = nullptr;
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
  // Hands the client the session cookie.
  EndpointReply& withSession(const std::string& token);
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

// Every area above.
void registerAllEndpoints(EndpointRegistry& registry);

// Shared checks of the endpoints.
namespace endpoint {
bool isPhoneNumber(const std::string& text);  // optional "+", 6 to 15 digits
bool isEmail(const std::string& text);
bool isSerialNumber(const std::string& text);  // 14 letters and digits
// The user record the logins hand back.
nlohmann::json userRecord(const Account& account);
// The width and height of a PNG, JPEG or GIF picture; nullopt for anything else.
std::optional<std::pair<int, int>> pictureSize(const std::vector<uint8_t>& bytes);
}  // namespace endpoint

}  // namespace zv::sim
