/*
 * Keeps one process-wide table from screen kind to a maker and a type test, plus a single maker
 * for navigation controllers. Registering writes the table and the lookups read it, under the same
 * mutex. A lookup that runs a maker or test copies it out first and calls it with the mutex
 * released, so that function may itself use the registry.
 */
#include "common/ZVScreenMakers.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UINavigationController.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<ZVScreenKind, std::pair<ZVScreenMakers::Maker, ZVScreenMakers::Test>> screens;
  ZVScreenMakers::NavigationMaker navigation;
};

// Registrations are the application's start-up: forgotten with every reset,
// like the rest of a process.
Registry& registry() {
  // Built on first use and not deleted here, so the raw pointer held by the reset hook stays
  // valid.
  static Registry* shared = [] {
    auto* made = new Registry;
    zv::ResetHooks::add([made] {
      // Declared before the lock, so destroyed after it: the old functions and their captures die
      // with the mutex already released.
      decltype(made->screens) screens;
      ZVScreenMakers::NavigationMaker navigation;
      std::lock_guard lock(made->mutex);
      screens.swap(made->screens);
      navigation.swap(made->navigation);
    });
    return made;
  }();
  return *shared;
}

}  // namespace

void ZVScreenMakers::registerScreen(ZVScreenKind kind, Maker maker, Test test) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.screens[kind] = {std::move(maker), std::move(test)};
}

bool ZVScreenMakers::has(ZVScreenKind kind) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.screens.find(kind);
  // An entry may hold an empty maker, so finding the kind is not enough.
  return found != r.screens.end() && found->second.first;
}

std::shared_ptr<UIViewController> ZVScreenMakers::make(ZVScreenKind kind) {
  Maker maker;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto found = r.screens.find(kind); found != r.screens.end()) maker = found->second.first;
  }
  return maker ? maker() : nullptr;
}

bool ZVScreenMakers::is(ZVScreenKind kind, const std::shared_ptr<UIViewController>& screen) {
  if (!screen) return false;
  Test test;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto found = r.screens.find(kind); found != r.screens.end()) test = found->second.second;
  }
  return test && test(*screen);
}

void ZVScreenMakers::registerNavigation(NavigationMaker maker) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.navigation = std::move(maker);
}

std::shared_ptr<UINavigationController> ZVScreenMakers::makeNavigation(const std::shared_ptr<UIViewController>& root) {
  NavigationMaker maker;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    maker = r.navigation;
  }
  return maker ? maker(root) : std::make_shared<UINavigationController>(root);
}
