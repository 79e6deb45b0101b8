// The three feeds and the community home on the assembled app: page requests
// and their replies, paging, posts handed back by the detail, the language
// partitions of the essence feed and the home's pages and title toggle.
#include <gtest/gtest.h>

#include "community/ZVLanguageCell.h"
#include "community/ZVLanguageModel.h"
#include "community/ZVLanguageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/community/CommunityTestSupport.h"
#include "ui/LoadingCell.h"

namespace zv::test {
namespace {

class Feeds : public CommunityTest {
 protected:
  // Returns void because ASSERT_TRUE expands to a plain return, which a function with a result
  // could not use.
  void start() {
    signInAs("sample_rider", "ride-along-1");
    home = openHome();
    ASSERT_TRUE(home);
  }
  // The last page request of a feed type.
  std::map<std::string, std::string> pageRequest(const std::string& type) {
    // There is no break, so a later request of the same type overwrites an earlier one. With no
    // match, last keeps what the previous call left in it, which is an empty map in a fresh
    // fixture.
    for (auto& request : server.receivedRequests()) {
      if (request.action == "Circle/Newslstpage" && request.fields()["type"] == type) last = request.fields();
    }
    return last;
  }
  // Builds n posts with ids counting up from the second argument: posts(3, 200) gives "200", "201"
  // and "202". Different starts keep the ids of an appended batch apart from those already shown.
  static nlohmann::json posts(int n, int from = 100) {
    auto list = nlohmann::json::array();
    for (int i = 0; i < n; ++i) list.push_back({{"id", std::to_string(from + i)}, {"uid", "10007"}, {"content", "p"}});
    return list;
  }
  void handle(const std::shared_ptr<ZVPostFeedVC>& feed, const nlohmann::json& reply, bool append, bool fromHeader) {
    // Calls the feed's reply handler directly, so the flags are those the test chooses and no
    // request is involved. The clock then moves on so that work the handler has put off can run
    // before the checks.
    feed->handlePage(reply, append, fromHeader);
    Clock::advance(0.4);
  }

  std::shared_ptr<ZVNewDynamicsViewController> home;
  std::map<std::string, std::string> last;
};

TEST_F(Feeds, EachFeedAsksForItsPageWithTheRidersFieldsAndShowsOnePostASection) {
  start();
  // Whole maps are compared, so a field too many fails as well as a missing one. Only the essence
  // feed, type "1", sends a partition, and it sends it even while it is empty.
  EXPECT_EQ(pageRequest("2"), (std::map<std::string, std::string>{
                                  {"page", "1"}, {"uid", "10001"}, {"type", "2"}, {"language", "en-GB"}}));
  EXPECT_EQ(pageRequest("3"), (std::map<std::string, std::string>{
                                  {"page", "1"}, {"uid", "10001"}, {"type", "3"}, {"language", "en-GB"}}));
  EXPECT_EQ(pageRequest("1"), (std::map<std::string, std::string>{{"page", "1"},
                                                                  {"uid", "10001"},
                                                                  {"type", "1"},
                                                                  {"language", "en-GB"},
                                                                  {"partition", ""}}));
  // Ten newest posts: ten sections and the paging row.
  auto newest = home->zFunVC();
  ASSERT_EQ(newest->dataArray().size(), 10u);
  EXPECT_EQ(newest->tableView()->numberOfSections(), 11);
  // Page one was asked for and answered, so the counter already stands at the page to ask for
  // next.
  EXPECT_EQ(newest->page(), 2);
  // True here means that more pages are to come, whatever the name suggests. It turns false once
  // the last page is in.
  EXPECT_TRUE(newest->isLoadOver());
  // The rider's own three posts, and stuck essence posts first.
  EXPECT_EQ(home->mineFunVC()->dataArray().size(), 3u);
  EXPECT_EQ(home->mineFunVC()->tableView()->numberOfSections(), 3);
  EXPECT_EQ(home->goodFunVC()->dataArray()[0]["zhiding"], "1");

  // Nine posts: nine sections, no paging row.
  handle(newest, {{"code", "01"}, {"data", posts(9)}, {"page", 0}}, false, true);
  EXPECT_EQ(newest->tableView()->numberOfSections(), 9);

  // Scrolled to its end, the newest feed asks for the next page and appends it.
  handle(newest, {{"code", "01"}, {"data", posts(10)}, {"page", 1}}, false, true);
  // Refreshing from the header brings back the server's real page one in place of the made-up
  // posts, so the next page is asked for from a known state.
  newest->beginRefreshing();
  ASSERT_TRUE(feedsSettled(home));
  // Each post is a section of its own with a single row, so with posts in sections 0 to 9 the
  // paging row is row 0 of section 10. Bringing it into view is what triggers the request.
  newest->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 10), UITableViewScrollPosition::Bottom,
                                              false);
  newest->tableView()->layoutIfNeeded();
  // The predicate moves the clock on itself, because work timed by it would otherwise stand still
  // while the test waits. Ten posts of page one and four of page two make 14.
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return newest->dataArray().size() == 14;
  }));
  EXPECT_EQ(pageRequest("2").at("page"), "2");
  EXPECT_FALSE(newest->isLoadOver());
  // After the reload the paging row sits in section 14, behind the 14 posts. It is scrolled into
  // view and laid out first, as a table hands out cells only for visible rows.
  newest->tableView()->reloadData();
  newest->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 14), UITableViewScrollPosition::Bottom,
                                              false);
  newest->tableView()->layoutIfNeeded();
  auto paging = std::dynamic_pointer_cast<LoadingCell>(
      newest->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 14)));
  ASSERT_TRUE(paging);
  // The paging row stays with nothing left to load and only says so, whereas the feeds with three
  // and nine posts above have no such row at all.
  EXPECT_EQ(paging->lbl()->text(), "No more posts");
}

