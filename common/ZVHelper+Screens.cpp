// The screen stack: the root navigation controller of the application
// delegate's window and the screens on it. Screens of the libraries above are
// found by kind (ZVScreenMakers), never by their classes.
#include <algorithm>

#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

// The controller is not set bare but goes through makeNavigation, as the stack helpers below need
// a navigation controller at the root. Without a delegate or a window the call changes nothing.
void ZVHelper::setRootVC(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  auto delegate = UIApplication::sharedApplication()->delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) return;
  window->setRootViewController(ZVScreenMakers::makeNavigation(controller));
}

std::shared_ptr<UINavigationController> ZVHelper::rootNavigationController() {
  auto delegate = UIApplication::sharedApplication()->delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) return nullptr;
  // The cast gives null when the root is another kind of controller, so callers must test the
  // result.
  return std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
}

std::shared_ptr<UIViewController> ZVHelper::currentVC() {
  auto navigation = rootNavigationController();
  // back() on an empty vector is undefined, hence the test before it.
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return navigation->viewControllers().back();
}

std::shared_ptr<UIViewController> ZVHelper::previousVC() {
  auto navigation = rootNavigationController();
  if (!navigation) return nullptr;
  const auto& stack = navigation->viewControllers();
  // The size is tested first because size() - 2 is unsigned and would wrap for 0 or 1 screens.
  // With A, B and C on the stack the result is B.
  return stack.size() < 2 ? nullptr : stack[stack.size() - 2];
}

void ZVHelper::popToVC(const std::shared_ptr<UIViewController>& controller) {
  auto navigation = rootNavigationController();
  if (!navigation || !controller) return;
  const auto& stack = navigation->viewControllers();
  if (std::find(stack.begin(), stack.end(), controller) == stack.end()) return;  // not on the stack: stay
  navigation->popToViewController(controller, true);
}

// Starts from the key window, not the delegate's, and walks down. A presented controller wins over
// a navigation stack, and each step begins the tests anew, so a sheet over a pushed screen is
// followed to its end. Containers other than navigation controllers are not entered.
std::shared_ptr<UIViewController> ZVHelper::getCurrentVC() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto controller = window ? window->rootViewController() : nullptr;
  while (controller) {
    if (auto presented = controller->presentedViewController()) {
      controller = presented;
      continue;
    }
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller);
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top) break;
    controller = top;
  }
  return controller;
}

namespace {

// Searches from the bottom of the stack up, so of two screens of one kind the lower is returned.
std::shared_ptr<UIViewController> firstOnStack(ZVScreenKind kind) {
  auto navigation = ZVHelper::rootNavigationController();
  if (!navigation) return nullptr;
  for (const auto& screen : navigation->viewControllers()) {
    if (ZVScreenMakers::is(kind, screen)) return screen;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<UIViewController> ZVHelper::mainVC() { return firstOnStack(ZVScreenKind::Dashboard); }

std::shared_ptr<UIViewController> ZVHelper::vCFromNewHandTessar() { return firstOnStack(ZVScreenKind::NewHandTessar); }

// Looks at the screen below the top one, so the answer fits the asking screen only while that
// screen is on top.
bool ZVHelper::fromMainVC() { return ZVScreenMakers::is(ZVScreenKind::Dashboard, previousVC()); }

bool ZVHelper::fromMoreVC() { return ZVScreenMakers::is(ZVScreenKind::SettingsMenu, previousVC()); }

bool ZVHelper::isSearchVC() { return ZVScreenMakers::is(ZVScreenKind::Search, currentVC()); }
