#include <algorithm>

#include "account/ZVSocialManager.h"
#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/link/ZVSearchDeviceVC.h"

void ZVHelper::setRootVC(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  auto delegate = UIApplication::sharedApplication()->delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) return;
  window->setRootViewController(std::make_shared<ZVNavigationController>(controller));
}

namespace {

template <class Screen>
std::shared_ptr<UIViewController> firstOnStack() {
  auto navigation = ZVHelper::rootNavigationController();
  if (!navigation) return nullptr;
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<Screen>(screen)) return screen;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<UIViewController> ZVHelper::mainVC() { return firstOnStack<ZVMainVC>(); }

std::shared_ptr<UIViewController> ZVHelper::vCFromNewHandTessar() { return firstOnStack<ZVNewHandTessarVC>(); }

bool ZVHelper::fromMainVC() { return std::dynamic_pointer_cast<ZVMainVC>(previousVC()) != nullptr; }

bool ZVHelper::fromMoreVC() { return std::dynamic_pointer_cast<ZVMoreVC>(previousVC()) != nullptr; }

void ZVHelper::newHandShowTip(const std::string& text, const std::shared_ptr<UIViewController>& screen, int64_t kind) {
  (void)kind;  // completion (1) and leaving early (2) offer the same two ways
  if (!screen) return;
  // Where leaving goes: below the Tessar tutorial when the screen is its
  // exercise (or the tutorial itself), else below the screen.
  std::weak_ptr<UIViewController> back;
  if (auto navigation = rootNavigationController()) {
    const auto& stack = navigation->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), screen);
    if (at != stack.end()) {
      auto tutorial = std::find_if(stack.begin(), at + 1, [](const std::shared_ptr<UIViewController>& c) {
        return std::dynamic_pointer_cast<ZVNewHandTessarVC>(c) != nullptr;
      });
      auto leaving = tutorial != at + 1 ? tutorial : at;
      if (leaving != stack.begin()) back = *(leaving - 1);
    }
  }
  // Weak: the tip must not keep screens alive that the rider left meanwhile.
  std::weak_ptr<UIViewController> stay = screen;
  ZVUIAlertView::initWithTitle(
      "", text, NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [back] {
        if (auto target = back.lock()) ZVHelper::sharedManager()->popToVC(target);
      },
      [stay] {
        if (auto target = stay.lock()) ZVHelper::sharedManager()->popToVC(target);
      });
}

bool ZVHelper::isSearchVC() { return std::dynamic_pointer_cast<ZVSearchDeviceVC>(currentVC()) != nullptr; }

void ZVHelper::shareWithContent(const std::shared_ptr<UIImage>& content) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;
  shareImage_ = content;
  // A second open (a quick second tap) keeps the sheet that is there: a new
  // one over it would leave the first on the window with nothing to close it.
  if (shareDim_.lock() && sharePanel_.lock()) return;
  const CGRect bounds = window->bounds();
  auto dim = std::make_shared<UIView>(bounds);
  dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  dim->setAlpha(0);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(dim.get(), [](UIGestureRecognizer*) { ZVHelper::sharedManager()->cancleTapAction(); });
  dim->addGestureRecognizer(tap);

  const uint64_t platforms[] = {22, 23, 24, 1, 10};
  const CGFloat height = 120, width = bounds.size.width / 5;
  auto panel = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - height, bounds.size.width, height));
  panel->setBackgroundColor(UIColor::whiteColor());
  for (size_t i = 0; i < std::size(platforms); ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 20, width, 80));
    button->setImage(UIImage::imageNamed(NSString::stringWithFormat("share_platform_%llu",
                                                                    static_cast<unsigned long long>(platforms[i]))),
                     UIControlStateNormal);
    button->setTag(static_cast<int64_t>(platforms[i]));
    std::weak_ptr<UIView> weakButton = button;
    button->addTarget(
        button.get(),
        [weakButton](UIControl*) {
          if (auto b = weakButton.lock()) ZVHelper::sharedManager()->shareBtnClick(b);
        },
        UIControlEventTouchUpInside);
    panel->addSubview(button);
  }
  panel->setTransform(CGAffineTransformMakeTranslation(0, 300));
  window->addSubview(dim);
  window->addSubview(panel);
  shareDim_ = dim;
  sharePanel_ = panel;
  UIView::animateWithDuration(0.25, [dim, panel] {
    panel->setTransform(CGAffineTransformIdentity);
    dim->setAlpha(1.0);
  });
}

void ZVHelper::shareBtnClick(const std::shared_ptr<UIView>& button) {
  auto dim = shareDim_.lock();
  auto panel = sharePanel_.lock();
  if (dim && panel) {
    UIView::animateWithDuration(
        0.25,
        [dim, panel] {
          panel->setTransform(CGAffineTransformMakeTranslation(0, 300));
          dim->setAlpha(0);
        },
        [dim, panel](bool) {
          panel->removeFromSuperview();
          dim->removeFromSuperview();
        });
  }
  shareDim_.reset();
  sharePanel_.reset();
  if (!button) return;
  const auto platform = static_cast<uint64_t>(button->tag());
  if ((platform == 22 || platform == 23) && !isWXAppInstalled()) return;
  ZVSocialManager::shareWithSocialType(platform, shareImage_, {});
}