TEST_F(Feeds, PageRepliesAreHandledAsTheirFeedAsks) {
  start();
  // Both feeds are taken as their common base, so that one table of cases can hold either of them.
  const auto newest = std::static_pointer_cast<ZVPostFeedVC>(home->zFunVC());
  const auto mine = std::static_pointer_cast<ZVPostFeedVC>(home->mineFunVC());
  // The feeds differ on bad replies. A reload whose data is no list leaves the newest feed's four
  // posts but empties the rider's own. A refusal without a page leaves the newest feed's paging
  // open but ends it for the rider's own. An append from the header adds no posts and still steps
  // the page.
  const struct {
    const char* name;
    std::shared_ptr<ZVPostFeedVC> feed;
    bool append, fromHeader;
    nlohmann::json reply;
    size_t posts;  // shown afterwards, from 4 before
    // The value expected from isLoadOver(): false after page 0, after an accepted reply without a
    // page, and after an append whose data is no list.
    bool more;
    // How far page() moves: one step for each reply with code "01", even if its data was unusable,
    // and none for a refusal.
    int pageStep;
  } cases[] = {
      {"newest reload", newest, false, true, {{"code", "01"}, {"data", posts(3)}, {"page", 1}}, 3, true, 1},
      {"newest reload, data no list", newest, false, true, {{"code", "01"}, {"data", "none"}, {"page", 1}}, 4, true, 1},
      {"newest append", newest, true, false, {{"code", "01"}, {"data", posts(3, 200)}, {"page", 1}}, 7, true, 1},
      {"newest append, data no list", newest, true, false, {{"code", "01"}, {"data", nullptr}, {"page", 1}}, 4, false, 1},
      {"newest append from the header", newest, true, true, {{"code", "01"}, {"data", posts(3)}, {"page", 1}}, 4, true, 1},
      {"newest last page", newest, false, true, {{"code", "01"}, {"data", posts(2)}, {"page", 0}}, 2, false, 1},
      {"newest refused", newest, false, true, {{"code", "02"}, {"data", posts(2)}}, 4, true, 0},
      {"newest without page", newest, false, true, {{"code", "01"}, {"data", posts(2)}}, 2, false, 1},
      {"mine reload, data no list", mine, false, true, {{"code", "01"}, {"data", "none"}, {"page", 1}}, 0, true, 1},
      {"mine append, data no list", mine, true, false, {{"code", "01"}, {"page", 1}}, 4, false, 1},
      {"mine refused without page", mine, false, true, {{"code", "02"}}, 4, false, 0},
      {"mine last page", mine, false, true, {{"code", "01"}, {"data", posts(1)}, {"page", 0}}, 1, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the feed back to four posts with more to come, so no case depends on the one before it.
    handle(c.feed, {{"code", "01"}, {"data", posts(4, 300)}, {"page", 1}}, false, true);
    // Read after the reset, because that reply moves the counter too; pageStep then measures the
    // case's own reply alone.
    const int page = c.feed->page();
    handle(c.feed, c.reply, c.append, c.fromHeader);
    EXPECT_EQ(c.feed->dataArray().size(), c.posts);
    EXPECT_EQ(c.feed->isLoadOver(), c.more);
    EXPECT_EQ(c.feed->page(), page + c.pageStep);
    EXPECT_FALSE(c.feed->header()->isRefreshing());
  }
}

TEST_F(Feeds, ALoginStateReplyStillEndsTheHeadersRefreshing) {
  start();
  auto newest = home->zFunVC();
  // Has to be set before the refresh starts, since the script applies to the next request of that
  // action.
  server.scriptNextReply("Circle/Newslstpage", sim::ScriptedReply::withCode("1001", "session"));
  newest->beginRefreshing();
  EXPECT_TRUE(newest->header()->isRefreshing() || countOf("Circle/Newslstpage") > 0);
  ASSERT_TRUE(feedsSettled(home));
  EXPECT_FALSE(newest->header()->isRefreshing());
  // The refused refresh leaves the ten posts of the first load in place.
  EXPECT_EQ(newest->dataArray().size(), 10u);
}

TEST_F(Feeds, APostDeletedInTheDetailLeavesItsFeedAndAPraiseThereReplacesItsRecord) {
  start();
  auto newest = home->zFunVC();
  // The rider's own post: the detail offers deleting it.
  std::string id;
  // Runs through the whole list, so the last of the rider's posts is the one used.
  for (const auto& post : newest->dataArray()) {
    if (ZVPostRecord::text(post, "uid") == "10001") id = ZVPostRecord::text(post, "id");
  }
  ASSERT_FALSE(id.empty());
  auto detail = openDetail(home, id);
  ASSERT_TRUE(detail);
  ASSERT_FALSE(detail->delBtn()->isHidden());
  tap(detail->delBtn());
  Clock::advance(0.3);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "Delete this post?");
  // Counted before the confirmation, because the feed loses the post as a result of it.
  const size_t before = newest->dataArray().size();
  UIAlertView::visibleAlerts()[0]->tapButtonAtIndex(1);
  // Popping back to the home is the sign that the server has answered; the extra half second after
  // it lets the transition end before the feed is looked at.
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return nav()->topViewController() == home;
  }));
  Clock::advance(0.5);
  EXPECT_EQ(lastFields("Circle/del_publish"), (std::map<std::string, std::string>{{"p_id", id}}));
  EXPECT_EQ(newest->dataArray().size(), before - 1);
  EXPECT_EQ(ZVPostRecord::indexOfId(newest->dataArray(), id), -1);
  // The server's own record is checked too, so a post that was merely taken out of the list in the
  // app would fail here.
  server.withState([&](sim::ServerState& state) { EXPECT_FALSE(state.posts.live(id)); });
}

