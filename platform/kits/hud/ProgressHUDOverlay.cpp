/*
 * Draws one message box over the key window and takes it down again, with all its state in a
 * single Overlay. The public calls are thin wrappers: the show calls go through show, which first
 * hides the old content, then fills, measures and places the box, and for icons starts a timer
 * that ends in hide. The box's views are built by the first show and reused by later ones. Style
 * and minimum time are read during a show, so changing them affects the next box, not the one on
 * screen.
 */
#include "platform/kits/hud/ProgressHUDOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIActivityIndicatorView.h"

namespace {

// The box: its text's widest line, the space around the text, the smallest
// box and the room kept free at the screen's sides.
constexpr CGFloat kWidestText = 240;
constexpr CGFloat kPadding = 14;
constexpr CGSize kSmallest{100, 60};
constexpr CGFloat kMargin = 20;
// An icon's side and the gap between it and the text below.
constexpr CGFloat kIcon = 28;
constexpr CGFloat kIconGap = 8;

// The kind alone decides whether something counts as shown; the views stay allocated while the box
// is hidden.
struct Overlay {
  ProgressHUDOverlay::Kind kind = ProgressHUDOverlay::Kind::none;
  ProgressHUDOverlay::Style style = ProgressHUDOverlay::Style::dark;
  NSTimeInterval minimum = 0;
  NSTimeInterval duration = 0;
  std::string status;
  std::shared_ptr<UIView> view;
  std::shared_ptr<UILabel> label;
  std::shared_ptr<UIImageView> icon;
  std::shared_ptr<UIActivityIndicatorView> spinner;
  std::shared_ptr<NSTimer> hideTimer;
};

Overlay& overlay() {
  static auto* made = [] {
    auto* o = new Overlay;
    zv::ResetHooks::add([o] {
      // The timer is stopped before the state is replaced, or it could later hide a box put up
      // after the reset.
      if (o->hideTimer) o->hideTimer->invalidate();
      *o = Overlay{};
    });
    return o;
  }();
  return *made;
}

void hide() {
  auto& o = overlay();
  // A timer left over from an earlier icon would take down the next box too soon. Style, minimum
  // and the views are kept for the next show, and calling this with nothing shown does no harm.
  if (o.hideTimer) o.hideTimer->invalidate();
  o.hideTimer.reset();
  if (o.view) o.view->removeFromSuperview();
  if (o.spinner) o.spinner->stopAnimating();
  o.kind = ProgressHUDOverlay::Kind::none;
  o.status.clear();
  o.duration = 0;
}

// The picture above the text; the light box takes the teal drawing.
std::shared_ptr<UIImage> iconFor(ProgressHUDOverlay::Kind kind, bool light) {
  const char* name = nullptr;
  switch (kind) {
    case ProgressHUDOverlay::Kind::info: name = "hud_info"; break;
    case ProgressHUDOverlay::Kind::success: name = "hud_success"; break;
    case ProgressHUDOverlay::Kind::error: name = "hud_error"; break;
    default: return nullptr;
  }
  return UIImage::imageNamed(std::string(name) + (light ? "_light" : ""));
}

void show(ProgressHUDOverlay::Kind kind, const std::string& status) {
  auto& o = overlay();
  // Must come before the new kind and status are stored, because hide clears both.
  hide();
  o.kind = kind;
  o.status = status;
  if (!o.view) {
    o.view = std::make_shared<UIView>(CGRectZero);
    o.label = std::make_shared<UILabel>(CGRectZero);
    o.label->setTextAlignment(NSTextAlignment::Center);
    // Zero means no limit on the number of lines.
    o.label->setNumberOfLines(0);
    o.label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    o.view->addSubview(o.label);
    o.icon = std::make_shared<UIImageView>(CGRectMake(0, 0, kIcon, kIcon));
    o.view->addSubview(o.icon);
    o.spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    o.spinner->setHidesWhenStopped(true);
    o.view->addSubview(o.spinner);
    o.view->layer()->setCornerRadius(10);
  }
  const bool light = o.style == ProgressHUDOverlay::Style::light;
  o.view->setBackgroundColor(UIColor::colorWithWhite(light ? 1.0 : 0.0, 0.8));
  o.label->setTextColor(light ? UIColor::blackColor() : UIColor::whiteColor());
  o.label->setText(status);
  o.icon->setImage(iconFor(kind, light));
  // iconFor gives no picture for a spinner, so this also clears the place where the spinner turns.
  o.icon->setHidden(!o.icon->image());
  // The spinner turns in the icon's place until the HUD goes.
  const bool spinning = kind == ProgressHUDOverlay::Kind::spinner;
  o.spinner->setColor(light ? UIColor::darkGrayColor() : UIColor::whiteColor());
  if (spinning) o.spinner->startAnimating();
  auto window = UIApplication::sharedApplication()->keyWindow();
  // The box fits its whole text: as wide as the text up to a limit within
  // the screen, and as many lines as that width needs.
  const CGFloat screenWidth = window ? window->bounds().size.width : 320;
  // A 320 wide screen leaves 320 - 40 - 28 = 252, which is cut to 240; a 300 wide one leaves 232.
  // The lower bound of 60 keeps the width positive in a very narrow window.
  const CGFloat widest = std::clamp<CGFloat>(screenWidth - 2 * kMargin - 2 * kPadding, 60, kWidestText);
  const CGSize text = o.label->sizeThatFits(CGSizeMake(widest, 0));
  const CGFloat w = std::ceil(text.width), h = std::ceil(text.height);
  const CGFloat iconSide = spinning ? o.spinner->sizeThatFits(CGSizeZero).width : o.icon->isHidden() ? 0 : kIcon;
  // The gap is added only when there is both an icon and text. With an icon and text of 100 by 20,
  // iconSpace is 36, the box is 128 by 84 and top is 14, which equals the padding.
  const CGFloat iconSpace = iconSide > 0 ? iconSide + (h > 0 ? kIconGap : 0) : 0;
  o.view->setBounds(CGRectMake(0, 0, std::max(w + 2 * kPadding, kSmallest.width),
                               std::max(iconSpace + h + 2 * kPadding, kSmallest.height)));
  const CGSize box = o.view->bounds().size;
  const CGFloat top = (box.height - iconSpace - h) / 2;
  o.icon->setFrame(CGRectMake((box.width - kIcon) / 2, top, kIcon, kIcon));
  o.spinner->setFrame(CGRectMake((box.width - iconSide) / 2, top, iconSide, iconSide));
  o.label->setFrame(CGRectMake((box.width - w) / 2, top + iconSpace, w, h));
  // Without a key window the box is laid out but not attached, yet it still counts as visible and
  // its timer still runs.
  if (window) {
    o.view->setCenter(CGPointMake(window->bounds().size.width / 2, window->bounds().size.height / 2));
    window->addSubview(o.view);
  }
  // A spinner gets no timer, and its duration stays at the 0 that hide has set.
  if (kind == ProgressHUDOverlay::Kind::spinner) return;
  // A length of 10 gives 2.1 seconds and one of 60 would give 5.1, cut to 5. The minimum is
  // applied after that cut, so a minimum of 8 holds for 8 seconds.
  const double byLength = std::min(1.5 + static_cast<double>(NSString::length(status)) * 0.06, 5.0);
  o.duration = std::max(o.minimum, byLength);
  o.hideTimer = NSTimer::scheduledTimerWithTimeInterval(o.duration, false, [](NSTimer*) { hide(); });
}

}  // namespace

