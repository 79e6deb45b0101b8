#include "app/KDTGuideVC.h"

#include "account/ZVLoginVC.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

void KDTGuideVC::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  showIntroWithCustomView();
}

void KDTGuideVC::showIntroWithCustomView() {
  if (introView_.lock()) return;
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
    // Any stored object counts as logged in, the empty text too.
    if (!NSUserDefaults::standardUserDefaults()->objectForKey("zv_uid").is_null()) {
      ZVHelper::setRootVC(std::make_shared<ZVSearchDeviceVC>());
    } else {
      ZVHelper::setRootVC(std::make_shared<ZVLoginVC>());
    }
  });
}
