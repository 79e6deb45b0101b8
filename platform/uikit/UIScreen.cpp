/*
 * Holds the one screen object and settles its size in points and its scale. The first request
 * builds it from a text setting, taken from the environment or else from the user defaults, and
 * text that fails any check leaves the built-in values whole. Later calls can change size and
 * scale, and the usable area is worked out from them on demand.
 */
#include "platform/uikit/UIScreen.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/detail/Resources.h"

namespace {
UIScreen* gScreen = nullptr;
}

namespace {

// Reads "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE" (plain decimals); answers why not when it can't.
std::string parseScreen(const std::string& text, CGSize& size, CGFloat& scale) {
  const char* p = text.data();
  const char* end = p + text.size();
  // Reads one number at p and moves p past it. The check of the first character turns away signs
  // and words such as "inf", which from_chars would accept.
  auto number = [&](double& out) {
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    const auto r = std::from_chars(p, end, out, std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
  };
  double w = 0, h = 0, s = 0;
  bool ok = number(w) && p != end && *p++ == 'x' && number(h);
  const bool scaled = ok && p != end && *p == '@';
  if (scaled) {
    ++p;
    ok = number(s);
  }
  // Leftover text counts as an error too: "375x667pt" stops at the p.
  if (!ok || p != end) return "it is not WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE, e.g. 375x667@2";
  if (!(w >= 1 && h >= 1 && w <= 10000 && h <= 10000)) return "width and height must be 1 to 10000 points";
  if (scaled && !(s >= 1 && s <= 4)) return "the scale must be 1 to 4";
  // The outputs are written only after the checks pass. "320x480" sets the size and leaves the
  // caller's scale alone.
  size = {w, h};
  if (scaled) scale = s;
  return {};
}

}  // namespace

UIScreen::UIScreen() : bounds_(CGRectMake(0, 0, 375, 667)), scale_(2) {
  // The environment first, then the user defaults ("ZVScreen"), as "320x480@3".
  std::string spec, source;
  // A variable that is set but empty counts as unset, and the user default is read instead.
  if (const char* env = std::getenv("ZV_SCREEN"); env && *env) {
    spec = env;
    source = "ZV_SCREEN";
  } else {
    spec = NSUserDefaults::standardUserDefaults()->stringForKey("ZVScreen");
    source = "the user default ZVScreen";
  }
  if (spec.empty()) return;
  CGSize size = bounds_.size;
  CGFloat scale = scale_;
  const std::string why = parseScreen(spec, size, scale);
  if (!why.empty()) {
    // Said, not silently ignored: the rider asked for another screen.
    std::fprintf(stderr, "zelvane: %s=\"%s\" refused: %s; the screen stays %gx%g@%g\n", source.c_str(), spec.c_str(),
                 why.c_str(), bounds_.size.width, bounds_.size.height, scale_);
    return;
  }
  bounds_ = CGRectMake(0, 0, size.width, size.height);
  scale_ = scale;
}

UIScreen* UIScreen::mainScreen() {
  static bool hooked = [] {
    zv::ResetHooks::add([] {
      // Pointers from mainScreen must not be kept across a reset; the next call builds a new
      // screen and reads the settings again.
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
  // Size and scale are judged apart: a value out of range is ignored while the other still takes
  // effect.
  if (size.width >= 1 && size.height >= 1) bounds_ = CGRectMake(0, 0, size.width, size.height);
  if (scale >= 1 && scale <= 4) scale_ = scale;
}

namespace zv::detail {

std::string resourceDirectory() { return NSBundle::mainBundle()->resourcePath(); }

}  // namespace zv::detail

CGRect UIScreen::applicationFrame() const {
  if (UIApplication::sharedApplication()->isStatusBarHidden()) return bounds_;
  CGRect frame = bounds_;
  // With the status bar showing, 375 x 667 gives a frame at y 20 that is 647 high.
  frame.origin.y += kStatusBarHeight;
  frame.size.height -= kStatusBarHeight;
  return frame;
}
