#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The account singleton.
class ZVAccountManager {
 public:
  static std::shared_ptr<ZVAccountManager> sharedManager();

  // Ends the local sign-in: removes the user keys and the values cached for
  // that account (userValueKeys), sets the five rights flags to false and
  // puts a new login screen at the root.
  void logout();

  // Refreshes the user defaults "longitude", "latitude" (each as "%f"),
  // "countryCode" and "locality" (the region) from one located position. A
  // refused permission or a failed fix is only logged: the stored values stay.
  static void getLocation();

  // What belongs to the signed-in account besides its rights flags: the user
  // keys and the values screens cache for the account (profile, points).
  // A screen that caches another account value adds its key here, so that
  // the next account on the phone never sees it.
  static const std::vector<std::string>& userValueKeys();
  // The five rights flags a sign-in sets from the user's group.
  static const std::vector<std::string>& rightsFlagKeys();
};
