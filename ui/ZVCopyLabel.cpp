/*
 * Lets a long press on a label open a menu that copies its text. attachLongPressHandler installs
 * the recognizer, whose block calls longPressAction; that highlights the label and fills the
 * shared menu. Both menu items end in finish, which undoes the highlight. The subclass changes
 * only what copy puts on the pasteboard.
 */
#include "ui/ZVCopyLabel.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/controls/UIMenuController.h"
#include "platform/uikit/controls/UIPasteboard.h"

std::shared_ptr<ZVCopyLabel> ZVCopyLabel::initWithFrame(CGRect frame) {
  auto label = std::make_shared<ZVCopyLabel>(frame);
  // Attached after construction, because the handler takes a weak reference from self().
  label->attachLongPressHandler();
  return label;
}

ZVCopyLabel::ZVCopyLabel(CGRect frame) : UILabel(frame) {}

void ZVCopyLabel::awakeFromNib() { attachLongPressHandler(); }

void ZVCopyLabel::attachLongPressHandler() {
  setUserInteractionEnabled(true);
  // A second call, such as awakeFromNib after initWithFrame, must not add another recognizer.
  if (press_) return;
  // Weak, since the label owns the recognizer and the recognizer owns this block; a strong
  // reference would keep the label alive for good.
  std::weak_ptr<UIView> weak = self();
  press_ = std::make_shared<UILongPressGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    // A long press also reports later states, which would open the menu again.
    if (recognizer->state() != UIGestureRecognizerStateBegan) return;
    if (auto me = std::static_pointer_cast<ZVCopyLabel>(weak.lock())) me->longPressAction();
  });
  press_->setMinimumPressDuration(kPressDuration);
  addGestureRecognizer(press_);
}

void ZVCopyLabel::longPressAction() {
  // Without first responder status there is neither menu nor highlight.
  if (!becomeFirstResponder()) return;
  std::weak_ptr<UIView> weak = self();
  auto run = [weak](void (*action)(ZVCopyLabel&)) {
    return [weak, action] {
      if (auto me = std::static_pointer_cast<ZVCopyLabel>(weak.lock())) action(*me);
    };
  };
  auto* menu = UIMenuController::sharedMenuController();
  menu->setMenuItems({
      std::make_shared<UIMenuItem>(NSLocalizedString("Copy"), run([](ZVCopyLabel& l) { l.copy(&l); })),
      std::make_shared<UIMenuItem>(NSLocalizedString("Cancel"), run([](ZVCopyLabel& l) { l.cancel(); })),
  });
  menu->setTargetRect(bounds(), self());
  menu->setMenuVisible(true, true);
  setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
}

bool ZVCopyLabel::canPerformAction(const std::string& action, const void*) const {
  return action == "copy:" || action == "cancel";
}

void ZVCopyLabel::copy(const void*) {
  UIPasteboard::generalPasteboard()->setString(text());
  finish();
}

void ZVCopyLabel::cancel() { finish(); }

void ZVCopyLabel::finish() {
  setBackgroundColor(UIColor::clearColor());
  resignFirstResponder();
  UIMenuController::sharedMenuController()->setMenuVisible(false);
}

std::shared_ptr<ZVSelectedCopyLabel> ZVSelectedCopyLabel::initWithFrame(CGRect frame) {
  // Builds the derived type, so the menu's virtual copy call reaches the trimming version.
  auto label = std::make_shared<ZVSelectedCopyLabel>(frame);
  label->attachLongPressHandler();
  return label;
}

void ZVSelectedCopyLabel::copy(const void*) {
  const std::string& text = this->text();
  // Only these four characters are trimmed, and blanks inside the text stay. For " ab " first is 1
  // and last is 2, so 2 characters are copied; a blank text copies an empty string.
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  UIPasteboard::generalPasteboard()->setString(first == std::string::npos ? std::string()
                                                                         : text.substr(first, last - first + 1));
  finish();
}
