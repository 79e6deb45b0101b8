#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSString.h"
#include "platform/quartz/CGGeometry.h"

class UIButton;
class UIScrollView;
class UITextField;
class UITextFieldDelegate;

// What the account's form screens share (registration, reset, the typed
// forms, owner certification): a scroll view below the bar that hides the
// keyboard on a background tap, keyboard observers handing over to
// ZVKeyboardAvoidance, fields and a submit button of one look, and the rule
// that a submit button is dimmed to 0.5 and ignores touches while a field it
// needs is empty.
struct ZVAccountForm {
  static constexpr CGFloat kSide = 30;
  static constexpr CGFloat kFieldHeight = 44;
  static constexpr CGFloat kGap = 12;

  // At (0, 64, screen width, screen height); a tap on its background (not on
  // a control) runs `tapped`.
  static std::shared_ptr<UIScrollView> scrollView(std::function<void()> tapped);
  // "UIKeyboardDidShowNotification" and "UIKeyboardWillHideNotification" for
  // the owner, on the scroll view the getter gives at that moment.
  static void observeKeyboard(const void* owner, std::function<std::shared_ptr<UIScrollView>()> scroll);
  static void stopObservingKeyboard(const void* owner);

  static std::shared_ptr<UITextField> field(CGRect frame, const std::string& placeholder, bool secure,
                                            const std::shared_ptr<UITextFieldDelegate>& delegate);
  // Teal, white 17-point title, fully rounded; the action runs on a tap.
  static std::shared_ptr<UIButton> button(CGRect frame, const std::string& title, std::function<void()> action);
  static void setUsable(const std::shared_ptr<UIButton>& button, bool usable);
  static bool isUsable(const std::shared_ptr<UIButton>& button);
  // The field's text once the change the delegate is asked about is made.
  static std::string changedText(const UITextField* field, NSRange range, const std::string& replacement);
  // Whether the field holds no text once the change is made.
  static bool emptiedBy(const UITextField* field, NSRange range, const std::string& replacement) {
    return changedText(field, range, replacement).empty();
  }
};
