// The small views: the radar rings, the copy label, the page scroller and the
// signal-strength pictures.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIMenuController.h"
#include "platform/uikit/controls/UIPasteboard.h"
#include "ui/SmallRect.h"
#include "ui/ThreeView.h"
#include "ui/ZVCopyLabel.h"
#include "ui/ZVScrollView.h"
#include "ui/ZVUIHelper.h"

namespace {

// ---- the radar rings ---------------------------------------------------------------

// The most opaque pixel around a point of the picture (scale 1).
int alphaNear(const std::shared_ptr<UIImage>& image, CGPoint p) {
  int best = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // The lowest byte of the pixel is its alpha. Taking the strongest of three by three pixels
      // allows for a thin line that falls one pixel beside the computed point.
      best = std::max(best, static_cast<int>(image->pixelRGBA(std::lround(p.x) + dx, std::lround(p.y) + dy) & 0xFF));
    }
  }
  return best;
}

// Whether the picture shows a circle of the radius around the centre, and no
// ring around a wrong centre.
void expectRing(const std::shared_ptr<UIImage>& image, CGPoint centre, CGFloat radius) {
  // The outer ring runs past the view's right edge: its left, bottom and top.
  for (double turn : {0.25, 0.375, 0.5, 0.625, 0.75}) {
    // With y growing downwards, a quarter turn is the bottom, a half the left and three quarters
    // the top. For centre (190, 314) and radius 140 a half turn gives (50, 314); the right side
    // would be at 330, outside a picture 320 wide.
    const double a = 2 * std::numbers::pi * turn;
    const CGPoint on = CGPointMake(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    EXPECT_GT(alphaNear(image, on), 0) << "no ring at " << on.x << "," << on.y;
    // Six points further in is clear of a thin stroke and of the three-by-three sample, so a
    // filled disc fails here, and so does a ring drawn through this spot.
    const CGPoint inside = CGPointMake(centre.x + (radius - 6) * std::cos(a), centre.y + (radius - 6) * std::sin(a));
    EXPECT_EQ(alphaNear(image, inside), 0) << "a line at " << inside.x << "," << inside.y;
  }
}

TEST(RadarRings, DrawAroundTheirCentreOnAFullScreenView) {
  // At scale 1 a point is a pixel, which alphaNear relies on when it rounds points to pixel
  // positions.
  UIScreen::mainScreen()->setBoundsAndScale({320, 568}, 1);
  const CGRect screen = CGRectMake(0, 0, 320, 568);
  auto outer = std::make_shared<SmallRect>(screen);
  auto inner = std::make_shared<ThreeView>(screen);
  // The outer ring lies 30 points right of and below the view's centre.
  expectRing(outer->snapshotImage(), CGPointMake(190, 314), 140);
  expectRing(inner->snapshotImage(), CGPointMake(160, 284), 125);
  // Faint: white 0.8 at 12 % and white 0.7 at 6 %.
  EXPECT_LE(alphaNear(outer->snapshotImage(), CGPointMake(190, 174)), static_cast<int>(0.12 * 255) + 1);
  // Both samples are the tops of the rings: 314 - 140 = 174 and 284 - 125 = 159. The limits are
  // 30.6 and 15.3 cut to whole numbers, plus one for rounding: 31 and 16.
  EXPECT_LE(alphaNear(inner->snapshotImage(), CGPointMake(160, 159)), static_cast<int>(0.06 * 255) + 1);
  outer->setRadius(10);  // keeps its radius
  outer->setWidths(2.5f);
  EXPECT_EQ(outer->widths(), 2.5f);
}

// ---- the copy label ----------------------------------------------------------------

class CopyLabelTest : public testing::Test {
 protected:
  // The blanks around the text tell a label that copies as is from one that trims. The general
  // pasteboard is shared, so it is given a known text before each test.
  void SetUp() override {
    window->makeKeyAndVisible();
    label->setText("  Ride safe  ");
    window->addSubview(label);
    UIPasteboard::generalPasteboard()->setString("what the rider copied before");
  }

  // Holds a finger on (60, 115), inside the label, for the given time. The clock is moved between
  // the two touches, so a long press is recognised without real waiting.
  void press(NSTimeInterval seconds) {
    const CGPoint p = CGPointMake(60, 115);
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(seconds);
    window->sendTouch(1, UITouchPhaseEnded, p);
  }

  // Looks the item up by title, so a test does not depend on the order of the menu. FAIL leaves
  // only this helper; the calling test runs on and is marked as failed.
  void choose(const std::string& title) {
    auto* menu = UIMenuController::sharedMenuController();
    for (size_t i = 0; i < menu->menuItems().size(); ++i) {
      if (menu->menuItems()[i]->title() == title) {
        menu->chooseItemAtIndex(i);
        return;
      }
    }
    FAIL() << "no menu item " << title;
  }

  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<ZVCopyLabel> label = ZVCopyLabel::initWithFrame(CGRectMake(20, 100, 200, 30));
};

TEST_F(CopyLabelTest, ALongPressOffersCopyAndCancel) {
  // The two presses bracket the time a long press needs: 0.3 seconds is too short, 0.45 is enough.
  press(0.3);
  EXPECT_FALSE(UIMenuController::sharedMenuController()->isMenuVisible());
  press(0.45);
  auto* menu = UIMenuController::sharedMenuController();
  ASSERT_TRUE(menu->isMenuVisible());
  ASSERT_EQ(menu->menuItems().size(), 2u);
  EXPECT_EQ(menu->menuItems()[0]->title(), NSLocalizedString("Copy"));
  EXPECT_EQ(menu->menuItems()[1]->title(), NSLocalizedString("Cancel"));
  EXPECT_TRUE(label->isFirstResponder());
  // While the menu is up the label is marked by a background other than clear; choosing an item
  // has to take this away again.
  EXPECT_NE(label->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());

  choose(NSLocalizedString("Copy"));
  // This label copies its text with the blanks, unlike ZVSelectedCopyLabel below.
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "  Ride safe  ");
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_FALSE(label->isFirstResponder());
  EXPECT_EQ(label->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());

  struct Case {
    const char* action;
    bool offered;
  };
  // Only the label's own two actions are offered; the usual editing actions are refused. The names
  // are spelled as selectors, so copy: has its colon and cancel has none.
  for (const Case c : {Case{"copy:", true}, Case{"cancel", true}, Case{"paste:", false}, Case{"select:", false},
                       Case{"cut:", false}, Case{"selectAll:", false}}) {
    EXPECT_EQ(label->canPerformAction(c.action, nullptr), c.offered) << c.action;
  }
}

