#pragma once

#include <cstdint>
#include <memory>

// The account singleton.
class ZVAccountManager {
 public:
  static std::shared_ptr<ZVAccountManager> sharedManager();

  // Ends the local login state (the user and rights keys) and puts the login
  // screen at the root.
  void logout();

  // Refreshes "longitude", "latitude", "countryCode" and "locality" from one
  // located position. The location service arrives with the file, location
  // and settings helpers; until then the request is counted and logged.
  static void getLocation();
  int64_t locationRequests() const { return locationRequests_; }

 private:
  int64_t locationRequests_ = 0;
};
