/*
 * Supplies the shared look of the tutorial screens: a small palette, ready-styled labels and
 * buttons, and a switch for the drag-back gesture. The functions keep no state, and each call to a
 * label or button builder returns a new view that the caller adds to its own hierarchy and wires
 * up.
 */
#include "vehicle/screens/ZVTutorialViews.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "app/ZVNavigationController.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UILabel.h"

namespace zv::tutorial {

// Close to tealColor() but not equal to it, and a plain CGColor rather than a UIColor. Dividing by
// 255.0 matters throughout the palette: 119 / 255 in integers would be 0.
CGColor progressColor() { return {0, 119 / 255.0, 153 / 255.0, 1}; }
std::shared_ptr<UIColor> tealColor() { return UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1); }
std::shared_ptr<UIColor> pageColor() { return UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1); }
std::shared_ptr<UIColor> textColor() { return UIColor::colorWithRed(43 / 255.0, 52 / 255.0, 64 / 255.0, 1); }
std::shared_ptr<UIColor> secondaryTextColor() { return UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1); }

// The text is centred; in UIKit, a value of 0 for lines lets it wrap without a limit.
std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double size, const std::shared_ptr<UIColor>& color,
                               bool bold, int lines) {
  auto l = std::make_shared<UILabel>(frame);
  l->setText(text);
  l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
  l->setTextColor(color);
  l->setTextAlignment(NSTextAlignmentCenter);
  l->setNumberOfLines(lines);
  return l;
}

std::shared_ptr<UIButton> primaryButton(CGRect frame, const std::string& title) {
  auto b = UIButton::buttonWithType(UIButtonType::Custom);
  b->setFrame(frame);
  b->setTitle(title, UIControlStateNormal);
  b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  b->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  b->setBackgroundColor(UIColor::colorWithRed(62 / 255.0, 194 / 255.0, 52 / 255.0, 1));
  // Half the height gives fully rounded ends, 22 for a height of 44. It is computed once, so a
  // caller that later changes the height must set the radius again.
  b->layer()->setCornerRadius(frame.size.height / 2);
  return b;
}

// The counterpart to primaryButton(): white with a teal outline and title, so that it stands back
// beside the filled one.
std::shared_ptr<UIButton> secondaryButton(CGRect frame, const std::string& title) {
  auto b = UIButton::buttonWithType(UIButtonType::Custom);
  b->setFrame(frame);
  b->setTitle(title, UIControlStateNormal);
  b->setTitleColor(tealColor(), UIControlStateNormal);
  b->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  b->setBackgroundColor(UIColor::whiteColor());
  b->layer()->setCornerRadius(frame.size.height / 2);
  b->layer()->setBorderWidth(1);
  b->layer()->setBorderColor(tealColor()->CGColor());
  return b;
}

// Does nothing for a null pointer or for a navigation controller of another class, as the cast
// then yields null.
void setDragBack(const std::shared_ptr<UINavigationController>& navigation, bool on) {
  if (auto stack = std::dynamic_pointer_cast<ZVNavigationController>(navigation)) stack->setCanDragBack(on);
}

}  // namespace zv::tutorial