// Cancel has to undo the same things as Copy, namely menu, first responder and background, but the
// text put on the pasteboard in SetUp must survive.
TEST_F(CopyLabelTest, CancelLeavesWhatWasCopiedBefore) {
  press(0.45);
  choose(NSLocalizedString("Cancel"));
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "what the rider copied before");
  EXPECT_FALSE(label->isFirstResponder());
  EXPECT_EQ(label->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());
  EXPECT_FALSE(UIMenuController::sharedMenuController()->isMenuVisible());
}

TEST_F(CopyLabelTest, TheCommunityLabelCopiesTheTextWithoutTheBlankAround) {
  auto selected = ZVSelectedCopyLabel::initWithFrame(CGRectMake(20, 200, 200, 30));
  selected->setText("  Ride safe \n");
  selected->copy(nullptr);
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "Ride safe");
  // A text of nothing but blanks still copies, as an empty string, so it replaces the earlier copy
  // instead of leaving it.
  selected->setText("   ");
  selected->copy(nullptr);
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "");
}

// ---- the page scroller ---------------------------------------------------------------

struct Pictures : ZVScrolViewDataDelegate {
  std::vector<std::shared_ptr<UIImage>> images;
  std::any dataObjectForIndex(unsigned index) override {
    // An index past the end gives an empty any, which stands for a page without a picture.
    return index < images.size() ? std::any(images[index]) : std::any();
  }
};

std::shared_ptr<Pictures> pictures(size_t n) {
  auto p = std::make_shared<Pictures>();
  // The names repeat after five. Up to five pages thus have a different picture name each, which
  // lets a test notice a page that shows its neighbour's picture.
  for (size_t i = 0; i < n; ++i) p->images.push_back(UIImage::imageNamed("zv_signal_" + std::to_string(i % 5)));
  return p;
}

