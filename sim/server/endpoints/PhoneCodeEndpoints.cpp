// Codes by text message: the phone login and the password recovery. The
// server makes every code itself and sends it to the number; a code the
// client puts in its request is never used.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// One action serves both steps of the login. A request that carries "send_code", even empty, only
// texts a code; otherwise "tel" and "code" must both be there. The reply codes change meaning
// between the steps: "01" is a code sent in the first but a wrong code in the second, where "02"
// is the success.
EndpointReply phoneLogin(EndpointContext& c) {
  const std::string tel = c.field("tel");
  if (c.request.field("send_code")) {
    if (!endpoint::isPhoneNumber(tel)) return EndpointReply::withCode("00");
    return EndpointReply::withCode(c.state.sendCode(tel, "login") ? "01" : "02");
  }
  if (tel.empty() || c.field("code").empty()) return EndpointReply::withCode("00");
  switch (c.state.codes.check(tel, "login", c.field("code"), true)) {
    case TextCodeTable::Check::none: return EndpointReply::withCode("03");
    case TextCodeTable::Check::wrong: return EndpointReply::withCode("01");
    case TextCodeTable::Check::ok: break;
  }
  // The number is proven by now, so one without an account gets a new one here instead of an
  // error.
  auto account = c.state.accounts.byTel(tel);
  if (!account) {
    Account fresh;
    fresh.uid = c.state.accounts.newUid();
    fresh.tel = tel;
    // The number doubles as the username unless another account already bears it as a name; then
    // uid 57, say, becomes "rider_57". accountOf looks accounts up by name, so two must not share
    // one.
    fresh.username = c.state.accounts.byName(tel) ? "rider_" + fresh.uid : tel;
    account = c.state.accounts.add(std::move(fresh));
  }
  EndpointReply reply = EndpointReply::withCode(
      "02", {{"uid", account->uid}, {"username", account->username}, {"groupid", std::to_string(account->groupid)}});
  reply.withSession(c.state.sessions.open(account->uid));
  return reply;
}

// The phone number wins over the username: if one member's name equals another's number, the
// number's owner is found. All three recovery steps go through here, so they agree on the account.
std::optional<Account> accountOf(EndpointContext& c) {
  const std::string name = c.field("username");
  if (auto account = c.state.accounts.byTel(name)) return account;
  return c.state.accounts.byName(name);
}

EndpointReply recoverySend(EndpointContext& c) {
  if (c.field("username").empty()) return EndpointReply::withCode("03");
  const auto account = accountOf(c);
  if (!account) return EndpointReply::withCode("04");
  if (!endpoint::isPhoneNumber(account->tel)) return EndpointReply::withCode("02");
  if (!c.state.sendCode(account->tel, "findpwd")) return EndpointReply::withCode("05");
  // Where the code went, masked: anyone may ask for a name's code.
  return EndpointReply::withCode(
      "01", {{"tel", endpoint::maskedPhone(account->tel)}, {"email", endpoint::maskedEmail(account->email)}});
}

EndpointReply recoveryCheck(EndpointContext& c) {
  if (c.anyMissing({"username", "code"})) return EndpointReply::withCode("03");
  const auto account = accountOf(c);
  if (!account) return EndpointReply::withCode("04");
  // The last argument is false here and true in recoveryReset, which checks the same code again.
  // This step must leave the code usable for that one.
  switch (c.state.codes.check(account->tel, "findpwd", c.field("code"), false)) {
    case TextCodeTable::Check::none: return EndpointReply::withCode("03");
    case TextCodeTable::Check::wrong: return EndpointReply::withCode("02");
    case TextCodeTable::Check::ok: return EndpointReply::withCode("01");
  }
  // Reached only by a result no case names; without it the function could end without returning a
  // value.
  return EndpointReply::withCode("03");
}

EndpointReply recoveryReset(EndpointContext& c) {
  const auto account = c.field("username").empty() ? std::nullopt : accountOf(c);
  if (!account) return EndpointReply::withCode("02");
  const std::string password = c.field("password");
  // Both ends are allowed, and size() counts bytes, not characters: six two-byte letters count as
  // 12.
  if (password.size() < 6 || password.size() > 20) return EndpointReply::withCode("04");
  if (password != c.field("repassword")) return EndpointReply::withCode("05");
  if (c.field("code").empty()) return EndpointReply::withCode("03");
  // The code is checked last, so a password refused above never gets as far as using it, and the
  // rider can try again with the same code.
  switch (c.state.codes.check(account->tel, "findpwd", c.field("code"), true)) {
    case TextCodeTable::Check::none: return EndpointReply::withCode("03");
    case TextCodeTable::Check::wrong: return EndpointReply::withCode("06");
    case TextCodeTable::Check::ok: break;
  }
  c.state.accounts.setPassword(account->uid, password);
  // A new password ends the sessions the old one opened.
  c.state.sessions.supersede(account->uid);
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
