#pragma once

#include <string>

// The user an outside service signed in, as the login screen sends it to the
// server: the service's user id, avatar address and access token. userName
// stays empty.
struct ZVSocialUser {
  std::string uid;
  std::string userName;
  std::string token;
  std::string icon;
};
