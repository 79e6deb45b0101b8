// The profile and its edits, sign-in, levels and points, unread counts and
// the app-version questions. Everything but the force-update question acts
// for the session's user.
#include <sstream>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// The stored profile with the account's own record laid over it. Success is "02" here, while the
// edits below answer "01".
EndpointReply profileInfo(const Account& account) {
  nlohmann::json data = account.profile;
  const nlohmann::json record = endpoint::userRecord(account);
  // The record is written second, so on a shared key the account's value replaces the one in the
  // profile.
  for (const auto& [key, value] : record.items()) data[key] = value;
  return EndpointReply::withCode("02", std::move(data));
}

// Every check comes before the first write, so a refused request leaves name, email and password
// as they were. Comparing uids lets members send their own current name or email again without
// being told it is taken.
EndpointReply completeAccount(EndpointContext& c) {
  if (c.anyMissing({"username", "password", "repassword", "email"})) return EndpointReply::withCode("02");
  const std::string password = c.field("password");
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("repassword")) return EndpointReply::withCode("05");
  const auto named = c.state.accounts.byName(c.field("username"));
  if (named && named->uid != c.user->uid) return EndpointReply::withCode("03");
  const std::string email = c.field("email");
  if (!endpoint::isEmail(email)) return EndpointReply::withCode("06");
  const auto mailed = c.state.accounts.byEmail(email);
  if (mailed && mailed->uid != c.user->uid) return EndpointReply::withCode("07");
  c.state.accounts.setNames(c.user->uid, c.field("username"), email);
  c.state.accounts.setPassword(c.user->uid, password);
  return EndpointReply::withCode("01");
}

// The current password is checked before the new one is looked at. Unlike recoveryReset, this
// hands the request's own token to supersede, so the device making the change stays signed in.
EndpointReply changePassword(EndpointContext& c) {
  if (c.anyMissing({"password", "newpassword", "renewpassword"})) return EndpointReply::withCode("02");
  if (!AccountTable::checkPassword(*c.user, c.field("password"))) return EndpointReply::withCode("08");
  const std::string password = c.field("newpassword");
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("renewpassword")) return EndpointReply::withCode("05");
  c.state.accounts.setPassword(c.user->uid, password);
  c.state.sessions.supersede(c.user->uid, c.sessionToken);  // other devices sign in again
  return EndpointReply::withCode("01");
}

EndpointReply profile(EndpointContext& c) {
  const std::string action = c.field("action");
  if (action == "getinfo") return profileInfo(*c.user);
  if (action == "username") return completeAccount(c);
  if (action == "password") return changePassword(c);
  // The action names both the form field and the profile key: action "gender" stores the field
  // "gender" under "gender". This fixed list is what keeps a client from writing a key of its own
  // choosing.
  if (action == "realname" || action == "field2" || action == "gender") {
    if (c.field(action).empty()) return EndpointReply::withCode("02");
    // setProfile is given a whole profile, so the edit is made on a copy of the current one;
    // passing just the changed key would not carry the others along.
    nlohmann::json profile = c.user->profile;
    profile[action] = c.field(action);
    c.state.accounts.setProfile(c.user->uid, profile);
    return EndpointReply::withCode("01");
  }
  // The three parts are required together and saved in one call, so a birth date is never half
  // updated.
  if (action == "birth") {
    if (c.anyMissing({"birthyear", "birthmonth", "birthday"})) return EndpointReply::withCode("02");
    nlohmann::json profile = c.user->profile;
    for (const char* key : {"birthyear", "birthmonth", "birthday"}) profile[key] = c.field(key);
    c.state.accounts.setProfile(c.user->uid, profile);
    return EndpointReply::withCode("01");
  }
  return EndpointReply::withCode("02");
}

// The number of whole 86400-unit days on the clock: 172799 gives 1 and 172800 gives 2. The day
// turns at those multiples, whatever the rider's time zone.
int64_t today() { return static_cast<int64_t>(Clock::now() / 86400); }

// Pays 5 points once per day number. The day is recorded before the points are added, and a later
// request that finds today's number there gets "02".
EndpointReply attend(EndpointContext& c) {
  if (c.user->lastAttendDay == today()) return EndpointReply::withCode("02");
  c.state.accounts.setLastAttendDay(c.user->uid, today());
  endpoint::changePoints(c, 5, "Daily sign-in");
  return EndpointReply::withCode("01", {{"integral", "5"}});
}

// The reply code is "01" either way; the answer is in "is_attend". It uses the same test as
// attend, so the two must change together.
EndpointReply attendStatus(EndpointContext& c) {
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["is_attend"] = c.user->lastAttendDay == today() ? "1" : "0";
  return reply;
}

// The points hang on addReportedVersion accepting the version; when it refuses, the reply is "03"
// and the balance is untouched.
EndpointReply versionReport(EndpointContext& c) {
  const std::string version = c.field("version");
  if (version.empty()) return EndpointReply::withCode("02");
  if (!c.state.accounts.addReportedVersion(c.user->uid, version)) return EndpointReply::withCode("03");
  endpoint::changePoints(c, 10, "New app version");
  return EndpointReply::withCode("01", {{"integral", "10"}});
}

// Splits at the dots into numbers, so that 2.10 ranks above 2.9, which a text comparison would get
// wrong. A piece that does not start with a number counts as 0: "2.x.3" gives 2, 0, 3.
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
  // Without a minimum in the fixture, "0" stands in, and no ordinary version is below it, so no
  // update is forced.
  const std::string minimum = c.fixture.value("_min_version", std::string("0"));
  // Vectors compare part by part from the left: {2, 9, 5} is below {2, 10} because 9 < 10. An
  // equal version is not below the minimum and gets "02".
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
               [](EndpointContext& c) { return EndpointReply::withCode("01", c.user->unread.record()); });
  registry.add("Upgradeaddpoint/index", EndpointAccess::session, versionReport);
  // Open because the answer needs just the version sent and the fixture, not c.user.
  registry.add("Upgrade/force", EndpointAccess::open, forceUpdate);
}

}  // namespace zv::sim
