/*
 * Offers to show the guide again: it raises a confirmation alert, and the alert's first block
 * builds the screen and pushes it. Nothing is asked when that screen kind has no maker.
 */
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"

void ZVRobotAdaptor::readGuideRepeat(const std::shared_ptr<UINavigationController>& navigationController) {
  if (!navigationController || !ZVScreenMakers::has(ZVScreenKind::InstructionsAgain)) return;
  // Held weakly so an open alert does not keep the navigation stack alive.
  std::weak_ptr<UINavigationController> weak = navigationController;
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_guide_repeat"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        auto navigation = weak.lock();
        auto screen = navigation ? ZVScreenMakers::make(ZVScreenKind::InstructionsAgain) : nullptr;
        if (screen) navigation->pushViewController(screen, true);
      },
      {});
}
