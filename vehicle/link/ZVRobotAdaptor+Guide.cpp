#include <mutex>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

std::mutex gMutex;
std::function<std::shared_ptr<UIViewController>()> gGuideMaker;

}  // namespace

void ZVRobotAdaptor::setGuideScreenMaker(std::function<std::shared_ptr<UIViewController>()> maker) {
  static const bool hooked = [] {
    zv::ResetHooks::add([] {
      std::lock_guard lock(gMutex);
      gGuideMaker = nullptr;
    });
    return true;
  }();
  (void)hooked;
  std::lock_guard lock(gMutex);
  gGuideMaker = std::move(maker);
}

void ZVRobotAdaptor::readGuideRepeat(const std::shared_ptr<UINavigationController>& navigationController) {
  std::function<std::shared_ptr<UIViewController>()> maker;
  {
    std::lock_guard lock(gMutex);
    maker = gGuideMaker;
  }
  if (!navigationController || !maker) return;
  std::weak_ptr<UINavigationController> weak = navigationController;
  ZVUIAlertView::initWithTitle("", NSLocalizedString("s_guide_repeat"), NSLocalizedString("Cancel"),
                               NSLocalizedString("Sure"), [weak, maker] {
                                 auto navigation = weak.lock();
                                 if (!navigation) return;
                                 if (auto screen = maker()) navigation->pushViewController(screen, true);
                               },
                               {});
}
