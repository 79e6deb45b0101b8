#pragma once

// The app's one palette and type sizes, for every screen.
#include <memory>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

namespace ZVStyle {

inline std::shared_ptr<UIColor> rgb(int r, int g, int b, double alpha = 1) {
  return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha);
}

// The top bar and primary accents.
inline std::shared_ptr<UIColor> brandTeal() { return rgb(0, 120, 151); }
// Pages and grouped lists.
inline std::shared_ptr<UIColor> pageBackground() { return rgb(246, 246, 246); }
inline std::shared_ptr<UIColor> separator() { return rgb(233, 233, 233); }
inline std::shared_ptr<UIColor> secondaryText() { return rgb(141, 145, 147); }
inline std::shared_ptr<UIColor> primaryButton() { return rgb(62, 194, 52); }

// Bar titles: 17 points, medium.
inline std::shared_ptr<UIFont> barTitleFont() { return UIFont::fontWithName("HelveticaNeue-Medium", 17); }

}  // namespace ZVStyle
