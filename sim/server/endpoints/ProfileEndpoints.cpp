// The profile and its edits, sign-in, levels and points, unread counts and
// the app-version questions. Everything but the force-update question acts
// for the session's user.
#include <sstream>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

EndpointReply profileInfo(const Account& account) {
  nlohmann::json data = account.profile;
  const nlohmann::json record = endpoint::userRecord(account);
  for (const auto& [key, value] : record.items()) data[key] = value;
  return EndpointReply::withCode("02", std::move(data));
}

EndpointReply completeAccount(EndpointContext& c) {
  if (c.anyMissing({"username", "password", "repassword", "email"})) return EndpointReply::withCode("02");
  const std::string password = c.field("password");
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("repassword")) return EndpointReply::withCode("05");
  const Account* named = c.state.accountByName(c.field("username"));
  if (named && named->uid != c.user->uid) return EndpointReply::withCode("03");
  const std::string email = c.field("email");
  if (!endpoint::isEmail(email)) return EndpointReply::withCode("06");
  const Account* mailed = c.state.accountByEmail(email);
  if (mailed && mailed->uid != c.user->uid) return EndpointReply::withCode("07");
  c.user->username = c.field("username");
  c.user->email = email;
  ServerState::setPassword(*c.user, password);
  return EndpointReply::withCode("01");
}

EndpointReply changePassword(EndpointContext& c) {
  if (c.anyMissing({"password", "newpassword", "renewpassword"})) return EndpointReply::withCode("02");
  if (!ServerState::checkPassword(*c.user, c.field("password"))) return EndpointReply::withCode("08");
  const std::string password = c.field("newpassword");
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("renewpassword")) return EndpointReply::withCode("05");
  ServerState::setPassword(*c.user, password);
  c.state.supersedeSessions(c.user->uid, c.sessionToken);  // other devices sign in again
  return EndpointReply::withCode("01");
}

EndpointReply profile(EndpointContext& c) {
  const std::string action = c.field("action");
  if (action == "getinfo") return profileInfo(*c.user);
  if (action == "username") return completeAccount(c);
  if (action == "password") return changePassword(c);
  if (action == "realname" || action == "field2" || action == "gender") {
    if (c.field(action).empty()) return EndpointReply::withCode("02");
    c.user->profile[action] = c.field(action);
    return EndpointReply::withCode("01");
  }
  if (action == "birth") {
    if (c.anyMissing({"birthyear", "birthmonth", "birthday"})) return EndpointReply::withCode("02");
    for (const char* key : {"birthyear", "birthmonth", "birthday"}) c.user->profile[key] = c.field(key);
    return EndpointReply::withCode("01");
  }
  return EndpointReply::withCode("02");
}

int64_t today() { return static_cast<int64_t>(Clock::now() / 86400); }

EndpointReply attend(EndpointContext& c) {
  if (c.user->lastAttendDay == today()) return EndpointReply::withCode("02");
  c.user->lastAttendDay = today();
  c.user->points += 5;
  return EndpointReply::withCode("01", {{"integral", "5"}});
}

EndpointReply attendStatus(EndpointContext& c) {
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["is_attend"] = c.user->lastAttendDay == today() ? "1" : "0";
  return reply;
}

EndpointReply versionReport(EndpointContext& c) {
  const std::string version = c.field("version");
  if (version.empty()) return EndpointReply::withCode("02");
  auto& reported = c.user->reportedVersions;
  if (std::find(reported.begin(), reported.end(), version) != reported.end()) return EndpointReply::withCode("03");
  reported.push_back(version);
  c.user->points += 10;
  return EndpointReply::withCode("01", {{"integral", "10"}});
}

std::vector<int64_t> versionParts(const std::string& version) {
  std::vector<int64_t> parts;
  std::istringstream in(version);
  std::string piece;
  while (std::getline(in, piece, '.')) parts.push_back(std::atoll(piece.c_str()));
  return parts;
}

// Code 1: this version must be updated before the app may be used.
EndpointReply forceUpdate(EndpointContext& c) {
  const std::string version = c.field("version");
  if (version.empty()) return EndpointReply::withCode("03");
  const std::string minimum = c.fixture.value("_min_version", std::string("0"));
  return EndpointReply::withCode(versionParts(version) < versionParts(minimum) ? "01" : "02");
}

}  // namespace

void registerProfileEndpoints(EndpointRegistry& registry) {
  registry.add("Index/newprofile", EndpointAccess::session, profile);
  registry.add("Attend/attend", EndpointAccess::session, attend);
  registry.add("Attend/attend_status", EndpointAccess::session, attendStatus);
  registry.add("Points/my_level", EndpointAccess::session, [](EndpointContext&) { return EndpointReply::fixtureFile(); });
  registry.add("Points/my_points_record", EndpointAccess::session,
               [](EndpointContext&) { return EndpointReply::fixtureFile(); });
  registry.add("News/unread", EndpointAccess::session,
               [](EndpointContext& c) { return EndpointReply::withCode("01", c.user->unread); });
  registry.add("Upgradeaddpoint/index", EndpointAccess::session, versionReport);
  registry.add("Upgrade/force", EndpointAccess::open, forceUpdate);
}

}  // namespace zv::sim
