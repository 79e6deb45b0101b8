/*
 * Resizes a form's scroll view around the keyboard, using the frame and duration the notification
 * carries. Showing shortens the view and may scroll to the active field; hiding restores the full
 * frame and the top position. Nothing is remembered between the two calls, so either may come
 * alone or repeatedly.
 */
#include "account/ZVKeyboardAvoidance.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIView+FindFirstResponder.h"

namespace {

nlohmann::json userInfoValue(const NSNotification& notification, const std::string& key) {
  // Reading a key from JSON that is not an object would throw, so such a notification yields null
  // here.
  return notification.userInfo.is_object() ? notification.userInfo.value(key, nlohmann::json()) : nlohmann::json();
}

double duration(const NSNotification& notification, double fallback) {
  const nlohmann::json value = userInfoValue(notification, UIKeyboardAnimationDurationUserInfoKey);
  // A missing, non-numeric or negative duration gives the fallback, while 0 is kept and means no
  // animation.
  return value.is_number() && value.get<double>() >= 0 ? value.get<double>() : fallback;
}

}  // namespace

void ZVKeyboardAvoidance::keyboardShow(const std::shared_ptr<UIScrollView>& scroll, const NSNotification& notification) {
  if (!scroll) return;
  const CGRect keyboard = zv::rectFromUserInfo(userInfoValue(notification, UIKeyboardFrameEndUserInfoKey));
  auto field = UIViewFindFirstResponder::findFirstResponder(scroll);
  // The form stays usable while it moves: a tap during the slide reaches its field.
  UIView::animateWithDuration(kShowDuration, 0, UIViewAnimationOptionAllowUserInteraction, [scroll, keyboard, field] {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Converting from a null view means from window coordinates. With a screen height of 667 and a
    // keyboard of 258 the form becomes 667 - 64 - 258 = 345 high.
    const CGFloat k = scroll->convertRectFromView(keyboard, nullptr).size.height;
    // The form ends where the keyboard begins.
    scroll->setFrame(CGRectMake(0, kTop, screen.width, std::max<CGFloat>(0, screen.height - kTop - k)));
    if (!field || field.get() == scroll.get()) return;
    const CGRect inScroll = field->superview()->convertRectToView(field->frame(), scroll);
    // The visible part ends at frame height plus offset: at 345 and offset 0, a field ending at
    // 400 is scrolled up and one ending at 345 stays.
    if (CGRectGetMaxY(inScroll) > scroll->frame().size.height + scroll->contentOffset().y) {
      scroll->scrollRectToVisible(inScroll, true);
    }
  });
}

void ZVKeyboardAvoidance::keyboardHidden(const std::shared_ptr<UIScrollView>& scroll, const NSNotification& notification) {
  if (!scroll) return;
  UIView::animateWithDuration(duration(notification, kShowDuration), 0, UIViewAnimationOptionAllowUserInteraction, [scroll] {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    scroll->setContentOffset(CGPointMake(0, 0));
    scroll->setFrame(CGRectMake(0, kTop, screen.width, screen.height));
  });
}
