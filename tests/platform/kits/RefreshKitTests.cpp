#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIActivityIndicatorView.h"
#include "platform/uikit/controls/UIScrollView.h"

namespace {

// A finger drags vertically from one window point to another and lifts.
void dragVertically(const std::shared_ptr<UIWindow>& window, CGFloat fromY, CGFloat toY, bool lift = true) {
  constexpr int kSteps = 20;
  window->sendTouch(1, UITouchPhaseBegan, {160, fromY});
  for (int i = 1; i <= kSteps; ++i) {
    Clock::advance(1.0 / kSteps);  // slow: no coasting after the release
    window->sendTouch(1, UITouchPhaseMoved, {160, fromY + (toY - fromY) * i / kSteps});
  }
  if (lift) window->sendTouch(1, UITouchPhaseEnded, {160, toY});
}

struct RefreshTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<UIScrollView> scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
  int headerRuns = 0, footerRuns = 0;
  std::shared_ptr<RefreshHeader> header = RefreshHeader::headerWithRefreshingBlock([this] { ++headerRuns; });
  std::shared_ptr<RefreshFooter> footer = RefreshFooter::footerWithRefreshingBlock([this] { ++footerRuns; });

  void SetUp() override {
    window->makeKeyAndVisible();
    window->addSubview(scroll);
    scroll->setContentSize({320, 1000});
    UIScrollViewRefresh::setHeader(scroll, header);
    UIScrollViewRefresh::setFooter(scroll, footer);
  }
};

}  // namespace

TEST_F(RefreshTest, HeaderPulledPastItsHeightRefreshesUntilToldToEnd) {
  EXPECT_EQ(UIScrollViewRefresh::header(scroll), header);
  EXPECT_EQ(UIScrollViewRefresh::footer(scroll), footer);
  EXPECT_EQ(header->frame().origin.y, -RefreshHeader::kHeight);

  // Pulled short of its height: back to rest, nothing runs.
  dragVertically(window, 100, 150);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_EQ(headerRuns, 0);

  // Pulled far: "release" shows while held, and the release refreshes.
  dragVertically(window, 100, 350, false);
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  EXPECT_EQ(header->stateTitle(), "Release to refresh");
  window->sendTouch(1, UITouchPhaseEnded, {160, 350});
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_TRUE(header->indicator()->isAnimating());
  EXPECT_EQ(headerRuns, 0);  // the block runs once the header slid into place
  Clock::advance(RefreshComponent::kSlideDuration + 0.05);
  EXPECT_EQ(headerRuns, 1);
  EXPECT_EQ(scroll->contentOffset().y, -RefreshHeader::kHeight);
  EXPECT_EQ(scroll->contentInset().top, RefreshHeader::kHeight);

  // Pulling again while refreshing starts nothing new.
  dragVertically(window, 100, 350);
  Clock::advance(1);
  EXPECT_EQ(headerRuns, 1);
  EXPECT_TRUE(header->isRefreshing());

  header->endRefreshing();
  header->endRefreshing();  // twice is harmless
  Clock::advance(1);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(scroll->contentInset().top, 0);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_FALSE(header->indicator()->isAnimating());
}

TEST_F(RefreshTest, FooterLoadsMoreAtTheBottomOfLongAndShortContent) {
  for (CGFloat contentHeight : {1000.0, 100.0}) {
    SCOPED_TRACE(contentHeight);
    scroll->setContentSize({320, contentHeight});
    scroll->setAlwaysBounceVertical(true);
    const CGFloat bottom = scroll->maximumContentOffset().y;
    scroll->setContentOffset({0, bottom});
    footerRuns = 0;
    dragVertically(window, 350, 100);
    EXPECT_TRUE(footer->isRefreshing());
    Clock::advance(1);
    EXPECT_EQ(footerRuns, 1);
    EXPECT_EQ(headerRuns, 0);
    // The whole footer is in view while it loads.
    CGFloat visibleBottom = scroll->contentOffset().y + scroll->bounds().size.height;
    EXPECT_GE(visibleBottom, CGRectGetMaxY(footer->frame()));
    EXPECT_GE(footer->frame().origin.y, std::max<CGFloat>(contentHeight, 0));

    footer->endRefreshing();
    Clock::advance(1);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->contentOffset().y, bottom);
  }

  // No more data: pulling up does nothing until reset.
  footer->endRefreshingWithNoMoreData();
  EXPECT_EQ(footer->stateTitle(), "No more data");
  footerRuns = 0;
  dragVertically(window, 350, 100);
  Clock::advance(1);
  EXPECT_EQ(footerRuns, 0);
  footer->resetNoMoreData();
  dragVertically(window, 350, 100);
  Clock::advance(1);
  EXPECT_EQ(footerRuns, 1);
}

