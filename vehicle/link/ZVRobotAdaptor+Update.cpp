/*
 * Pushes the firmware update screen; without a navigation controller, or when no screen is made,
 * it does nothing.
 */
#include "common/ZVScreenMakers.h"
#include "platform/uikit/UINavigationController.h"
#include "vehicle/link/ZVRobotAdaptor.h"

void ZVRobotAdaptor::settingRobot_UpdateVC(const std::shared_ptr<UINavigationController>& navigationController) {
  if (!navigationController) return;
  if (auto screen = ZVScreenMakers::make(ZVScreenKind::FirmwareUpdate)) navigationController->pushViewController(screen, true);
}
