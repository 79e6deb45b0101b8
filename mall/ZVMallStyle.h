#pragma once

// The points mall's measures and colours: lengths in units of the screen's
// width / 540, orange for prices, balances and usable buttons, grey 195 for
// unusable ones.
#include <memory>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"

namespace ZVMallStyle {

inline CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }
inline CGFloat screenHeight() { return UIScreen::mainScreen()->bounds().size.height; }
// n units of the screen's width / 540.
inline CGFloat u(CGFloat n) { return n * screenWidth() / 540; }

inline std::shared_ptr<UIColor> rgb(int r, int g, int b) {
  return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1);
}
inline std::shared_ptr<UIColor> grey(int n) { return rgb(n, n, n); }
inline std::shared_ptr<UIColor> orange() { return rgb(255, 102, 0); }
inline std::shared_ptr<UIColor> unusable() { return grey(195); }

// The points coin shown after prices and balances.
inline constexpr const char* kCoinImage = "points_coin";
// Shown while a goods picture loads, and when it can't.
inline constexpr const char* kGoodsPlaceholder = "goods_placeholder";

}  // namespace ZVMallStyle
