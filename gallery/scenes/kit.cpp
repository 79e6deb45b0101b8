// The view kit's selection controls and charts, on pages as the mall, the
// community and the riding chart use them.
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/ZVChartLineVC.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "gallery/GalleryScene.h"
#include "platform/uikit/controls/NSIndexPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UICollectionView.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "ui/HxStarRateView.h"
#include "ui/VrrUISegmentedControl.h"
#include "ui/ZVCurveView.h"
#include "ui/ZVLineChart.h"
#include "ui/ZVSelectView.h"
#include "ui/ZVSuspensionTableView.h"
#include "ui/ZVTipView.h"

namespace zv::gallery::kit_scene {

using zv::gallery::Stage;

// A plain pushed page whose content a scene builds.
class KitPage : public ZVSecondLevelBaseVC {
 public:
  // Only stores the title and the builder; nothing is built until the view loads.
  KitPage(std::string title, std::function<void(KitPage&)> build) : title_(std::move(title)), build_(std::move(build)) {}
  // The builder runs last, when the view exists and has its title and ground, so it can read the
  // bounds, add subviews and override what was set here.
  void viewDidLoad() override {
    ZVSecondLevelBaseVC::viewDidLoad();
    setTitle(title_);
    view()->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
    build_(*this);
  }
  // Filled by the builder, so it is null until the view has loaded. It is public for the scene to
  // reach the chips after the push.
  std::shared_ptr<ZVSelectView> select;

 private:
  std::string title_;
  std::function<void(KitPage&)> build_;
};

void selection(Stage& stage) {
  stage.finishGuide();
  auto page = std::make_shared<KitPage>("Goods", [](KitPage& p) {
    // Layout is computed from the page's real width. On a page 375 wide, the small stars below
    // start at 255 and end at 355, leaving a margin of 20.
    const CGFloat W = p.view()->bounds().size.width;
    auto control = VrrUISegmentedControl::initWithFrame(CGRectMake(0, 64, W, 44));
    control->AddSegumentArray({"Details", "Specs", "Comments"});
    control->selectTheSegument(1);
    p.view()->addSubview(control);
    auto stars = HxStarRateView::initWithFrame(CGRectMake(20, 130, 150, 30));
    stars->setAllowIncompleteStar(true);
    stars->setScorePercent(0.7);
    p.view()->addSubview(stars);
    auto small = HxStarRateView::initWithFrame(CGRectMake(W - 120, 135, 100, 20));
    small->setScorePercent(0.4);
    p.view()->addSubview(small);
    std::weak_ptr<ZVSelectView> weak;
    p.select = ZVSelectView::initWithFrame(
        CGRectMake(0, 180, W, 130), {"Black", "Midnight blue", "Sand", "Racing green", "White", "Carbon grey"}, 10, 14,
        UIColor::whiteColor(), UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1),
        UIColor::colorWithRed(1, 102 / 255.0, 0, 1), UIColor::colorWithWhite(0.2, 1),
        [&p](const std::string&, int64_t) {
          // The page owns the select view, which takes this callback, so the callback refers to
          // the page by reference; a shared pointer would tie the two in a cycle. The check covers
          // a call made while initWithFrame still runs, before p.select is assigned.
          if (p.select) p.select->collectReloadData();
        });
    p.view()->addSubview(p.select);
  });
  stage.push(page);
  stage.advance(0.5);
  // Items count from 0, so this is the second chip, "Midnight blue". The cell can be fetched only
  // after the push and the advance have loaded and laid out the page.
  stage.tap(page->select->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)));
  stage.advance(0.5);
  stage.shot("controls", "Segments with the underline, star ratings, option chips");

  const CGSize size = page->view()->bounds().size;
  // Starts 64 below the top and loses the same 64 in height, so it ends at the page's bottom edge:
  // 667 high gives 603.
  auto list = ZVSuspensionTableView::initWithFrame(CGRectMake(0, 64, size.width, size.height - 64),
                                                   {"All goods", "Wheels and tyres", "Lights", "Spare parts"},
                                                   [](int64_t) {});
  page->view()->addSubview(list);
  stage.advance(0.3);
  stage.shot("dropdown", "The drop-down list");
  list->removeFromSuperview();

  auto tip = ZVTipView::initWithTip("Navigation", "Which map shall guide you to your friend?", true,
                                    {"Maps", "Other maps"});
  // Added to the window and not to the page, so it lies over the navigation bar as well. It must
  // therefore be removed from there by hand.
  stage.window()->addSubview(tip);
  stage.advance(0.3);
  stage.tap(tip->checkBtn());
  stage.advance(0.3);
  stage.shot("tip", "The tip panel with its choices and check box");
  tip->removeFromSuperview();
}

void charts(Stage& stage) {
  stage.finishGuide();
  auto screen = std::make_shared<ZVChartLineVC>();
  stage.push(screen);
  stage.advance(0.5);
  stage.shot("line-chart-empty", "No ride yet");
  // A ride of 3.4 km: away from the start, a steady pace, a slow stretch.
  std::vector<double> ride;
  // 35 samples, one per 0.1 km, so the last, k = 34, is at 3.4 km. The ramp 4k is the smaller term
  // up to k = 5 (20); from k = 6 the wave between 16 and 22 takes over. Samples 20 to 24 lose 8: k
  // = 22 gives about 21.6 - 8 = 13.6.
  for (int k = 0; k <= 34; ++k)
    ride.push_back(std::min(4.0 * k, 19 + 3 * std::sin(k / 3.0)) - (k >= 20 && k <= 24 ? 8 : 0));
  // The ride reaches a screen that is already showing, which is why the empty chart could be shot
  // first.
  screen->setRideSpeeds(ride);
  stage.advance(0.1);
  stage.shot("line-chart", "The ride's speed over 5 km");
  auto control = screen->segmentedControl();
  const CGRect r = control->convertRectToView(control->bounds(), nullptr);
  // Taps take window points, hence the conversion above. A quarter of the width lies in the
  // control's left half: a control 200 wide at x 80 is tapped at 130.
  stage.tap(CGPointMake(r.origin.x + r.size.width / 4, CGRectGetMidY(r)));
  stage.advance(0.3);
  stage.shot("line-chart-2km", "The first 2 km of the ride");

  auto page = std::make_shared<KitPage>("Speed", [](KitPage& p) {
    const CGFloat W = p.view()->bounds().size.width;
    auto curve = ZVCurveView::initWithFrame(CGRectMake(16, 100, W - 32, 200));
    std::vector<double> speeds;
    // A slow wave with a faster, smaller one on top. The sum stays between 12 - 8 - 3 = 1 and 12 +
    // 8 + 3 = 23, so no speed is negative.
    for (int i = 0; i < 60; ++i) speeds.push_back(12 + 8 * std::sin(i / 6.0) + 3 * std::sin(i / 2.0));
    curve->setArray(speeds);
    curve->setFill(true);
    curve->setCurvedLines(true);
    p.view()->addSubview(curve);
  });
  // Pushed over the chart screen, which stays below it in the stack.
  stage.push(page);
  stage.advance(0.5);
  stage.shot("curve", "A rolling curve of the speed");
}

const bool added = zv::gallery::addScenes({
    {.area = "View kit", .name = "selection", .caption = "Selection controls", .run = selection},
    {.area = "View kit", .name = "charts", .caption = "Charts", .run = charts},
});

}  // namespace zv::gallery::kit_scene