void ProgressHUDOverlay::setDefaultStyle(Style style) { overlay().style = style; }
void ProgressHUDOverlay::setMinimumDismissTimeInterval(NSTimeInterval seconds) {
  overlay().minimum = std::max(0.0, seconds);
}
NSTimeInterval ProgressHUDOverlay::minimumDismissTimeInterval() { return overlay().minimum; }
void ProgressHUDOverlay::showWithStatus(const std::string& status) { show(Kind::spinner, status); }
void ProgressHUDOverlay::showInfoWithStatus(const std::string& status) { show(Kind::info, status); }
void ProgressHUDOverlay::showSuccessWithStatus(const std::string& status) { show(Kind::success, status); }
void ProgressHUDOverlay::showErrorWithStatus(const std::string& status) { show(Kind::error, status); }
void ProgressHUDOverlay::dismiss() { hide(); }
bool ProgressHUDOverlay::isVisible() { return overlay().kind != Kind::none; }
ProgressHUDOverlay::Kind ProgressHUDOverlay::kind() { return overlay().kind; }
ProgressHUDOverlay::Style ProgressHUDOverlay::style() { return overlay().style; }
// Refers to the live text, which the next show or dismiss changes; copy it to keep it.
const std::string& ProgressHUDOverlay::status() { return overlay().status; }
// Null until the first show, but still set after a dismiss, so use isVisible to learn whether the
// box is up.
std::shared_ptr<UIView> ProgressHUDOverlay::view() { return overlay().view; }
NSTimeInterval ProgressHUDOverlay::displayDuration() { return overlay().duration; }
