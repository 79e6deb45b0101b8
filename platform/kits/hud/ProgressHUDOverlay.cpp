#include "platform/kits/hud/ProgressHUDOverlay.h"

#include <algorithm>

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace {

struct Overlay {
  ProgressHUDOverlay::Kind kind = ProgressHUDOverlay::Kind::none;
  ProgressHUDOverlay::Style style = ProgressHUDOverlay::Style::dark;
  NSTimeInterval minimum = 0;
  NSTimeInterval duration = 0;
  std::string status;
  std::shared_ptr<UIView> view;
  std::shared_ptr<UILabel> label;
  std::shared_ptr<NSTimer> hideTimer;
};

Overlay& overlay() {
  static auto* made = [] {
    auto* o = new Overlay;
    zv::ResetHooks::add([o] {
      if (o->hideTimer) o->hideTimer->invalidate();
      *o = Overlay{};
    });
    return o;
  }();
  return *made;
}

void hide() {
  auto& o = overlay();
  if (o.hideTimer) o.hideTimer->invalidate();
  o.hideTimer.reset();
  if (o.view) o.view->removeFromSuperview();
  o.kind = ProgressHUDOverlay::Kind::none;
  o.status.clear();
  o.duration = 0;
}

const char* glyph(ProgressHUDOverlay::Kind kind) {
  switch (kind) {
    case ProgressHUDOverlay::Kind::info: return "i ";
    case ProgressHUDOverlay::Kind::success: return "\u2713 ";
    case ProgressHUDOverlay::Kind::error: return "\u2717 ";
    default: return "";
  }
}

void show(ProgressHUDOverlay::Kind kind, const std::string& status) {
  auto& o = overlay();
  hide();
  o.kind = kind;
  o.status = status;
  if (!o.view) {
    o.view = std::make_shared<UIView>(CGRectMake(0, 0, 200, 80));
    o.label = std::make_shared<UILabel>(CGRectMake(10, 10, 180, 60));
    o.label->setTextAlignment(NSTextAlignment::Center);
    o.view->addSubview(o.label);
    o.view->layer()->setCornerRadius(10);
  }
  const bool light = o.style == ProgressHUDOverlay::Style::light;
  o.view->setBackgroundColor(UIColor::colorWithWhite(light ? 1.0 : 0.0, 0.8));
  o.label->setTextColor(light ? UIColor::blackColor() : UIColor::whiteColor());
  o.label->setText(std::string(glyph(kind)) + status);
  if (auto window = UIApplication::sharedApplication()->keyWindow()) {
    o.view->setCenter(CGPointMake(window->bounds().size.width / 2, window->bounds().size.height / 2));
    window->addSubview(o.view);
  }
  if (kind == ProgressHUDOverlay::Kind::spinner) return;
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
const std::string& ProgressHUDOverlay::status() { return overlay().status; }
std::shared_ptr<UIView> ProgressHUDOverlay::view() { return overlay().view; }
NSTimeInterval ProgressHUDOverlay::displayDuration() { return overlay().duration; }
