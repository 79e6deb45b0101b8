/*
 * Keeps the state of a single shared on-screen keyboard and tells the rest of the program about it
 * through notifications. Text inputs report when they begin, end, change type or are destroyed;
 * the keyboard remembers which input holds it and ignores reports from others, except that a
 * beginning input takes it over. The "will" notifications go out at once and the "did" ones from a
 * timer. A generation counter, raised on each begin, end or loss, lets a timer see that its
 * announcement is out of date.
 */
#include "platform/uikit/controls/UIKeyboard.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/detail/KeyboardKeys.h"

namespace zv {

nlohmann::json userInfoValue(CGRect rect) {
  return {{"x", rect.origin.x}, {"y", rect.origin.y}, {"width", rect.size.width}, {"height", rect.size.height}};
}

// Reads back what userInfoValue() writes. A value that is not an object gives the zero rectangle,
// and a missing or non-numeric field counts as 0.
CGRect rectFromUserInfo(const nlohmann::json& value) {
  if (!value.is_object()) return CGRectZero;
  auto num = [&](const char* key) {
    auto it = value.find(key);
    return it != value.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  return CGRectMake(num("x"), num("y"), num("width"), num("height"));
}

namespace {
// Never destroyed: inputs that outlive everything else may still report to it.
Keyboard*& slot() {
  static Keyboard* keyboard = nullptr;
  return keyboard;
}
}  // namespace

Keyboard& Keyboard::shared() {
  auto& s = slot();
  if (!s) {
    // The hook is added once per process, although a reset deletes the keyboard and a later call
    // makes a new one.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      ResetHooks::add([] {
        if (auto* k = slot()) {
          // The window also holds the view, so deleting the keyboard alone would leave it on
          // screen.
          if (k->view_) k->view_->removeFromSuperview();
          delete k;
          slot() = nullptr;
        }
      });
    }
    s = new Keyboard();
  }
  return *s;
}

Keyboard* Keyboard::existing() { return slot(); }

// Spans the screen's width along its lower edge: on a screen 568 high the top is at 568 - 216 =
// 352.
CGRect Keyboard::shownFrame() const {
  CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(0, screen.size.height - kHeight, screen.size.width, kHeight);
}

CGRect Keyboard::hiddenFrame() const {
  CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(0, screen.size.height, screen.size.width, kHeight);
}

CGRect Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

// Checks byte by byte and looks only at which characters occur, not at their arrangement: "1.2.3"
// passes for the decimal pad, and empty text passes for every type.
bool Keyboard::typeAccepts(UIKeyboardType type, const std::string& text) {
  auto onlyOf = [&](const std::string& allowed) {
    for (char c : text) {
      if (allowed.find(c) == std::string::npos) return false;
    }
    return true;
  };
  switch (type) {
    case UIKeyboardType::NumberPad:
      return onlyOf("0123456789");
    case UIKeyboardType::DecimalPad:
      return onlyOf("0123456789.");
    case UIKeyboardType::PhonePad:
      return onlyOf("0123456789+*#,;");
    default:
      return true;
  }
}

void Keyboard::post(const std::string& name, CGRect begin, CGRect end) {
  nlohmann::json info = {{UIKeyboardFrameBeginUserInfoKey, userInfoValue(begin)},
                         {UIKeyboardFrameEndUserInfoKey, userInfoValue(end)},
                         {UIKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                         {UIKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
  NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

// Brings the view in line with visible_ and type_, so callers set those first. With no key window
// the view is taken down, though the keyboard still counts as visible.
void Keyboard::placeView() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!visible_ || !window) {
    if (view_) view_->removeFromSuperview();
    return;
  }
  // The face changes with the type of the input that has the keyboard.
  auto keys = std::dynamic_pointer_cast<detail::KeyboardKeys>(view_);
  if (!keys || keys->type() != type_) {
    if (view_) view_->removeFromSuperview();
    view_ = std::make_shared<detail::KeyboardKeys>(type_);
  }
  // The frame is computed in screen coordinates and must be converted for the window that will
  // hold the view.
  view_->setFrame(window->convertRectFromView(shownFrame(), nullptr));
  window->addSubview(view_);
}

void Keyboard::inputTypeChanged(UIResponder* input, UIKeyboardType type) {
  // Only the keys are swapped; the frame stays the same, so nothing is posted.
  if (input != input_ || !visible_ || type == type_) return;
  type_ = type;
  placeView();
}

void Keyboard::inputBegan(UIResponder* input, UIKeyboardType type) {
  bool wasVisible = visible_;
  // Must be read before visible_ is set. It gives the off-screen frame on a first show, and the
  // shown frame when another input already had the keyboard up.
  CGRect begin = frame();
  input_ = input;
  type_ = type;
  visible_ = true;
  uint64_t generation = ++generation_;
  // Each input that starts editing announces the keyboard again, as the
  // platform does, so screens re-place their fields.
  post(UIKeyboardWillChangeFrameNotification, begin, shownFrame());
  post(UIKeyboardWillShowNotification, begin, shownFrame());
  placeView();
  // A keyboard already up has no slide to wait for, but its "did" notifications still go through
  // the timer.
  NSTimeInterval delay = wasVisible ? 0 : kAnimationDuration;
  NSTimer::scheduledTimerWithTimeInterval(delay, false, [generation, begin](NSTimer*) {
    auto& k = Keyboard::shared();
    // A later begin, end or loss has raised the counter, so this announcement no longer applies.
    if (k.generation_ != generation || !k.visible_) return;
    k.post(UIKeyboardDidShowNotification, begin, k.shownFrame());
    k.post(UIKeyboardDidChangeFrameNotification, begin, k.shownFrame());
  });
}

// Works even during a handover, because the pointer to the destroyed input must not be kept.
// Raising the counter also cancels a pending "did show".
void Keyboard::inputGone(UIResponder* input) {
  if (input != input_) return;
  input_ = nullptr;
  visible_ = false;
  ++generation_;
  if (view_) view_->removeFromSuperview();
}

void Keyboard::inputEnded(UIResponder* input) {
  // If the next input began before this one ended, input_ already names the new one and the
  // keyboard stays up. For the reverse order, a live KeyboardHandover prevents the hide.
  if (input != input_ || handover_ > 0 || !visible_) return;
  input_ = nullptr;
  visible_ = false;
  uint64_t generation = ++generation_;
  post(UIKeyboardWillChangeFrameNotification, shownFrame(), hiddenFrame());
  post(UIKeyboardWillHideNotification, shownFrame(), hiddenFrame());
  // Comes after the posts, so observers of "will hide" run while the view is still in its window.
  placeView();
  NSTimer::scheduledTimerWithTimeInterval(kAnimationDuration, false, [generation](NSTimer*) {
    auto& k = Keyboard::shared();
    if (k.generation_ != generation || k.visible_) return;
    k.post(UIKeyboardDidHideNotification, k.shownFrame(), k.hiddenFrame());
    k.post(UIKeyboardDidChangeFrameNotification, k.shownFrame(), k.hiddenFrame());
  });
}

}  // namespace zv
