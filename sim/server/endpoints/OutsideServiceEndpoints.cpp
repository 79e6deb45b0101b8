// The outside services the kits sign riders in with (WeChat, QQ, Facebook,
// Weibo and the partner's passport), as the stand-in server plays them: each
// knows one account signed in on the phone (its fixture's "_account") and
// issues access tokens for it, which the app's outside logins then carry.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

constexpr const char* kServices[] = {"wechat", "qq", "facebook", "weibo", "varnet"};

// The service's account on the phone, its picture as a full address.
nlohmann::json phoneAccount(const EndpointContext& c) {
  nlohmann::json account = c.fixture.is_object() ? c.fixture.value("_account", nlohmann::json()) : nlohmann::json();
  if (!account.is_object()) return nullptr;
  const std::string icon = account.value("icon", "");
  if (!icon.empty() && icon.rfind("http", 0) != 0) account["icon"] = c.baseAddress + icon;
  return account;
}

EndpointReply account(EndpointContext& c) {
  const nlohmann::json known = phoneAccount(c);
  if (known.is_null()) return EndpointReply::withCode("02");
  return EndpointReply::withCode("01", known);
}

// The rider allowed the app: a token for the phone's account, and only for it.
EndpointReply authorize(EndpointContext& c, const std::string& service) {
  if (c.anyMissing({"openid", "client_id"})) return EndpointReply::withCode("03");
  const nlohmann::json known = phoneAccount(c);
  if (known.is_null() || known.value("openid", "") != c.field("openid")) return EndpointReply::withCode("02");
  const std::string token = c.state.outsideTokens.issue(service, c.field("openid"), c.field("client_id"));
  return EndpointReply::withCode("01", {{"token", token}});
}

// The partner's profile of the token's account.
EndpointReply varnetProfile(EndpointContext& c) {
  if (c.anyMissing({"clientId", "access_token"})) return EndpointReply::withCode("03");
  const auto openid = c.state.outsideTokens.openidOf("varnet", c.field("access_token"));
  if (!openid) return EndpointReply::withCode("02");
  const nlohmann::json known = phoneAccount(c);
  const std::string icon = known.is_object() && known.value("openid", "") == *openid ? known.value("icon", "") : "";
  return EndpointReply::withCode("01", {{"userId", *openid}, {"vqliaoIcon_orig", icon}});
}

}  // namespace

void registerOutsideServiceEndpoints(EndpointRegistry& registry) {
  for (const char* name : kServices) {
    const std::string service = name;
    const std::string base = "/outside/" + service + "/";
    registry.add(base + "account", EndpointAccess::open, account);
    registry.add(base + "authorize", EndpointAccess::open,
                 [service](EndpointContext& c) { return authorize(c, service); });
  }
  registry.add("/outside/varnet/user/profile", EndpointAccess::open, varnetProfile);
}

}  // namespace zv::sim
