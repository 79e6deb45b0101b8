#pragma once

// A key window of 320 x 480 that belongs to the application delegate, as the
// app's does: ZVHelper finds the root and top screens through it.
#include <gtest/gtest.h>

#include <memory>

#include "app/ZVNavigationController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

namespace zv::test {

struct WindowDelegate : UIApplicationDelegate {
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UIWindow> window() const override { return window_; }
};

class AppWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    delegate->window_ = window;
    UIApplication::sharedApplication()->setDelegate(delegate);
    window->makeKeyAndVisible();
  }
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }

  // The stack that ZVHelper::setRootVC installed.
  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(window->rootViewController());
  }

  std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
};

}  // namespace zv::test
