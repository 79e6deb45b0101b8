/*
 * Runs a one-field entry screen whose type number picks the keyboard, the length cap, the check
 * and the receiver of the value. Loading builds the field and both Save controls, then zvType
 * adapts them to the type. A Save tap runs the text through rejection, and an accepted text goes
 * to hand, which stores an email address or calls the delegate for the rest. The mileage type has
 * nothing to type, so its own button goes straight to the delegate. Keyboard notifications,
 * listened to between appearing and disappearing, resize the scroll view, and saved_ closes the
 * screen to further saves.
 */
#include "vehicle/screens/ZVInputVC.h"

#include <algorithm>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIButton+quicksetting.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/SerialGATT.h"

namespace {

// True for an empty string, so callers have to deal with emptiness themselves: isSoundAttitude
// tests the size first, and textField has already returned for an empty replacement.
bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts space through tilde. Tabs and other control characters fail, and so does each byte of a
// multi-byte UTF-8 letter, whether char is signed or not. Text that passes therefore has one byte
// per character, which lets isBLEName use size() as its length.
bool printableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

}  // namespace

std::shared_ptr<ZVInputVC> ZVInputVC::initWithType(uint64_t type,
                                                   const std::shared_ptr<InputViewControllerDelegate>& delegate) {
  return std::make_shared<ZVInputVC>(type, delegate);
}

// The delegate is held weakly: this screen does not keep its opener alive, and hand and
// SynMileAction must lock the pointer before each use.
ZVInputVC::ZVInputVC(uint64_t type, const std::shared_ptr<InputViewControllerDelegate>& delegate)
    : type_(type), delegate_(delegate) {}

// Observers are registered under this raw pointer, so none may remain once the object is gone,
// even if the screen is destroyed without disappearing first.
ZVInputVC::~ZVInputVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// ---- checks ----------------------------------------------------------------

bool ZVInputVC::isSoundAttitude(const std::string& text) { return text.size() == 7 && allDigits(text); }

bool ZVInputVC::isAuthenticationcodes(const std::string& text) { return ZVBLEUtil::isBluetoothNumber(text); }

bool ZVInputVC::isBLEName(const std::string& text) {
  // The vehicle advertises the name as it is: plain printable ASCII that one
  // write carries, and not blank.
  if (text.empty() || text.size() > kMaxBLENameLength || !printableAscii(text)) return false;
  // Trimming serves the blank test alone. A name of spaces is refused, while " a " passes and is
  // handed on with both its spaces.
  return !NSString::stringByTrimmingWhitespace(text).empty();
}

// An empty result means accepted; anything else is the message to show. "123456" as a sound code
// has six digits instead of seven and gives that rule's text. Types without a case have no rule
// and are accepted.
std::string ZVInputVC::rejection(uint64_t type, const std::string& text) {
  switch (type) {
    case kTypeBLEName:
      return isBLEName(text) ? "" : NSLocalizedString("s_input_bleName_rule");
    case kTypePairCode:
      return isAuthenticationcodes(text) ? "" : NSLocalizedString("s_input_pairCode_rule");
    case kTypeSoundCode:
      return isSoundAttitude(text) ? "" : NSLocalizedString("s_input_soundCode_rule");
    case kTypeEmail:
      return ZVHelper::sharedManager()->validateEmail(text) ? "" : NSLocalizedString("s_j6");
    default:
      return "";
  }
}

// Unknown types yield an empty string and not null, because viewDidLoad dereferences the result to
// see whether there is a key.
const char* ZVInputVC::kindTitleKey(uint64_t type) {
  switch (type) {
    case kTypeBLEName: return "s_bleName";
    case kTypePairCode: return "s_blePairCode";
    case kTypeSoundCode: return "s_sound_code";
    case kTypeEmail: return "s_input_email_placeholder";
    case kTypeSynMileage: return "s_input_mileage_button";
    default: return "";
  }
}

// The cap textField applies while typing. The 7 has to agree with the size isSoundAttitude
// demands, or a full code could not be entered. Types without a case get 0, which makes textField
// refuse insertions.
size_t ZVInputVC::maxLength() const {
  switch (type_) {
    case kTypeBLEName: return kMaxBLENameLength;
    case kTypePairCode: return 6;
    case kTypeSoundCode: return 7;
    case kTypeEmail: return kMaxEmailLength;
    default: return 0;
  }
}

// ---- building --------------------------------------------------------------

