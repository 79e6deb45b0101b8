// Codes by text message: the phone login and the password recovery. The
// server makes every code itself and sends it to the number; a code the
// client puts in its request is never used.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

EndpointReply phoneLogin(EndpointContext& c) {
  const std::string tel = c.field("tel");
  if (c.request.field("send_code")) {
    if (!endpoint::isPhoneNumber(tel)) return EndpointReply::withCode("00");
    return EndpointReply::withCode(c.state.sendCode(tel, "login") == ServerState::CodeSend::sent ? "01" : "02");
  }
  if (tel.empty() || c.field("code").empty()) return EndpointReply::withCode("00");
  switch (c.state.checkCode(tel, "login", c.field("code"), true)) {
    case ServerState::CodeCheck::none: return EndpointReply::withCode("03");
    case ServerState::CodeCheck::wrong: return EndpointReply::withCode("01");
    case ServerState::CodeCheck::ok: break;
  }
  Account* account = c.state.accountByTel(tel);
  if (!account) {
    Account fresh;
    fresh.uid = c.state.newUid();
    fresh.tel = tel;
    fresh.username = c.state.accountByName(tel) ? "rider_" + fresh.uid : tel;
    account = &c.state.addAccount(std::move(fresh));
  }
  EndpointReply reply = EndpointReply::withCode(
      "02", {{"uid", account->uid}, {"username", account->username}, {"groupid", std::to_string(account->groupid)}});
  reply.withSession(c.state.openSession(account->uid));
  return reply;
}

Account* accountOf(EndpointContext& c) {
  const std::string name = c.field("username");
  if (Account* account = c.state.accountByTel(name)) return account;
  return c.state.accountByName(name);
}

EndpointReply recoverySend(EndpointContext& c) {
  if (c.field("username").empty()) return EndpointReply::withCode("03");
  Account* account = accountOf(c);
  if (!account) return EndpointReply::withCode("04");
  if (!endpoint::isPhoneNumber(account->tel)) return EndpointReply::withCode("02");
  return EndpointReply::withCode(c.state.sendCode(account->tel, "findpwd") == ServerState::CodeSend::sent ? "01" : "05");
}

EndpointReply recoveryCheck(EndpointContext& c) {
  if (c.anyMissing({"username", "code"})) return EndpointReply::withCode("03");
  Account* account = accountOf(c);
  if (!account) return EndpointReply::withCode("04");
  switch (c.state.checkCode(account->tel, "findpwd", c.field("code"), false)) {
    case ServerState::CodeCheck::none: return EndpointReply::withCode("03");
    case ServerState::CodeCheck::wrong: return EndpointReply::withCode("02");
    case ServerState::CodeCheck::ok: return EndpointReply::withCode("01");
  }
  return EndpointReply::withCode("03");
}

EndpointReply recoveryReset(EndpointContext& c) {
  Account* account = c.field("username").empty() ? nullptr : accountOf(c);
  if (!account) return EndpointReply::withCode("02");
  const std::string password = c.field("password");
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("repassword")) return EndpointReply::withCode("05");
  if (c.field("code").empty()) return EndpointReply::withCode("03");
  switch (c.state.checkCode(account->tel, "findpwd", c.field("code"), true)) {
    case ServerState::CodeCheck::none: return EndpointReply::withCode("03");
    case ServerState::CodeCheck::wrong: return EndpointReply::withCode("06");
    case ServerState::CodeCheck::ok: break;
  }
  ServerState::setPassword(*account, password);
  // A new password ends the sessions the old one opened.
  c.state.supersedeSessions(account->uid);
  return EndpointReply::withCode("01");
}

}  // namespace

void registerPhoneCodeEndpoints(EndpointRegistry& registry) {
  registry.add("TelLogin/login", EndpointAccess::open, phoneLogin);
  registry.add("Findpwd/send", EndpointAccess::open, recoverySend);
  registry.add("Findpwd/jiaoyan", EndpointAccess::open, recoveryCheck);
  registry.add("Findpwd/findpwdCode", EndpointAccess::open, recoveryReset);
}

}  // namespace zv::sim
