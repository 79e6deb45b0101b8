#pragma once

// A key window for the view kit's tests, and fingers on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace zv::test {

class KitWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
  }

  // A single tap at a window point; the tap recognisers settle on the clock.
  void tap(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.5);
  }
  // Down and up at the centre of a view.
  void tapView(const std::shared_ptr<UIView>& view) {
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    tap({CGRectGetMidX(r), CGRectGetMidY(r)});
  }
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    zv::saveScreenshot(name, window);
  }

  std::shared_ptr<UIWindow> window;
};

}  // namespace zv::test