TEST_F(Feeds, ALanguageChoiceEmptiesTheEssenceFeedAndReloadsPageOneWithTheTickedCodes) {
  start();
  // The essence page must be in front before the right button is tapped, as the language pop-up
  // belongs to that page.
  tap(home->goodFunBtn());
  Clock::advance(0.6);
  EXPECT_EQ(home->controllerType(), 1);
  auto essence = home->goodFunVC();
  ASSERT_EQ(essence->languageArray().size(), 5u);
  tap(home->rightBtn());
  Clock::advance(0.3);
  auto pop = essence->languageView();
  ASSERT_TRUE(pop && pop->superview());
  pop->layoutIfNeeded();
  ASSERT_EQ(pop->tableView()->numberOfRowsInSection(0), 5);
  for (int64_t row = 0; row < 5; ++row) {
    EXPECT_EQ(pop->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).size.height, 50);
  }
  EXPECT_TRUE(ZVLanguageView::chosenCodes(pop->array()).empty());
  // Ticks: English, then Chinese (by its row's button), and English again off and on.
  auto cell = [&](int64_t row) {
    // Looks the cell up anew at each call, so a reload caused by one tick cannot leave the test
    // holding an old cell.
    return std::dynamic_pointer_cast<ZVLanguageCell>(
        pop->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
  };
  tap(cell(0));
  tap(cell(1)->button());
  // Row 2 is ticked and then unticked, so its code must be missing from the result and only those
  // of rows 0 and 1 remain.
  tap(cell(2));
  tap(cell(2));
  Clock::advance(0.2);
  EXPECT_TRUE(cell(0)->button()->isSelected());
  EXPECT_EQ(ZVLanguageView::chosenCodes(pop->array()), (std::vector<std::string>{"en", "zh"}));
  const bool selected = home->isSelected();
  tap(pop->button());
  EXPECT_FALSE(pop->superview());
  // Checked before the wait below: the old posts go at once, while the new page is still on its
  // way.
  EXPECT_TRUE(essence->dataArray().empty());
  EXPECT_EQ(essence->languageStr(), "en,zh");
  EXPECT_NE(home->isSelected(), selected);
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return !essence->dataArray().empty();
  }));
  EXPECT_EQ(pageRequest("1").at("partition"), "en,zh");
  EXPECT_EQ(pageRequest("1").at("page"), "1");
  ASSERT_FALSE(essence->dataArray().empty());
  for (const auto& post : essence->dataArray()) {
    // Only posts of the English and Chinese partitions: not the German, French or Spanish ones.
    const std::string id = ZVPostRecord::text(post, "id");
    EXPECT_TRUE(id != "10" && id != "12" && id != "14") << id;
  }

  // A letter count while the pop-up is open closes it.
  tap(home->rightBtn());
  Clock::advance(0.3);
  ASSERT_TRUE(essence->languageView()->superview());
  // The default centre calls its observers before the post returns, so the pop-up is already gone
  // on the next line without moving the clock.
  NSNotificationCenter::defaultCenter()->postNotificationName(ZVGoodFunViewController::kMsgCountNotification, nullptr,
                                                              {{"unreadMsgCount", 2}});
  EXPECT_FALSE(essence->languageView()->superview());
}

