#include "app/KDTGuideVC.h"

#include "account/ZVLoginVC.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "ui/ZVStyle.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

void KDTGuideVC::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  showIntroWithCustomView();
}

namespace {

// Any stored object counts as logged in, the empty text too.
bool loggedIn() { return !NSUserDefaults::standardUserDefaults()->objectForKey("zv_uid").is_null(); }

// Under the pages: the bar and ground of the first screen that follows, which
// the pages fade into. The window shows this while that screen is built and
// drawn (its pictures take a moment), instead of black.
std::shared_ptr<UIView> backdrop(CGRect bounds) {
  auto ground = std::make_shared<UIView>(bounds);
  ground->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  ground->setBackgroundColor(loggedIn() ? ZVStyle::rgb(10, 55, 80) : ZVStyle::pageBackground());
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, bounds.size.width, 64));
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  bar->setBackgroundColor(ZVStyle::brandTeal());
  ground->addSubview(bar);
  return ground;
}

}  // namespace

void KDTGuideVC::showIntroWithCustomView() {
  if (introView_.lock()) return;
  view()->addSubview(backdrop(view()->bounds()));
  std::vector<IntroPage> pages;
  for (int i = 1; i <= 3; ++i) {
    pages.push_back({NSLocalizedString("guide_title_" + std::to_string(i)),
                     NSLocalizedString("guide_desc_" + std::to_string(i)), "guide_" + std::to_string(i)});
  }
  auto intro = std::make_shared<IntroPagesView>(view()->bounds(), pages);
  intro->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  intro->skipButton()->setTitle(NSLocalizedString("guide_skip"), UIControlStateNormal);
  intro->setTintColor(UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1));
  intro->setTitleColor(UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1));
  intro->setDescColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  intro->delegate = std::shared_ptr<IntroPagesViewDelegate>(self(), static_cast<IntroPagesViewDelegate*>(this));
  introView_ = intro;
  intro->showInView(view(), 0.3);
}

void KDTGuideVC::introDidFinish(IntroPagesView*) {
  ZVLog("Intro callback");
  goToRootVC(nullptr);
}

void KDTGuideVC::goToRootVC(const void*) {
  dispatch_async(dispatch_get_main_queue(), [] {
    if (loggedIn()) {
      ZVHelper::setRootVC(std::make_shared<ZVSearchDeviceVC>());
    } else {
      ZVHelper::setRootVC(std::make_shared<ZVLoginVC>());
    }
  });
}
