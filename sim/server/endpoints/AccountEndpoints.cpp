// Logins by password and by outside service, registration and logout.
#include <algorithm>
#include <cctype>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// The first match wins, in the order username, email, phone number.
std::optional<Account> accountByLogin(ServerState& state, const std::string& name) {
  if (auto account = state.accounts.byName(name)) return account;
  if (auto account = state.accounts.byEmail(name)) return account;
  return state.accounts.byTel(name);
}

// Shared by login and registration, which differ only in the success code. Each call opens a new
// session for the account.
EndpointReply loggedIn(ServerState& state, const Account& account, const std::string& code) {
  EndpointReply reply = EndpointReply::withCode(code);
  reply.extra = endpoint::userRecord(account);
  reply.withSession(state.sessions.open(account.uid));
  return reply;
}

// Tells an unknown member ("02") from a wrong password ("03"); the session is opened only after
// both checks pass.
EndpointReply login(EndpointContext& c) {
  if (c.anyMissing({"username", "password"})) return EndpointReply::withCode("01");
  const auto account = accountByLogin(c.state, c.field("username"));
  if (!account) return EndpointReply::withCode("02");
  if (!AccountTable::checkPassword(*account, c.field("password"))) return EndpointReply::withCode("03");
  return loggedIn(c.state, *account, "04");
}

// The first rule that fails picks the code, so the order of the checks shapes the reply: a
// five-byte password gets "02" even when password2 differs as well.
EndpointReply registration(EndpointContext& c) {
  if (c.anyMissing({"username", "email", "password", "password2"})) return EndpointReply::withCode("01");
  const std::string username = c.field("username");
  const std::string password = c.field("password");
  // size() counts bytes, not characters: seven characters of three bytes each make 21 and are
  // refused.
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("02");
  if (password != c.field("password2")) return EndpointReply::withCode("03");
  if (username.size() < 6 || username.size() > 20) return EndpointReply::withCode("05");
  // The cast matters: isalnum is undefined for negative values, which a plain char can have for
  // bytes above 127.
  if (!std::all_of(username.begin(), username.end(),
                   [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; })) {
    return EndpointReply::withCode("04");
  }
  if (c.state.accounts.byName(username)) return EndpointReply::withCode("06");
  const std::string email = c.field("email");
  if (c.state.accounts.byEmail(email)) return EndpointReply::withCode("07");
  if (!endpoint::isEmail(email)) return EndpointReply::withCode("08");
  Account account;
  account.username = username;
  account.email = email;
  AccountTable::hashPassword(account, password);
  // The session is opened for the account that add returns; the local one has been moved from.
  return loggedIn(c.state, c.state.accounts.add(std::move(account)), "09");
}

// An outside service's login: the service vouches for the open id with the
// access token it issued for that account (sim/server/endpoints/
// OutsideServiceEndpoints.cpp); a new id gets an account of its own.
struct OutsideService {
  const char* action;
  const char* service;
  const char* idField;
};
// One row for each login action; outsideLogin is the common handler. The array must outlive the
// registry's handlers, which refer to its rows.
constexpr OutsideService kOutsideServices[] = {
    {"Wechat/login", "wechat", "openid"},
    {"QQ/login", "qq", "openid"},
    {"Facebook/login", "facebook", "userid"},
    {"VarnetLogin/login", "varnet", "userid"},
};

EndpointReply outsideLogin(EndpointContext& c, const OutsideService& service) {
  const std::string openid = c.field(service.idField);
  if (openid.empty() || c.field("token").empty()) return EndpointReply::withCode("03");
  // The token must belong to this service and to the very id the form names; a token kept for
  // another id gets "02".
  if (c.state.outsideTokens.openidOf(service.service, c.field("token")) != openid) return EndpointReply::withCode("02");
  auto account = c.state.accounts.byOutsideId(service.service, openid);
  if (!account) {
    Account fresh;
    // The uid is taken before the account is added because the username is built from it: uid 57
    // through wechat becomes "wechat_57".
    fresh.uid = c.state.accounts.newUid();
    fresh.username = std::string(service.service) + "_" + fresh.uid;
    // The service's picture of the rider, which the app copies to the server.
    fresh.avatar = c.baseAddress + "files/avatar_sample.png";
    fresh.avatarstatus = 0;
    account = c.state.accounts.add(std::move(fresh));
    // Lets the next login find this account through byOutsideId; without the link each login would
    // make another account.
    c.state.accounts.linkOutsideId(service.service, openid, account->uid);
  }
  EndpointReply reply = EndpointReply::withCode("01", endpoint::userRecord(*account));
  reply.withSession(c.state.sessions.open(account->uid));
  return reply;
}

}  // namespace

void registerAccountEndpoints(EndpointRegistry& registry) {
  registry.add("Member/login", EndpointAccess::open, login);
  registry.add("Member/register", EndpointAccess::open, registration);
  // The loop variable must stay a reference: the handler captures it by reference, and a copy
  // would be gone once the loop moves on.
  for (const auto& service : kOutsideServices) {
    registry.add(service.action, EndpointAccess::open,
                 [&service](EndpointContext& c) { return outsideLogin(c, service); });
  }
  // Ends the request's session, when it has one.
  registry.add("Logout/logout", EndpointAccess::open, [](EndpointContext& c) {
    // The reply is "01" whether or not there was a session to close.
    c.state.sessions.close(c.sessionToken);
    return EndpointReply::withCode("01");
  });
}

}  // namespace zv::sim
