/*
 * Makes custom buttons in two styles, one from a background image and one from a title with
 * colours. Both start in a shared helper that sets the frame, the tag and the touch action, then
 * add their own look. The caller gets a button that is not yet in any view.
 */
#include "ui/UIButton+quicksetting.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"

namespace {

std::shared_ptr<UIButton> customButton(CGRect frame, int64_t tag, const void* target, UIControl::Action action) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(frame);
  button->setTag(tag);
  // Both are needed: a target without an action, or an action without a target, leaves the button
  // with no handler. The target serves as an identity, so the action itself must carry whatever it
  // works on.
  if (target && action) button->addTarget(target, std::move(action), UIControlEventTouchUpInside);
  return button;
}

}  // namespace

std::shared_ptr<UIButton> UIButtonQuicksetting::buttonWithFrame(CGRect frame, const std::shared_ptr<UIImage>& image,
                                                                int64_t tag, const void* target,
                                                                UIControl::Action action) {
  auto button = customButton(frame, tag, target, std::move(action));
  button->setBackgroundColor(UIColor::clearColor());
  // Set as the background image, which UIKit stretches to the button's size, so the frame and the
  // image should share proportions.
  button->setBackgroundImage(image, UIControlStateNormal);
  return button;
}

std::shared_ptr<UIButton> UIButtonQuicksetting::buttonWithFrame(CGRect frame, const std::string& title,
                                                                const std::shared_ptr<UIColor>& titleColor,
                                                                const std::shared_ptr<UIColor>& backgroundColor,
                                                                int64_t tag, const void* target,
                                                                UIControl::Action action) {
  auto button = customButton(frame, tag, target, std::move(action));
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(titleColor, UIControlStateNormal);
  button->setBackgroundColor(backgroundColor);
  return button;
}