// Follows the page views through their life: a page that scrolls out gives up its view, and a page
// that comes in takes a spare one before a new one is made.
TEST(PageScroller, KeepsOnlyThePagesOnScreenAndReusesTheRest) {
  auto source = pictures(5);
  auto scroller = ZVScrollView::initWithFrame(CGRectMake(0, 0, 320, 200), 5);
  scroller->setDelegateEx(source);
  scroller->updateLayout();
  // Five pages side by side: 5 * 320 = 1600.
  EXPECT_EQ(scroller->contentSize(), CGSizeMake(1600, 200));
  ASSERT_TRUE(scroller->isDisplayingPageForIndex(0));
  EXPECT_EQ(scroller->viewFromPage(0)->image(), source->images[0]);
  EXPECT_EQ(scroller->visiblePages().size(), 1u);

  // Offset 480 is one and a half pages, so 480 to 800 is on screen: the second half of page 1 (320
  // to 640) and the first half of page 2 (640 to 960).
  scroller->setContentOffset(CGPointMake(480, 0));  // half of page 1, half of page 2
  EXPECT_FALSE(scroller->isDisplayingPageForIndex(0));
  EXPECT_TRUE(scroller->isDisplayingPageForIndex(1));
  EXPECT_TRUE(scroller->isDisplayingPageForIndex(2));
  EXPECT_EQ(scroller->viewFromPage(2)->frame(), CGRectMake(640, 0, 320, 200));
  EXPECT_EQ(scroller->viewFromPage(2)->image(), source->images[2]);

  // Page 0's view went round to show page 2: two views so far.
  EXPECT_TRUE(scroller->recycledPages().empty());
  // Pages 1 and 2 both leave while only page 4 comes in. It takes one of their views, so one is
  // shown and one is spare, still two in all.
  scroller->changePage(4, false);
  EXPECT_EQ(scroller->currentPage(), 4u);
  EXPECT_TRUE(scroller->isDisplayingPageForIndex(4));
  EXPECT_EQ(scroller->visiblePages().size(), 1u);
  ASSERT_EQ(scroller->recycledPages().size(), 1u);
  EXPECT_FALSE((*scroller->recycledPages().begin())->image());  // cleared when it left
  EXPECT_FALSE((*scroller->recycledPages().begin())->superview());
  scroller->changePage(9, false);  // no such page
  EXPECT_EQ(scroller->currentPage(), 4u);

  scroller->removeAllPage();
  EXPECT_TRUE(scroller->visiblePages().empty());
  // Looks for image views only, since a scroller may have other subviews that are not pages.
  for (const auto& sub : scroller->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<UIImageView>(sub));
}

TEST(PageScroller, HoldsItsDataSourceWeakly) {
  auto source = pictures(3);
  auto scroller = ZVScrollView::initWithFrame(CGRectMake(0, 0, 320, 200), 3);
  scroller->setDelegateEx(source);
  std::weak_ptr<Pictures> weak = source;
  // Drops the last strong reference the test holds, so the source dies unless the scroller owns
  // it.
  source.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(scroller->delegateEx());
  // The page view still has to appear; only its image stays empty.
  scroller->changePage(1, false);  // pages come without data, nothing breaks
  ASSERT_TRUE(scroller->isDisplayingPageForIndex(1));
  EXPECT_FALSE(scroller->viewFromPage(1)->image());
}

TEST(PageScroller, StopsHearingTurnsWhenToldOrWhenItGoes) {
  auto device = UIDevice::currentDevice();
  // Declared before the scroller, so the counter outlives the callbacks that refer to it.
  int turns = 0;
  auto scroller = ZVScrollView::initWithFrame(CGRectMake(0, 0, 320, 200), 3);
  scroller->registerRotation([&](ZVScrollView&) { ++turns; });
  // Registering also switches on the device's orientation notifications, and both ways of stopping
  // have to switch them off again.
  EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
  device->setOrientation(UIDeviceOrientation::LandscapeLeft);
  EXPECT_EQ(turns, 1);
  scroller->removeRotation();
  EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
  device->setOrientation(UIDeviceOrientation::Portrait);
  EXPECT_EQ(turns, 1);

  scroller->registerRotation([&](ZVScrollView&) { ++turns; });
  // Destroys the scroller while it is still registered; nobody calls removeRotation this time.
  scroller.reset();
  EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
  // The device has stopped sending by now, so the notification is posted by hand. An observer left
  // behind would be called and raise the count to 2.
  NSNotificationCenter::defaultCenter()->postNotificationName(UIDeviceOrientationDidChangeNotification, device.get());
  EXPECT_EQ(turns, 1);
}

// ---- signal strength -------------------------------------------------------------------

TEST(SignalPictures, BarsByReceivedStrength) {
  struct Case {
    int rssi;
    const char* picture;
  };
  // The values sit in pairs on both sides of each step: -60 is the last with four bars and -61 the
  // first with three, and likewise at -70 and -80. Anything weaker keeps one bar, even -127, while
  // 0 and above count as no reading.
  const Case cases[] = {
      {-30, "zv_signal_4"}, {-60, "zv_signal_4"}, {-61, "zv_signal_3"}, {-70, "zv_signal_3"},
      {-71, "zv_signal_2"}, {-80, "zv_signal_2"}, {-81, "zv_signal_1"}, {-127, "zv_signal_1"},
      {0, "zv_signal_0"},   {127, "zv_signal_0"},  // no reading
  };
  for (const Case& c : cases) {
    // Names the strength in each failure message, as the loop runs the same checks for all cases.
    SCOPED_TRACE(c.rssi);
    EXPECT_EQ(ZVUIHelper::rssiImageName(c.rssi), c.picture);
    auto view = ZVUIHelper::resIdByRssi(c.rssi);
    ASSERT_TRUE(view->image()) << c.picture << " is not drawn";
    EXPECT_EQ(view->image(), UIImage::imageNamed(c.picture));
    // The view comes sized to its picture, so a caller only has to place it.
    EXPECT_EQ(view->bounds().size, view->image()->size());
  }
}

}  // namespace