std::shared_ptr<UIScrollView> ZVInputVC::scroll() {
  // Created on first use, so the callers need no particular order and all share one scroll view.
  if (!scroll_) {
    const CGSize screen = screenSize();
    scroll_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarHeight, screen.width, screen.height));
    scroll_->setBackgroundColor(UIColor::whiteColor());
    scroll_->setAlwaysBounceVertical(true);
  }
  return scroll_;
}

void ZVInputVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(scroll());
  zvItem();
  const CGFloat width = screenSize().width;
  textField_ = txtField(CGRectMake(10, 20, width - 20, 36), nullptr, false);
  scroll()->addSubview(textField_);
  // The button's closure is kept by a control this screen owns; a strong capture would form a
  // cycle and keep the screen alive. The pointer is to the base class, hence the cast before the
  // call.
  std::weak_ptr<UIViewController> weak = self();
  btnSave_ = UIButtonQuicksetting::buttonWithFrame(CGRectMake(10, 80, width - 20, 40), NSLocalizedString("Save"),
                                                   UIColor::whiteColor(), ZVStyle::primaryButton(), 0, this,
                                                   [weak](UIControl*) {
                                                     if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) {
                                                       me->saveClicked();
                                                     }
                                                   });
  btnSave_->layer()->setCornerRadius(20);
  btnSave_->setTitleColor(UIColor::colorWithWhite(1, 0.6), UIControlStateDisabled);
  scroll()->addSubview(btnSave_);
  // An opener that names no title still gets a bar that says what is typed.
  if (title().empty() && *kindTitleKey(type_)) setTitle(NSLocalizedString(kindTitleKey(type_)));
  // Has to follow the creation of saveItem_, textField_ and btnSave_, since it configures, hides
  // or installs them without null checks.
  zvType();
  ZVRegisterTapAction();
}

// Builds the bar's Save item without showing it; zvType installs it for the types that have text
// to save.
void ZVInputVC::zvItem() {
  std::weak_ptr<UIViewController> weak = self();
  saveItem_ = std::make_shared<UIBarButtonItem>(NSLocalizedString("Save"), UIBarButtonItemStylePlain, [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) me->saveClicked();
  });
  saveItem_->setTintColor(UIColor::whiteColor());
}

std::shared_ptr<UITextField> ZVInputVC::txtField(CGRect frame, const void* object, bool secure) {
  (void)object;
  auto field = UITextFieldQuickSetting::frame(frame, "", secure);
  // The aliasing constructor gives a pointer to the delegate base that shares the ownership count
  // of self(), so the object does not get a second, independent count.
  field->setDelegate(std::shared_ptr<UITextFieldDelegate>(self(), static_cast<UITextFieldDelegate*>(this)));
  field->setReturnKeyType(UIReturnKeyDone);
  return field;
}

void ZVInputVC::zvType() {
  const CGFloat width = screenSize().width;
  switch (type_) {
    case kTypeBLEName:
      textField_->setPlaceholder(NSLocalizedString("s_input_bleName_placeholder"));
      textField_->setKeyboardType(UIKeyboardTypeASCIICapable);
      break;
    case kTypePairCode:
      textField_->setPlaceholder(NSLocalizedString("s_input_pairCode_placeholder"));
      textField_->setKeyboardType(UIKeyboardTypeNumberPad);
      break;
    case kTypeSoundCode:
      textField_->setPlaceholder(NSLocalizedString("s_input_soundCode_placeholder"));
      textField_->setKeyboardType(UIKeyboardTypeNumberPad);
      break;
    case kTypeEmail:
      textField_->setPlaceholder(NSLocalizedString("s_input_email_placeholder"));
      textField_->setKeyboardType(UIKeyboardTypeEmailAddress);
      // Prefills the address that hand stored under the same key at the last accepted save.
      textField_->setText(NSUserDefaults::standardUserDefaults()->stringForKey("zv_email"));
      break;
    case kTypeSynMileage: {
      // No text to type: a note and the button that starts the synchronisation.
      textField_->setHidden(true);
      btnSave_->setHidden(true);
      tipLabel_ = std::make_shared<UILabel>(CGRectMake(20, 20, width - 40, 60));
      tipLabel_->setNumberOfLines(0);
      tipLabel_->setFont(UIFont::systemFontOfSize(15));
      tipLabel_->setTextColor(ZVStyle::secondaryText());
      tipLabel_->setText(NSLocalizedString("s_input_mileage_tip"));
      scroll()->addSubview(tipLabel_);
      std::weak_ptr<UIViewController> weak = self();
      btnSynMileage_ = UIButtonQuicksetting::buttonWithFrame(
          CGRectMake(10, 100, width - 20, 40), NSLocalizedString("s_input_mileage_button"), UIColor::whiteColor(),
          ZVStyle::primaryButton(), 1, this, [weak](UIControl*) {
            if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) me->SynMileAction();
          });
      btnSynMileage_->layer()->setCornerRadius(20);
      scroll()->addSubview(btnSynMileage_);
      // Returning here skips the bar's Save item below, as this type has no text to save;
      // saveClicked turns the type away as well.
      return;
    }
    default:
      break;
  }
  navigationItem()->setRightBarButtonItem(saveItem_);
}

