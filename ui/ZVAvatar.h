#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CGGeometry.h"

class UIImageView;

// Members' avatars: pictures of the user-centre host (a setting,
// zv::userCentreAddress) at "avatar.php?uid=<uid>&size=<small|middle|big>",
// with "default_keld_icon" until one arrives. A changed avatar keeps its
// address, so the cached picture of it is dropped before every load.
struct ZVAvatar {
  enum class Size { small, middle, big };
  static std::string address(const std::string& uid, Size size);
  // Loads the member's avatar into the view; the picture it shows stays
  // until the new one arrives (the placeholder when it shows none).
  static void load(const std::shared_ptr<UIImageView>& view, const std::string& uid, Size size);
  // A round avatar with a white rim, showing the placeholder until loaded.
  static std::shared_ptr<UIImageView> roundView(CGRect frame);
  static constexpr const char* kPlaceholder = "default_keld_icon";
};
