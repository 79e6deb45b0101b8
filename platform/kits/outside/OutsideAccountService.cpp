/*
 * Carries out an outside login in three steps: it fetches the phone's account, asks the user on
 * the sheet, then requests a token for that account. Each step starts from the callback of the one
 * before, with the address, client id, account and done captured by value, so nothing is kept in
 * the class between calls. Both replies pass through accepted, which separates a usable "data"
 * object from a refusal. Transport errors go to done unchanged.
 */
#include "platform/kits/outside/OutsideAccountService.h"

#include <cstdlib>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/outside/AuthorizationSheet.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"

namespace zv {

namespace {

using Done = OutsideAccountService::Done;

std::shared_ptr<AFHTTPRequestOperationManager> jsonClient() {
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFJSONResponseSerializer::serializer());
  return manager;
}

// The service's answer: its "data" object when the code is "01", else the
// error it stands for.
std::optional<nlohmann::json> accepted(const AFResponseObject& object, NSError* error) {
  const nlohmann::json* reply = object.json();
  // The object check comes first because value() throws on other JSON types. A missing code
  // becomes null, and a number 1 does not equal the string "01", so both are refusals.
  if (reply && reply->is_object() && reply->value("code", nlohmann::json()) == "01") {
    const nlohmann::json data = reply->value("data", nlohmann::json());
    if (data.is_object()) return data;
  }
  // Also reached when the code is "01" but "data" is not an object; the reply's own text replaces
  // this one when it is a string.
  std::string desc = "the service refused";
  if (reply && reply->is_object() && reply->value("desc", nlohmann::json()).is_string()) {
    desc = reply->value("desc", nlohmann::json()).get<std::string>();
  }
  *error = NSError(OutsideAccountService::kErrorDomain, 1, {{NSLocalizedDescriptionKey, desc}});
  return std::nullopt;
}

// A missing key and a value of another type both give "", so callers need to test only for
// emptiness.
std::string text(const nlohmann::json& data, const char* key) {
  const nlohmann::json value = data.value(key, nlohmann::json());
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The account comes by value and the handler is mutable, so the token is written into the
// handler's own copy before that copy is handed to done.
void issueToken(const std::string& address, const std::string& clientId, OutsideAccount account, Done done) {
  jsonClient()->POST(
      address + "authorize", {{"openid", account.openid}, {"client_id", clientId}},
      [account, done](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) mutable {
        NSError error;
        const auto data = accepted(object, &error);
        account.token = data ? text(*data, "token") : "";
        if (account.token.empty()) {
          // Code 2 marks an accepted reply without a token. For a refused one the error filled in
          // by accepted is kept.
          if (data) error = NSError(OutsideAccountService::kErrorDomain, 2, {{NSLocalizedDescriptionKey, "no token"}});
          done(OutsideAuthorization::failed, {}, error);
          return;
        }
        done(OutsideAuthorization::granted, account, {});
      },
      [done](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        done(OutsideAuthorization::failed, {}, error);
      });
}

}  // namespace

std::string OutsideAccountService::baseAddress() {
  std::string address;
  // An environment variable that is set but empty counts as unset, so the user default is read
  // instead.
  if (const char* value = std::getenv(kSettingName); value && *value) {
    address = value;
  } else {
    address = NSUserDefaults::standardUserDefaults()->stringForKey(kSettingName);
  }
  // Callers append names directly: "host/api" becomes "host/api/", and a service "x" then gets
  // "host/api/x/".
  if (!address.empty() && address.back() != '/') address.push_back('/');
  return address;
}

std::string OutsideAccountService::serviceAddress(const std::string& service) {
  const std::string base = baseAddress();
  return base.empty() ? "" : base + service + "/";
}

void OutsideAccountService::authorize(const std::string& service, const std::string& serviceTitle,
                                      const std::string& clientId, Done done) {
  if (!done) return;
  const std::string address = serviceAddress(service);
  if (address.empty()) {
    // Posted instead of called, so done does not run inside authorize even when there is no
    // address to ask.
    dispatch_async(dispatch_get_main_queue(), [done] {
      done(OutsideAuthorization::failed, {}, NSError(NSURLErrorDomain, NSURLErrorCannotFindHost));
    });
    return;
  }
  jsonClient()->GET(
      address + "account", nullptr,
      [address, serviceTitle, clientId, done](const std::shared_ptr<AFHTTPRequestOperation>&,
                                              const AFResponseObject& object) {
        NSError error;
        const auto data = accepted(object, &error);
        OutsideAccount account;
        if (data) {
          account.openid = text(*data, "openid");
          account.nickname = text(*data, "nickname");
          account.icon = text(*data, "icon");
        }
        if (account.openid.empty()) {
          done(OutsideAuthorization::failed, {}, error);
          return;
        }
        // The openid stands in for a missing nickname, so the sheet always has an account to name.
        const std::string name = account.nickname.empty() ? account.openid : account.nickname;
        // A false answer also comes when there is no key window or when a newer sheet replaces
        // this one; these too are reported as cancelled, not failed.
        AuthorizationSheet::show(serviceTitle, name, [address, clientId, account, done](bool allowed) {
          if (!allowed) {
            done(OutsideAuthorization::cancelled, {}, {});
            return;
          }
          issueToken(address, clientId, account, done);
        });
      },
      [done](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        done(OutsideAuthorization::failed, {}, error);
      });
}

}  // namespace zv