void ZVInputVC::ZVRegisterTapAction() {
  std::weak_ptr<UIViewController> weak = self();
  tap_ = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) me->hideKeyBoard();
  });
  // Lets touches continue to the view beneath even after the tap is recognised, so hiding the
  // keyboard does not swallow them.
  tap_->setCancelsTouchesInView(false);
  tap_->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(self(), static_cast<UIGestureRecognizerDelegate*>(this)));
  scroll()->addGestureRecognizer(tap_);
}

// Walks from the touched view up through its parents, so a label inside a button counts as the
// button. Touches on a control are left to that control; a tap elsewhere in the scroll view hides
// the keyboard.
bool ZVInputVC::gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>& shouldReceiveTouch) {
  if (!shouldReceiveTouch) return false;
  for (auto v = shouldReceiveTouch->view(); v; v = v->superview()) {
    if (dynamic_cast<UIControl*>(v.get())) return false;
  }
  return true;
}

// ---- appearing -------------------------------------------------------------

void ZVInputVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  auto center = NSNotificationCenter::defaultCenter();
  std::weak_ptr<UIViewController> weak = self();
  // Clears earlier registrations first, so appearing twice in a row cannot make one keyboard
  // notification run the handlers twice.
  center->removeObserver(this);
  center->addObserver(this, UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) me->keyboardShow(n);
  });
  center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock())) me->keyboardHidden(n);
  });
}

void ZVInputVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // After an accepted save the keyboard stays down, for instance when the screen reappears during
  // the email delay.
  if (type_ != kTypeSynMileage && !saved_) textField_->becomeFirstResponder();
}

void ZVInputVC::viewWillDisappear(bool animated) {
  // Comes before the observers are removed, so a hide notification posted while the field resigns
  // can still reach keyboardHidden and restore the layout.
  hideKeyBoard();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
}

// ---- the keyboard ----------------------------------------------------------

void ZVInputVC::keyboardShow(const NSNotification& notification) {
  // Without an end frame there is nothing to measure, so the layout stays as it is.
  if (!notification.userInfo.is_object() || !notification.userInfo.contains(UIKeyboardFrameEndUserInfoKey)) return;
  const CGRect k = zv::rectFromUserInfo(notification.userInfo[UIKeyboardFrameEndUserInfoKey]);
  auto s = scroll();
  const CGRect converted = s->convertRectFromView(k, nullptr);
  const CGSize screen = screenSize();
  // Shortens the view by the keyboard's height: on a screen 800 high with a keyboard of 300, the
  // scroll view becomes 500 high.
  s->setFrame(CGRectMake(0, kBarHeight, screen.width, screen.height - converted.size.height));
  const CGRect f = textField_->frame();
  // Compares the field's bottom edge with the lowest visible content position. The field ends at
  // 20 + 36 = 56, so in a view 500 high and not scrolled, nothing moves.
  if (f.origin.y + f.size.height > s->frame().size.height + s->contentOffset().y) s->scrollRectToVisible(f, true);
}

void ZVInputVC::keyboardHidden(const NSNotification& notification) {
  NSTimeInterval duration = zv::Keyboard::kAnimationDuration;
  const auto& info = notification.userInfo;
  // The type is tested before get<double>, which throws on a value that is not a number; the
  // default duration then stands.
  if (info.is_object() && info.contains(UIKeyboardAnimationDurationUserInfoKey) &&
      info[UIKeyboardAnimationDurationUserInfoKey].is_number()) {
    // Bounds what the notification says: -1 becomes 0 and 5 becomes 2 seconds.
    duration = std::clamp(info[UIKeyboardAnimationDurationUserInfoKey].get<double>(), 0.0, 2.0);
  }
  auto s = scroll();
  const CGSize screen = screenSize();
  // Captures the scroll view and the size by value instead of this, so the animation does not
  // depend on the screen object.
  UIView::animateWithDuration(duration, [s, screen] {
    s->setContentOffset(CGPointMake(0, 0));
    s->setFrame(CGRectMake(0, kBarHeight, screen.width, screen.height));
  });
}

