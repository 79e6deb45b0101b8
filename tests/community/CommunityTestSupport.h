#pragma once

// The app as a rider reaches the community: signed in on the login screen
// as a sample account, with the stand-in server's posts, the community home
// pushed as the user centre pushes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/ZVScreenMakers.h"
#include "community/ZVCommunityScreens.h"
#include "community/ZVGoodFunViewController.h"
#include "community/ZVMineFunViewController.h"
#include "community/ZVNewDetailViewController.h"
#include "community/ZVNewDynamicsTableViewCell.h"
#include "community/ZVNewDynamicsViewController.h"
#include "community/ZVPostRecord.h"
#include "community/ZVZFunViewController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/account/LoginTestSupport.h"

namespace zv::test {

class CommunityTest : public LoginScreenTest {
 protected:
  void SetUp() override {
    LoginScreenTest::SetUp();
    NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json{"en-GB"}, "AppleLanguages");
    ZVRegisterCommunityScreens();
  }

  // Signs in on the login screen, as the rider types it.
  void signInAs(const std::string& name, const std::string& password) {
    type(login->userNameFild(), name);
    type(login->passwordFild(), password);
    tap(login->login());
    ASSERT_TRUE(settle("Member/login"));
    ASSERT_TRUE(onSearchRoot());
  }

  // The community home, pushed on the rider's stack, its feeds loaded.
  std::shared_ptr<ZVNewDynamicsViewController> openHome() {
    auto screen = ZVScreenMakers::make(ZVScreenKind::CommunityHome);
    auto home = std::dynamic_pointer_cast<ZVNewDynamicsViewController>(screen);
    EXPECT_TRUE(home);
    if (!home) return nullptr;
    nav()->pushViewController(home, true);
    Clock::advance(0.5);
    EXPECT_TRUE(feedsSettled(home));
    return home;
  }

  static bool refreshing(const std::shared_ptr<ZVPostFeedVC>& feed) {
    return feed->header() && feed->header()->isRefreshing();
  }
  // Runs the replies until no feed of the home is refreshing.
  bool feedsSettled(const std::shared_ptr<ZVNewDynamicsViewController>& home) {
    const bool ok = waitFor([&] {
      Clock::advance(0.05);
      return !refreshing(home->zFunVC()) && !refreshing(home->goodFunVC()) && !refreshing(home->mineFunVC());
    });
    Clock::advance(0.5);
    return ok;
  }
  // The fields of the action's last request.
  std::map<std::string, std::string> lastFields(const std::string& action) {
    auto received = server.lastRequest(action);
    EXPECT_TRUE(received) << action;
    return received ? received->fields() : std::map<std::string, std::string>{};
  }
  // How many requests of the action the server received.
  size_t countOf(const std::string& action) const {
    size_t n = 0;
    for (const auto& request : server.receivedRequests()) n += request.action == action ? 1 : 0;
    return n;
  }
  // Runs the replies until the HUD's spinner is gone after the action was sent.
  bool answered(const std::string& action, size_t before) {
    const bool ok = waitFor([&] {
      Clock::advance(0.02);
      return countOf(action) > before && ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner;
    });
    Clock::advance(0.3);
    return ok;
  }

  // The row the feed shows for its post at the index, on the window.
  std::shared_ptr<ZVNewDynamicsTableViewCell> rowOf(const std::shared_ptr<ZVPostFeedVC>& feed, int64_t index) {
    feed->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, index),
                                              UITableViewScrollPosition::Top, false);
    feed->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<ZVNewDynamicsTableViewCell>(
        feed->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, index)));
  }

  // The detail of the newest feed's post with this id, opened from its row.
  std::shared_ptr<ZVNewDetailViewController> openDetail(const std::shared_ptr<ZVNewDynamicsViewController>& home,
                                                        const std::string& id) {
    auto feed = home->zFunVC();
    const auto& posts = feed->dataArray();
    for (size_t i = 0; i < posts.size(); ++i) {
      if (posts[i].value("id", "") != id) continue;
      auto row = rowOf(feed, static_cast<int64_t>(i));
      EXPECT_TRUE(row);
      if (!row) return nullptr;
      tap(row->bigComBtn());
      Clock::advance(0.6);
      return std::dynamic_pointer_cast<ZVNewDetailViewController>(nav()->topViewController());
    }
    ADD_FAILURE() << "no post " << id << " in the newest feed";
    return nullptr;
  }
};

}  // namespace zv::test
