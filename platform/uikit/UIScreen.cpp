#include "platform/uikit/UIScreen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/detail/Resources.h"

namespace {
UIScreen* gScreen = nullptr;
}

UIScreen::UIScreen() : bounds_(CGRectMake(0, 0, 375, 667)), scale_(2) {
  // The environment first, then the user defaults ("ZVScreen"), as "320x480@3".
  std::string spec;
  if (const char* env = std::getenv("ZV_SCREEN"); env && *env) {
    spec = env;
  } else {
    spec = NSUserDefaults::standardUserDefaults()->stringForKey("ZVScreen");
  }
  if (!spec.empty()) {
    double w = 0, h = 0, s = 0;
    const int n = std::sscanf(spec.c_str(), "%lfx%lf@%lf", &w, &h, &s);
    if (n >= 2 && w >= 1 && h >= 1 && w <= 10000 && h <= 10000) bounds_ = CGRectMake(0, 0, w, h);
    if (n == 3 && s >= 1 && s <= 4) scale_ = s;
  }
}

UIScreen* UIScreen::mainScreen() {
  static bool hooked = [] {
    zv::ResetHooks::add([] {
      delete gScreen;
      gScreen = nullptr;
    });
    return true;
  }();
  (void)hooked;
  if (!gScreen) gScreen = new UIScreen;
  return gScreen;
}

void UIScreen::setBoundsAndScale(CGSize size, CGFloat scale) {
  if (size.width >= 1 && size.height >= 1) bounds_ = CGRectMake(0, 0, size.width, size.height);
  if (scale >= 1 && scale <= 4) scale_ = scale;
}

namespace zv::detail {

std::string resourceDirectory() { return NSBundle::mainBundle()->resourcePath(); }

}  // namespace zv::detail