TEST_F(Feeds, AFailedPartitionRequestOpensAnEmptyPopUp) {
  signInAs("sample_rider", "ride-along-1");
  // Stopped after the sign-in, which needs the server, and before the home is made, so that the
  // home's first requests are the ones to fail.
  server.stop();
  auto screen = ZVScreenMakers::make(ZVScreenKind::CommunityHome);
  home = std::dynamic_pointer_cast<ZVNewDynamicsViewController>(screen);
  nav()->pushViewController(home, true);
  ASSERT_TRUE(feedsSettled(home));
  closeAlerts();
  // Called directly instead of by taps: the essence page is chosen first and its pop-up opened
  // second. Without any languages the pop-up still comes up, with no rows.
  home->goodFunBtnClick();
  home->buttonAction2();
  ASSERT_TRUE(home->goodFunVC()->languageView());
  EXPECT_EQ(home->goodFunVC()->languageView()->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(Feeds, TheHomeSwitchesPagesByTitleAndSwipeAndFlipsItsToggleOncePerConfirmation) {
  start();
  const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
  tap(home->mineFunBtn());
  Clock::advance(0.6);
  // The pages lie side by side, each one screen wide: the essence feed at W and the rider's own
  // posts at 2 * W.
  EXPECT_EQ(home->scrollView()->contentOffset().x, 2 * W);
  EXPECT_TRUE(home->mineFunBtn()->isSelected());
  EXPECT_FALSE(home->zFunBtn()->isSelected());
  home->scrollView()->setContentOffset(CGPointMake(W, 0));
  // Moving the offset by code is no swipe, so the end of one is reported by hand. The home then
  // derives its page from the offset: W gives page 1.
  home->scrollViewDidEndDecelerating(home->scrollView().get());
  EXPECT_EQ(home->controllerType(), 1);
  EXPECT_TRUE(home->goodFunBtn()->isSelected());

  auto post = [] { NSNotificationCenter::defaultCenter()->postNotificationName(ZVLanguageView::kTitleNotification); };
  const bool start = home->isSelected();
  post();
  post();
  // Two confirmations flip the toggle twice and bring it back to where it began.
  EXPECT_EQ(home->isSelected(), start);
  EXPECT_EQ(home->rightBtn()->backgroundImageForState(UIControlStateNormal), UIImage::imageNamed("more"));

  // Shown, covered by the detail, shown again: one registration.
  tap(home->zFunBtn());
  Clock::advance(0.6);
  auto detail = openDetail(home, ZVPostRecord::text(home->zFunVC()->dataArray()[0], "id"));
  ASSERT_TRUE(detail);
  detail->goBackAction();
  Clock::advance(0.6);
  ASSERT_EQ(nav()->topViewController(), home);
  // Counts the registrations: with one observer a single post flips the toggle once, but had the
  // second appearance added another, it would flip twice and look unchanged.
  post();
  EXPECT_NE(home->isSelected(), start);
}

}  // namespace
}  // namespace zv::test
