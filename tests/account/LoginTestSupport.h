#pragma once

// The login screen at the root of the window, as the guide leaves it for a
// rider nobody signed in yet, beside a stand-in server on the virtual clock.
// The screen after a sign-in is the base screens' stand-in search screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/ZVAccountScreens.h"
#include "account/ZVLoginVC.h"
#include "account/ZVSocialManager.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/outside/OutsideAccountService.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/app/AppWindowTest.h"

namespace zv::test {

class LoginScreenTest : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale(screenSize(), 2);
    window->setFrame(CGRectMake(0, 0, screenSize().width, screenSize().height));
    AppWindowTest::SetUp();
    ZVRegisterAccountScreens();
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    // The kits' keys, as a build sets them, and their services at the stand-in server.
    auto* defaults = NSUserDefaults::standardUserDefaults();
    for (const char* key : {"ZV_SHARE_APP_KEY", "ZV_WECHAT_APP_ID", "ZV_WECHAT_APP_SECRET", "ZV_QQ_APP_ID",
                            "ZV_QQ_APP_KEY", "ZV_FACEBOOK_APP_ID", "ZV_FACEBOOK_APP_SECRET", "ZV_VARNET_APP_ID"}) {
      defaults->setObject(std::string("test-") + key, key);
    }
    defaults->setObject(server.baseAddress() + "outside/", OutsideAccountService::kSettingName);
    ZVSocialManager::setupSocialData();
    ZVHelper::setRootVC(ZVScreenMakers::make(ZVScreenKind::Login));
    Clock::advance(0.5);
    login = std::dynamic_pointer_cast<ZVLoginVC>(nav()->topViewController());
    ASSERT_TRUE(login);
  }

  virtual CGSize screenSize() const { return {375, 667}; }

  // Taps the field and types, as a rider does.
  void type(const std::shared_ptr<UITextField>& field, const std::string& text) {
    tap(field);
    Clock::advance(0.3);
    field->insertText(text);
  }

  // Runs the main queue (replies of the server) until the request the screen
  // sent has been answered on the screen: the spinner is gone.
  bool settle(const std::string& action) {
    const bool ok = waitFor([&] {
      return server.lastRequest(action).has_value() && ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner;
    });
    Clock::advance(0.5);
    return ok;
  }
  bool signedIn() const { return !NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid").empty(); }
  bool onSearchRoot() {
    return nav() && nav()->viewControllers().size() == 1 &&
           std::dynamic_pointer_cast<SearchScreen>(nav()->viewControllers().front()) != nullptr;
  }

  zv::sim::ApiServer server;
  std::shared_ptr<ZVLoginVC> login;
};

}  // namespace zv::test
