#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "vehicle/link/ZVSearchDeviceVC.h"

void ZVHelper::setRootVC(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  auto delegate = UIApplication::sharedApplication()->delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) return;
  window->setRootViewController(std::make_shared<ZVNavigationController>(controller));
}

bool ZVHelper::isSearchVC() { return std::dynamic_pointer_cast<ZVSearchDeviceVC>(currentVC()) != nullptr; }
