/*
 * Builds avatar addresses and loads the pictures into image views. load goes through address, and
 * the resulting string serves both as the cache key to drop and as the address to fetch, so the
 * two must stay identical. roundView only prepares a view with the placeholder; filling it takes a
 * separate load.
 */
#include "ui/ZVAvatar.h"

#include <cctype>

#include "platform/foundation/NSString.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/network/WebImageCache.h"
#include "platform/network/WebImageManager.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace {

// A uid comes from the server: kept to one query value whatever it holds.
std::string queryValue(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes are read as unsigned because isalnum and the shifts below need values from 0 to 255.
  // Letters, digits and four marks pass through, and other bytes become %XX: "a&b" turns into
  // "a%26b" and cannot start a new parameter.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return out;
}

}  // namespace

std::string ZVAvatar::address(const std::string& uid, Size size) {
  const char* name = size == Size::small ? "small" : size == Size::middle ? "middle" : "big";
  return NSString::stringWithFormat("%@avatar.php?uid=%@&size=%@", zv::userCentreAddress(), queryValue(uid), name);
}

void ZVAvatar::load(const std::shared_ptr<UIImageView>& view, const std::string& uid, Size size) {
  if (!view) return;
  auto placeholder = view->image() ? view->image() : UIImage::imageNamed(kPlaceholder);
  if (uid.empty()) {
    // A request still running for an earlier uid could otherwise replace the placeholder when it
    // finishes.
    UIImageViewWebImage::cancelCurrentImageRequest(view);
    view->setImage(UIImage::imageNamed(kPlaceholder));
    return;
  }
  const std::string url = address(uid, size);
  WebImageManager::sharedManager()->cache()->removeImageForKey(url);
  UIImageViewWebImage::setImageWithURL(view, url, placeholder);
}

std::shared_ptr<UIImageView> ZVAvatar::roundView(CGRect frame) {
  auto view = std::make_shared<UIImageView>(frame);
  view->setImage(UIImage::imageNamed(kPlaceholder));
  view->setContentMode(UIViewContentModeScaleAspectFill);
  view->setClipsToBounds(true);
  // Half the width gives a circle only when the frame is square.
  view->layer()->setCornerRadius(frame.size.width / 2);
  view->layer()->setBorderWidth(2);
  view->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
  return view;
}