TEST_F(RefreshTest, EndingBeforeTheSlideIsOverOrRemovingTheHeaderRunsNothing) {
  header->beginRefreshing();
  header->endRefreshing();
  Clock::advance(1);
  EXPECT_EQ(headerRuns, 0);
  EXPECT_EQ(scroll->contentOffset().y, 0);

  header->beginRefreshing();
  UIScrollViewRefresh::setHeader(scroll, nullptr);
  EXPECT_FALSE(UIScrollViewRefresh::header(scroll));
  std::weak_ptr<RefreshHeader> weak = header;
  header.reset();
  EXPECT_TRUE(weak.expired());
  Clock::advance(1);
  EXPECT_EQ(headerRuns, 0);
  EXPECT_EQ(scroll->contentInset().top, 0);
  dragVertically(window, 100, 350);  // the pan no longer reaches it
  Clock::advance(1);

  // A replaced header leaves the scroll view with the new one only.
  int runs = 0;
  auto fresh = RefreshHeader::headerWithRefreshingBlock([&] { ++runs; });
  UIScrollViewRefresh::setHeader(scroll, fresh);
  UIScrollViewRefresh::setHeader(scroll, RefreshHeader::headerWithRefreshingBlock({}));
  dragVertically(window, 100, 350);
  Clock::advance(1);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(UIScrollViewRefresh::header(scroll)->isRefreshing());  // an empty block is skipped
}

// The footer that loads by itself starts when the rider scrolls (or coasts)
// to the end of long content, once per arrival, and waits for a pull below
// short content; taken off, it gives its inset back.
TEST_F(RefreshTest, AutoFooterLoadsWhenTheEndComesIntoView) {
  int autoRuns = 0;
  auto automatic = RefreshAutoFooter::footerWithRefreshingBlock([&] { ++autoRuns; });
  UIScrollViewRefresh::setFooter(scroll, automatic);
  EXPECT_EQ(scroll->contentInset().bottom, RefreshComponent::kHeight);

  scroll->setContentOffset({0, 320});  // not yet at the end
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 0);
  dragVertically(window, 390, 30);  // up to the end and past
  Clock::advance(2);
  EXPECT_EQ(autoRuns, 1);
  EXPECT_TRUE(automatic->isRefreshing());
  scroll->setContentOffset({0, 100});
  scroll->setContentOffset(scroll->maximumContentOffset());
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 1);  // still refreshing: nothing new

  // New content arrives: the end moves away; reaching it again loads again.
  scroll->setContentSize({320, 1600});
  automatic->endRefreshing();
  Clock::advance(1);
  scroll->setContentOffset(scroll->maximumContentOffset());
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 2);
  automatic->endRefreshingWithNoMoreData();
  scroll->setContentOffset({0, 0});
  scroll->setContentOffset(scroll->maximumContentOffset());
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 2);

  // Short content: no load by scrolling, only by a pull.
  automatic->resetNoMoreData();
  scroll->setContentOffset({0, 0});
  scroll->setContentSize({320, 200});
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 2);
  scroll->setAlwaysBounceVertical(true);
  dragVertically(window, 350, 100);
  Clock::advance(1);
  EXPECT_EQ(autoRuns, 3);

  automatic->endRefreshing();
  UIScrollViewRefresh::setFooter(scroll, nullptr);
  EXPECT_EQ(scroll->contentInset().bottom, 0);
}