void ZVInputVC::hideKeyBoard() {
  if (textField_ && textField_->isFirstResponder()) textField_->resignFirstResponder();
}

// The return key just puts the keyboard away; saving takes a tap on Save.
bool ZVInputVC::textFieldShouldReturn(UITextField*) {
  hideKeyBoard();
  return true;
}

// Judges an edit before it is applied, and takes or refuses the replacement as a whole: pasting
// "12a" into a pair code inserts nothing. Just the characters and the length are tested here,
// since a half-typed value would fail the complete rule, which waits for saveClicked.
bool ZVInputVC::textField(UITextField* field, NSRange range, const std::string& replacement) {
  if (!field) return false;
  if (replacement.empty()) return true;  // deleting is always fine
  switch (type_) {
    case kTypePairCode:
    case kTypeSoundCode:
      if (!allDigits(replacement)) return false;
      break;
    case kTypeBLEName:
      if (!printableAscii(replacement)) return false;
      break;
    default:
      break;
  }
  const NSUInteger length = NSString::length(field->text());
  // Capped at the current length, because the unsigned subtraction below would otherwise wrap to a
  // huge number.
  const NSUInteger removed = std::min<NSUInteger>(range.length, length);
  // With "123456" as the pair code and two digits selected, pasting "78" gives 6 - 2 + 2 = 6 and
  // fits; pasting "789" gives 7 and is refused.
  return length - removed + NSString::length(replacement) <= maxLength();
}

// ---- saving ----------------------------------------------------------------

void ZVInputVC::ZVAlertShow(const std::string& message) {
  if (textField_) textField_->endEditing(true);
  alertView_ = ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Sure"), "", nullptr, nullptr);
}

// Both Save controls end here. A rejected text returns before saved_ is set, so the rider can
// correct it and try again.
void ZVInputVC::saveClicked() {
  if (saved_ || type_ == kTypeSynMileage) return;
  const std::string text = textField_->text();
  const std::string reason = rejection(type_, text);
  if (!reason.empty()) {
    ZVAlertShow(reason);
    return;
  }
  // One accepted Save: a second tap must neither hand the value on again nor
  // pop the screen beneath.
  saved_ = true;
  saveItem_->setEnabled(false);
  btnSave_->setEnabled(false);
  hideKeyBoard();
  hand(text);
}

// Email is stored at once and reported through block_ after a short delay, followed by the pop.
// The other types go to the delegate immediately, and this method does not pop the screen for
// them; if the opener is gone, nothing is called.
void ZVInputVC::hand(const std::string& text) {
  if (type_ == kTypeEmail) {
    NSUserDefaults::standardUserDefaults()->setObject(text, "zv_email");
    std::weak_ptr<UIViewController> weak = self();
    // dispatch_time counts in nanoseconds. Multiplying before the cast keeps fractions: half a
    // second would become 500,000,000, whereas casting first would give 0.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kEmailPopDelay * NSEC_PER_SEC)),
                   // The block runs even when the rider has gone back meanwhile: the address is saved.
                   dispatch_get_main_queue(), [weak, text, block = block_] {
                     if (block) block(text, true);
                     auto me = std::dynamic_pointer_cast<ZVInputVC>(weak.lock());
                     if (!me) return;
                     auto navigation = me->navigationController();
                     // Pops just when this screen is still on top; otherwise the delayed call
                     // would remove whichever screen had taken its place.
                     if (navigation && navigation->topViewController() == me) navigation->popViewControllerAnimated(true);
                   });
    return;
  }
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (type_ == kTypeBLEName) {
    delegate->reloadSelectedCellBTNameValue(text);
  } else {
    delegate->reloadSelectedCellValue(text);
  }
}

// Bypasses saveClicked, since there is no text to check, and leaves saved_ untouched.
void ZVInputVC::SynMileAction() {
  if (auto delegate = delegate_.lock()) delegate->ZVSysnMileage();
}
