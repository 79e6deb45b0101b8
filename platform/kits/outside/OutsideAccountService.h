#pragma once

#include <functional>
#include <string>

#include "platform/foundation/NSError.h"

namespace zv {

// The outside services' accounts as the kits reach them (the sharing and
// outside-login kit's WeChat, QQ and Facebook, the partner's passport): the
// service knows who is signed in on this phone and, once the rider allows it
// on the kit's sheet, issues the app an access token for that account.
//
// Where the services live is the kits' setting ZV_OUTSIDE_SERVICES_URL (the
// environment variable, else the user default of that name), each service
// below it under its name: "<base><service>/account" (GET: the account, as
// {"code": "01", "data": {"openid", "nickname", "icon"}}) and
// "<base><service>/authorize" (POST "openid", "client_id": {"code": "01",
// "data": {"token"}}). Without the setting every authorisation fails.
struct OutsideAccount {
  std::string openid;
  std::string nickname;
  std::string icon;
  std::string token;
};

enum class OutsideAuthorization { granted, cancelled, failed };

class OutsideAccountService {
 public:
  static constexpr const char* kSettingName = "ZV_OUTSIDE_SERVICES_URL";
  // The setting, ending in "/"; "" when it is not set.
  static std::string baseAddress();
  // "<base><service>/", or "" without a base.
  static std::string serviceAddress(const std::string& service);

  // Asks the service for the phone's account, shows the sheet (titled with
  // the service's name) and, when the rider allows it, has the token issued.
  // `done` runs once, on the main queue: granted with the account and its
  // token, cancelled, or failed with the error.
  using Done = std::function<void(OutsideAuthorization result, const OutsideAccount& account, const NSError& error)>;
  static void authorize(const std::string& service, const std::string& serviceTitle, const std::string& clientId,
                        Done done);

  // Errors of the service itself (a refused or unreadable answer).
  static constexpr const char* kErrorDomain = "OutsideAccountService";
};

}  // namespace zv
