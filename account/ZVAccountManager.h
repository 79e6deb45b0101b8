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

  // Refreshes the user defaults "longitude", "latitude" (each as "%f"),
  // "countryCode" and "locality" (the region) from one located position. A
  // refused permission or a failed fix is only logged: the stored values stay.
  static void getLocation();
};
