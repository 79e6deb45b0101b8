/*
 * Runs the vehicle search from radar to dashboard. viewDidLoad builds the views, viewWillAppear
 * takes the link manager's callbacks and readies the radar, and btnSearch, called by the button or
 * the timer, shrinks the radar and starts the scan. The discover callbacks bring the results and
 * end in the list state or the nothing-found state. A selected row connects, and the connected
 * callback opens the dashboard directly or asks for the pairing code first. Timer, request and
 * gesture callbacks hold the screen weakly; the notification observers hold it raw and are removed
 * in the destructor.
 */
#include "vehicle/screens/ZVSearchDeviceVC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "api/ZVHttpRequest.h"
#include "app/ZVAppHelper.h"
#include "common/ZVDateHelper.h"
#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CGPath.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/SmallRect.h"
#include "ui/TbNotificationHub.h"
#include "ui/ThreeView.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "ui/ZVUIHelper.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVSearchRadarViews.h"

namespace {

// Two notification names, two user-defaults keys, then the reuse identifier of the table's cells.
constexpr const char* kStartAnimations = "Notification_StartAnimations";
constexpr const char* kRedMes = "redMes";
constexpr const char* kAppNewVersion = "kAppNewVersion";
constexpr const char* kCurrentTime = "currentTime";
constexpr const char* kCellIdentifier = "cell";
// The side of both large rings in points; at the 0.3 scale used while searching, the inner one
// measures 195.
constexpr CGFloat kRingSide = 650;
constexpr CGFloat kNoFoundSide = 120;

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// An absolute scale, not a step from the present one: setting 0.5 on a view already at 1.4 gives
// half size, not 0.7.
CGAffineTransform scaled(CGFloat s) { return CGAffineTransformMakeScale(s, s); }

}  // namespace

ZVSearchDeviceVC::ZVSearchDeviceVC() {
  // The app posts it on becoming active again: the rings turn from there on.
  NSNotificationCenter::defaultCenter()->addObserver(this, kStartAnimations,
                                                     [this](const NSNotification&) { ZVStartAnimationView(); });
  // One full turn in 5 seconds, without end. Being cumulative, a turn carries on from where the
  // last one stopped.
  rotation_ = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  rotation_->setToValue(2 * std::numbers::pi);
  rotation_->setDuration(5);
  rotation_->setCumulative(true);
  rotation_->setRepeatCount(HUGE_VALF);
  // Additive, so the path gives offsets from the ring's own centre instead of screen positions;
  // paced keeps the speed even along the ellipse. Path and duration are filled in per ring by
  // addOrbit.
  orbit_ = CAKeyframeAnimation::animationWithKeyPath("position");
  orbit_->setAdditive(true);
  orbit_->setCalculationMode(kCAAnimationPaced);
  orbit_->setRepeatCount(HUGE_VALF);
}

// The observers captured a raw this, so they have to go before the object does. The timer's block
// is weak; invalidating it just ends the wait.
ZVSearchDeviceVC::~ZVSearchDeviceVC() {
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  if (autoConnectTimer_) autoConnectTimer_->invalidate();
}

// Made on first use, so callers can dereference the result before any discovery has delivered a
// list.
const std::shared_ptr<ZVBLEDeviceList>& ZVSearchDeviceVC::peripheralArray() {
  if (!peripheralArray_) peripheralArray_ = std::make_shared<ZVBLEDeviceList>();
  return peripheralArray_;
}

// Taken from the bounds, because subview centres are set in the view's own coordinates.
CGPoint ZVSearchDeviceVC::viewMiddle() {
  const CGRect b = view()->bounds();
  return CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
}

// ---- loading -------------------------------------------------------------------

void ZVSearchDeviceVC::viewDidLoad() {
  ZVBaseVC::viewDidLoad();
  checkAppUpgrade();
  requestMessageData();
  messageStartTimer();
  buildViews();
}

// Asks about an upgrade when a user id is stored and the 86400-second interval since the last
// recorded answer has run out.
void ZVSearchDeviceVC::checkAppUpgrade() {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  if (defaults->objectForKey("zv_uid").is_null()) return;
  if (!ZVDateHelper::isTimeout(kUpgradeInterval, defaults->doubleForKey(kCurrentTime))) return;
  std::weak_ptr<UIViewController> weak = self();
  ZVHttpRequest().upgradeAppWithVersion(
      ZVAppHelper::currentVersion(),
      [weak](const nlohmann::json& reply) {
        // The reply may come after the screen is gone, or may not be an object; either way nothing
        // is shown and no time is recorded, so a later load asks again.
        auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock());
        if (!me || !reply.is_object()) return;
        const auto desc = reply.find("desc");
        me->showAlert(desc != reply.end() && desc->is_string() ? desc->get<std::string>() : std::string());
        // The time is stored as text, and doubleForKey turns it back into a number on the next
        // check.
        NSUserDefaults::standardUserDefaults()->setObject(
            NSString::stringWithFormat("%f", NSDate().timeIntervalSinceReferenceDate()), kCurrentTime);
      },
      nullptr);
}

// The order of adding is the stacking order: background, rings, not-found picture, title, label,
// list, button. trackAnimation later slips the inner ring in just above roundView_, so it stays
// below the not-found picture and what follows.
void ZVSearchDeviceVC::buildViews() {
  const CGSize screen = screenSize();
  const CGRect frame = view()->bounds();
  const CGPoint mid = viewMiddle();
  view()->setBackgroundColor(UIColor::colorWithRed(23 / 255.0, 30 / 255.0, 37 / 255.0, 1));

  backgroundImg_ = std::make_shared<UIImageView>(frame);
  backgroundImg_->setImage(UIImage::imageNamed("background_guide"));
  view()->addSubview(backgroundImg_);

  // The radar: the large ring and the small rings that circle it.
  SearchRoundView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kRingSide, kRingSide));
  SearchRoundView_->setImage(UIImage::imageNamed("zv_searching2"));
  SearchRoundView_->setCenter(CGPointMake(mid.x - 50, mid.y - 250));
  view()->addSubview(SearchRoundView_);
  roundView_ = std::make_shared<UIView>(frame);
  // roundView_ covers the whole view, so it must let touches through to what lies beneath it.
  roundView_->setUserInteractionEnabled(false);
  small_ = std::make_shared<SmallRect>(frame);
  next_ = std::make_shared<NextImage>(frame);
  three_ = std::make_shared<ThreeView>(frame);
  bexa_ = std::make_shared<BexaRect>(frame);
  bexaLight_ = std::make_shared<BexaLightRect>(frame);
  for (const std::shared_ptr<UIView>& ring :
       std::initializer_list<std::shared_ptr<UIView>>{small_, next_, three_, bexa_, bexaLight_}) {
    ring->setUserInteractionEnabled(false);
    roundView_->addSubview(ring);
  }
  view()->addSubview(roundView_);

  noFoundimg_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kNoFoundSide, kNoFoundSide));
  noFoundimg_->setImage(UIImage::imageNamed("zv_nofound"));
  noFoundimg_->setCenter(mid);
  noFoundimg_->setHidden(true);
  noFoundimg_->setAlpha(0.6);
  view()->addSubview(noFoundimg_);

  buildTitleView();

  // Laid out at twice the size it is read at: btnSearch scales it by 0.5, which turns the double
  // width into one screen width and the 30-point font into 15. It stays transparent until the
  // first search animation has finished.
  ZVLabSearch_ = std::make_shared<UILabel>(CGRectMake(0, 0, screen.width * 2, 100));
  ZVLabSearch_->setTextAlignment(NSTextAlignmentCenter);
  ZVLabSearch_->setTextColor(UIColor::lightGrayColor());
  ZVLabSearch_->setFont(UIFont::systemFontOfSize(30));
  ZVLabSearch_->setAlpha(0);
  ZVLabSearch_->setCenter(CGPointMake(screen.width / 2, 200));
  view()->addSubview(ZVLabSearch_);

  ZVSearchTableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  // Works before the button exists, because tableHeightAt takes the button's place from the screen
  // and not from the button.
  restoreTableFrame();
  ZVSearchTableView_->setHidden(true);
  ZVSearchTableView_->setSeparatorInset(UIEdgeInsetsMake(5, 20, 10, 20));
  ZVSearchTableView_->setBackgroundColor(UIColor::clearColor());
  ZVSearchTableView_->setSeparatorColor(UIColor::lightGrayColor());
  ZVSearchTableView_->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  auto me = self();
  // These pointers share ownership with self() while pointing at the data source and delegate
  // parts of this object. A shared_ptr made from this alone would start a second count and delete
  // the screen twice.
  ZVSearchTableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  ZVSearchTableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(ZVSearchTableView_);

  ZVBtnSearch_ = UIButton::buttonWithType(UIButtonType::Custom);
  // Centred, 300 wide and 40 high: on a 375-point screen it starts at x 37.5. Its top, 44 above
  // the application frame's height, is the same figure that tableHeightAt uses, so the two must
  // change together.
  ZVBtnSearch_->setFrame(
      CGRectMake((screen.width - 300) / 2, UIScreen::mainScreen()->applicationFrame().size.height - 44, 300, 40));
  ZVBtnSearch_->setTitle(NSLocalizedString("s_searchDevice"), UIControlStateNormal);
  ZVBtnSearch_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  ZVBtnSearch_->setBackgroundColor(UIColor::clearColor());
  std::weak_ptr<UIViewController> weak = me;
  ZVBtnSearch_->addTarget(this, [weak](UIControl*) {
    if (auto screen = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock())) screen->btnSearch();
  }, UIControlEventTouchUpInside);
  // Half the button's height, which rounds its ends fully.
  ZVBtnSearch_->layer()->setCornerRadius(20);
  ZVBtnSearch_->layer()->setMasksToBounds(true);
  ZVBtnSearch_->layer()->setBorderWidth(1);
  ZVBtnSearch_->layer()->setBorderColor(UIColor::lightGrayColor()->CGColor());
  view()->addSubview(ZVBtnSearch_);

  auto hub = TbNotificationHub::initWithBarButtonItem(navigationItem()->leftBarButtonItem());
  hub->moveCircleByX(-8, 1);
  hub->scaleCircleSizeBy(0.5);
  // Set last; until then newVersionAction and newVersionActionFirsts find no hub and return.
  hub_ = hub;
}

// Picks one of two title pictures by the first preferred language and puts it at its resting
// place, y 160.
void ZVSearchDeviceVC::buildTitleView() {
  const CGFloat width = screenSize().width;
  const auto languages = NSLocale::preferredLanguages();
  // A prefix test: "zh-Hans" matches, "en" does not, and an empty language list takes the other
  // title.
  const bool chinese = !languages.empty() && languages.front().rfind("zh", 0) == 0;
  std::shared_ptr<UIImageView> title;
  if (chinese) {
    const CGFloat w = width / 3;
    title = std::make_shared<UIImageView>(CGRectMake(0, 0, w, w * 0.37));
    title->setImage(UIImage::imageNamed("zvtitles2"));
    auto mark = std::make_shared<UIImageView>(CGRectMake(0, 0, 10, 10));
    mark->setImage(UIImage::imageNamed("log-R"));
    // The mark sits beyond the title's right edge: with a 375-point screen the title is 125 wide
    // and the mark's centre is at x 135. Being the title's subview, it moves and shrinks with it,
    // and searchingTitleCentre knows this title by having a subview.
    mark->setCenter(CGPointMake(w + 10, 5));
    title->addSubview(mark);
  } else {
    const CGFloat w = width * 0.25;
    title = std::make_shared<UIImageView>(CGRectMake(0, 0, w, w * 0.7034482758620689));
    title->setImage(UIImage::imageNamed("zelvane&tavrin"));
    title->setAlpha(0.8);
  }
  title->setCenter(CGPointMake(width / 2, 160));
  setTitleView(title);
  view()->addSubview(title);
}

// Shrunk under the bar while searching. The Chinese title carries its
// registered mark on its top edge, so it keeps that edge clear of the bar; the
// other title's picture has room above its drawing.
CGPoint ZVSearchDeviceVC::searchingTitleCentre() {
  const CGFloat width = screenSize().width;
  CGFloat y = 75;
  auto title = titleView();
  auto navigation = navigationController();
  if (title && !title->subviews().empty() && navigation) {
    const CGFloat barBottom = CGRectGetMaxY(navigation->navigationBar()->frame());
    // Bounds ignore the transform, so the 0.7 shrink is applied here by hand, and half of that is
    // the distance from centre to top edge. A title 46.25 high under a bar ending at 64 gives 64 +
    // 2 + 16.19 = 82.19, which wins over 75.
    y = std::max<CGFloat>(y, barBottom + 2 + title->bounds().size.height * 0.7 / 2);
  }
  return CGPointMake(width / 2, y);
}

// ---- the radar -----------------------------------------------------------------

void ZVSearchDeviceVC::addOrbit(const std::shared_ptr<UIView>& ring, CGRect ellipse, NSTimeInterval duration) {
  // The one orbit_ object serves all five rings in turn. That works because a Core Animation layer
  // copies an animation when it is added, so a later path does not disturb an earlier ring.
  auto path = CGPathCreateMutable();
  CGPathAddEllipseInRect(path, nullptr, ellipse);
  orbit_->setPath(path);
  orbit_->setDuration(duration);
  // Adding under the same key replaces the ring's former orbit, so repeated resets do not pile up
  // animations.
  ring->layer()->addAnimation(orbit_, kOrbitKey);
}

// Puts the radar in its starting layout. It undoes the moves and scales of changeToSmall, which is
// why it sets centres and transforms outright, and it makes a new inner ring.
void ZVSearchDeviceVC::trackAnimation() {
  const CGSize s = screenSize();
  const CGFloat scale = UIScreen::mainScreen()->scale();
  const bool short480 = s.height == 480;
  const bool scale3 = scale == 3;
  const CGPoint mid = viewMiddle();

  // With additive offsets this is a circle of radius 10 around a point 10 right of and 10 below
  // the ring's centre, taking 5 seconds a round.
  addOrbit(small_, CGRectMake(0, 0, 20, 20), 5);
  // The 480-point height is tested before the scale, so it decides wherever it applies. On a 320 x
  // 480 screen the small ring's centre is (112, 172.8).
  if (short480) {
    small_->setCenter(CGPointMake(s.width * 0.35, s.height * 0.36));
    small_->setTransform(scaled(1.1));
  } else if (scale3) {
    // Here the height too is derived from the width: 414 points wide gives (165.6, 289.8).
    small_->setCenter(CGPointMake(s.width * 0.4, s.width * 0.7));
    small_->setTransform(scaled(1.45));
  } else {
    small_->setCenter(CGPointMake(s.width * 0.35, s.height * 0.369));
    small_->setTransform(scaled(1.4));
  }

  addOrbit(next_, CGRectMake(0, 0, 45, 45), 9);
  CGPoint nextCentre;
  CGFloat nextScale;
  if (short480) {
    nextCentre = CGPointMake(s.width * 0.45, s.height * 0.38);
    nextScale = 1.5;
  } else if (scale3) {
    nextCentre = CGPointMake(s.width * 0.45, s.width * 0.75);
    nextScale = 1.9;
  } else {
    nextCentre = CGPointMake(s.width * 0.45, s.width * 0.7);
    nextScale = 1.7;
  }
  next_->setCenter(nextCentre);
  next_->setTransform(scaled(nextScale));

  // Shares centre and scale with next_. The differing durations, 6 seconds against 9, keep the two
  // from moving as one.
  addOrbit(three_, short480 ? CGRectMake(0, 0, 25, 25) : CGRectMake(0, 0, 45, 45), 6);
  three_->setCenter(nextCentre);
  three_->setTransform(scaled(nextScale));

  addOrbit(bexa_, CGRectMake(0, 0, 12, 12), 4);
  addOrbit(bexaLight_, CGRectMake(-20, 0, 15, 15), 6);
  // These two get no transform because changeToSmall moves them without scaling them.
  bexa_->setCenter(CGPointMake(mid.x + 50, mid.y + 40));
  bexaLight_->setCenter(CGPointMake(mid.x + 100, mid.y + 20));

  // One inner ring: a reset puts the one there is back where it starts.
  if (SearchRoundView2_) SearchRoundView2_->removeFromSuperview();
  SearchRoundView2_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kRingSide, kRingSide));
  SearchRoundView2_->setImage(UIImage::imageNamed("zv_searching"));
  SearchRoundView2_->setAlpha(0.7);
  // Hidden until changeToSmall swaps it in for the outer ring; while hidden it takes no taps
  // either.
  SearchRoundView2_->setHidden(true);
  SearchRoundView2_->setUserInteractionEnabled(true);
  std::weak_ptr<UIViewController> weak = self();
  // The ring would own a recognizer whose block owned the screen, which owns the ring; the weak
  // pointer breaks that circle.
  SearchRoundView2_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* tap) {
    if (auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock())) me->pauseSearchAction(tap);
  }));
  SearchRoundView2_->setCenter(CGPointMake(mid.x - 50, mid.y - 250));
  view()->insertSubviewAboveSubview(SearchRoundView2_, roundView_);
  // btnSearch leaves the button at scale 0, so a reset has to bring it back to full size.
  ZVBtnSearch_->setTransform(scaled(1));

  // This method runs on every reset; without the removal first, each run would leave one more
  // observer for the same notification.
  NSNotificationCenter::defaultCenter()->removeObserver(this, kRedMes);
  NSNotificationCenter::defaultCenter()->addObserver(this, kRedMes,
                                                     [this](const NSNotification&) { newVersionActionFirsts(); });
}

// Turns the resting radar into the searching one: the inner ring replaces the outer, and the rings
// gather at the middle. SearchRoundView2_ is used unchecked, so trackAnimation must have run
// before.
void ZVSearchDeviceVC::changeToSmall() {
  auto small = small_;
  auto next = next_;
  auto three = three_;
  auto bexa = bexa_;
  auto bexaLight = bexaLight_;
  auto first = SearchRoundView_;
  auto inner = SearchRoundView2_;
  const CGPoint mid = viewMiddle();
  // The blocks copy these local pointers, which keeps the views alive for as long as the blocks
  // exist, without capturing the screen.
  UIView::animateWithDuration(kShrinkAnimation, [=] {
    first->setHidden(true);
    inner->setHidden(false);
    small->setTransform(scaled(0.5));
    next->setTransform(scaled(0.5));
    three->setTransform(scaled(0.5));
    inner->setTransform(scaled(0.3));
  });
  UIView::animateWithDuration(kShrinkAnimation, [=] {
    small->setCenter(mid);
    inner->setCenter(mid);
    three->setCenter(mid);
    next->setCenter(CGPointMake(mid.x + 20, mid.y + 20));
    // The two bexa rings are sent out to the right instead of inwards: on a 375-point screen their
    // centres end at x 387.5, past the edge.
    bexa->setCenter(CGPointMake(mid.x + 200, mid.y));
    bexaLight->setCenter(CGPointMake(mid.x + 200, mid.y));
  });
}

// One animation object serves both rings. The key makes a repeated call replace the running turn,
// and the inner ring is skipped while trackAnimation has not made it yet.
void ZVSearchDeviceVC::addRotation() {
  SearchRoundView_->layer()->addAnimation(rotation_, kRotationKey);
  if (SearchRoundView2_) SearchRoundView2_->layer()->addAnimation(rotation_, kRotationKey);
}

// The observer is there from construction on, so the notification can come before viewDidLoad,
// when there are no rings to turn.
void ZVSearchDeviceVC::ZVStartAnimationView() {
  if (!isViewLoaded()) return;
  addRotation();
}

// ---- appearing -----------------------------------------------------------------

void ZVSearchDeviceVC::viewWillAppear(bool animated) {
  ZVBaseVC::viewWillAppear(animated);
  // The search-again state as the screen left it, before the reset clears it.
  const bool searchAgain = is_BtnReSearch_;
  auto manager = BLEComunicationManager::sharedManager();
  // The delegate pointer shares the screen's ownership, as the table's pointers do, and is set
  // again on each appearance.
  manager->setDelegate(std::shared_ptr<BLEComunicationManagerDelegate>(self(), this));
  g_inUserCenter = false;
  // Back from the user centre the list stays as it was; from anywhere else
  // the screen starts afresh.
  if (!isUserIndterfaceShow()) UIMainVC();
  // The flag counts for one appearance: cleared here, it lets the next one reset the screen unless
  // it is set again.
  setIsUserIndterfaceShow(false);
  // After the reset, which makes the inner ring anew.
  addRotation();
  // Reconnection needs a remembered vehicle and is left out after a search that found nothing.
  // Stopping first gives a pending timer its full second again, since starting does nothing while
  // one exists.
  if (!manager->lastPeripheralIdentifier().empty() && !searchAgain) {
    stopAutoConnDeviceTimer();
    startAutoConnDeviceTimer();
  }
}

// Undoes, out of sight, the hiding by pushVC and the shrinking to 0 by btnSearch, so the button is
// there on return even when no reset runs.
void ZVSearchDeviceVC::viewDidDisappear(bool animated) {
  ZVBaseVC::viewDidDisappear(animated);
  ZVBtnSearch_->setHidden(false);
  ZVBtnSearch_->setTransform(scaled(1));
}

// The low position, two thirds down the screen. The full height set first is then cut to fit: on a
// 667-point screen with an application frame 647 high, the top is 444.67, the button starts at
// 603, and 150.33 points remain.
void ZVSearchDeviceVC::restoreTableFrame() {
  const CGSize s = screenSize();
  ZVSearchTableView_->setFrame(CGRectMake(0, s.height * 2 / 3, s.width, kTableHeight));
  fitTableAboveButton();
}

// The list ends above the search button (and scrolls), wherever it sits: low
// while searching, lifted for the list (there it takes its height when the
// lift starts; during the lift's first moments its foot passes behind the
// button as that grows back).
void ZVSearchDeviceVC::fitTableAboveButton() {
  // Changes the height alone, and sets the frame only when the height differs.
  CGRect frame = ZVSearchTableView_->frame();
  frame.size.height = tableHeightAt(frame.origin.y);
  if (frame.size.height != ZVSearchTableView_->frame().size.height) ZVSearchTableView_->setFrame(frame);
}

CGFloat ZVSearchDeviceVC::tableHeightAt(CGFloat top) const {
  // The result stays between 0 and 300, so a top below the button gives an empty list and not a
  // negative height.
  const CGFloat buttonTop = UIScreen::mainScreen()->applicationFrame().size.height - 44;
  return std::clamp<CGFloat>(buttonTop - kTableButtonGap - top, 0, kTableHeight);
}

// Returns the controls and the radar to the state before a search. The device list and the table's
// hidden flag are left as they are; the table only moves back if it had been lifted.
void ZVSearchDeviceVC::UIMainVC() {
  is_BtnReSearch_ = false;
  roundView_->setHidden(false);
  SearchRoundView_->setHidden(false);
  if (titleView()) titleView()->setHidden(false);
  noFoundimg_->setHidden(true);
  ZVLabSearch_->setHidden(false);
  ZVLabSearch_->setText("");
  ZVBtnSearch_->setTitle(NSLocalizedString("s_searchDevice"), UIControlStateNormal);
  // Tells a lifted table by its top: on a 375 x 667 screen the limit is 240, with the lifted top
  // at 204.67 and the low one at 444.67.
  if (ZVSearchTableView_->frame().origin.y < screenSize().width * 2 / 3 - 10) restoreTableFrame();
  ZVBtnSearch_->setHidden(false);
  trackAnimation();
}

// ---- the reconnection timer --------------------------------------------------------

void ZVSearchDeviceVC::startAutoConnDeviceTimer() {
  // One timer at a time: a second start while one is pending changes nothing, and the first keeps
  // its moment.
  if (autoConnectTimer_) return;
  std::weak_ptr<UIViewController> weak = self();
  autoConnectTimer_ = NSTimer::scheduledTimerWithTimeInterval(kAutoConnectDelay, false, [weak](NSTimer*) {
    if (auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock())) me->AutoConnDevice();
  });
}

// Dropping the pointer matters as much as invalidating, because startAutoConnDeviceTimer takes a
// non-null pointer for a pending timer.
void ZVSearchDeviceVC::stopAutoConnDeviceTimer() {
  if (autoConnectTimer_) autoConnectTimer_->invalidate();
  autoConnectTimer_.reset();
}

void ZVSearchDeviceVC::AutoConnDevice() {
  autoConnectTimer_.reset();  // it has fired
  btnSearch();
}

void ZVSearchDeviceVC::ZVRearchDevice(bool research) {
  // Does nothing while the user-centre flag is set, and leaves that flag for viewWillAppear to
  // clear.
  if (!research || isUserIndterfaceShow()) return;
  UIMainVC();
  stopAutoConnDeviceTimer();
  startAutoConnDeviceTimer();
}

// ---- searching -------------------------------------------------------------------

void ZVSearchDeviceVC::btnSearch() {
  const CGFloat width = screenSize().width;
  // The button's title serves as state: s_reSearch means an earlier search has ended, so its
  // results are cleared away first. Both places that set this title use the same key, which the
  // comparison depends on.
  if (ZVBtnSearch_->titleForState(UIControlStateNormal) == NSLocalizedString("s_reSearch")) {
    noFoundimg_->setHidden(true);
    ZVSearchTableView_->setHidden(true);
    restoreTableFrame();
  }
  std::weak_ptr<UIViewController> weak = self();
  // UIKit runs the animation block at once, so the scan starts together with the movement; the
  // second block follows when the movement ends.
  UIView::animateWithDuration(
      kSearchAnimation, 0, UIViewAnimationOptionCurveEaseOut,
      [weak, width] {
        auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock());
        if (!me) return;
        me->backgroundImg_->setImage(UIImage::imageNamed("background_img"));
        if (auto title = me->titleView()) {
          title->setCenter(me->searchingTitleCentre());
          title->setTransform(scaled(0.7));
        }
        me->ZVLabSearch_->setCenter(CGPointMake(width / 2, 120));
        me->ZVLabSearch_->setText(NSLocalizedString("s_searching"));
        me->changeToSmall();
        me->searchBTDevices();
      },
      [weak](bool) {
        auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock());
        if (!me) return;
        // Shows the label at its reading size and takes the button away by scaling it to 0.
        // endOfScan, pauseSearchAction and the reset scale it back.
        me->ZVLabSearch_->setAlpha(1);
        me->ZVLabSearch_->setTransform(scaled(0.5));
        me->ZVBtnSearch_->setTransform(scaled(0));
      });
}

void ZVSearchDeviceVC::discoverDevices(const std::shared_ptr<ZVBLEDeviceList>& devices) {
  if (!devices) return;
  // The list is adopted, not copied, so the sort below also reorders it for its other holders.
  peripheralArray_ = devices;
  ZVSearchTableView_->setHidden(false);
  // Signal strengths are usually negative, so the greater is the stronger: -50 comes before -80.
  // The stable sort keeps equal ones in their order, so their rows do not swap. Entries must be
  // non-null, as the comparison reads them unchecked.
  std::stable_sort(peripheralArray_->begin(), peripheralArray_->end(),
                   [](const auto& a, const auto& b) { return a->rssi() > b->rssi(); });
  ZVSearchTableView_->reloadData();
}

// The part common to both ends of a scan: it brings the button back and hides the radar. The
// caller then picks the list state or the nothing-found state.
void ZVSearchDeviceVC::endOfScan() {
  ZVBtnSearch_->setTransform(scaled(1));
  auto inner = SearchRoundView2_;
  auto button = ZVBtnSearch_;
  UIView::animateWithDuration(kSearchAnimation, 0, UIViewAnimationOptionCurveEaseOut, [inner, button] {
    if (inner) inner->setTransform(scaled(0.3));
    button->setTransform(scaled(1));
  });
  roundView_->setHidden(true);
  if (SearchRoundView2_) SearchRoundView2_->setHidden(true);
}

// Shows the vehicles found and offers another search. Also reached from pauseSearchAction, so it
// may run more than once for a search.
void ZVSearchDeviceVC::showListState() {
  is_BtnReSearch_ = false;
  ZVSearchTableView_->setHidden(false);
  noFoundimg_->setHidden(true);
  ZVLabSearch_->setText("");
  // On a 375 x 667 screen lift is 250, so a table at 444.67 passes the limit of 260 and goes up by
  // 240 to 204.67. A second call finds it under the limit and leaves it there.
  const CGFloat lift = screenSize().width * 2 / 3;
  if (ZVSearchTableView_->frame().origin.y > lift + 10) {
    // Lifted, there is room for more rows above the button: the list takes
    // the height of where it goes, so every row comes up with it.
    CGRect frame = ZVSearchTableView_->frame();
    // Computed for the top after the move: 603 - 8 - 204.67 is 390.33, cut to the maximum of 300.
    frame.size.height = tableHeightAt(frame.origin.y - (lift - 10));
    ZVSearchTableView_->setFrame(frame);
    ZVHelper::sharedManager()->ViewMove(ZVSearchTableView_, CGPointMake(0, -(lift - 10)), kTableMove);
  }
  ZVSearchTableView_->reloadData();
  ZVBtnSearch_->setTitle(NSLocalizedString("s_reSearch"), UIControlStateNormal);
  ZVBtnSearch_->setHidden(false);
}

void ZVSearchDeviceVC::showNothingFoundState() {
  ZVLabSearch_->setText(NSLocalizedString("s_nofound"));
  noFoundimg_->setCenter(viewMiddle());
  noFoundimg_->setHidden(false);
  ZVBtnSearch_->setTitle(NSLocalizedString("s_reSearch"), UIControlStateNormal);
  ZVBtnSearch_->setHidden(false);
  // Read by viewWillAppear before its reset: after a fruitless search, the next appearance does
  // not start the reconnection timer.
  is_BtnReSearch_ = true;
}

void ZVSearchDeviceVC::reDiscover() {
  endOfScan();
  showListState();
}

void ZVSearchDeviceVC::discoverNoDevices() {
  endOfScan();
  auto navigation = ZVHelper::rootNavigationController();
  // The screen has several base classes, so the cast gives the same base pointer that the
  // navigation stack holds. The alert appears only with this screen on top and no connection; the
  // nothing-found state is set regardless.
  const bool onTop = navigation && navigation->topViewController().get() == static_cast<UIViewController*>(this);
  if (onTop && !BLEComunicationManager::sharedManager()->isConnect()) showAlert(NSLocalizedString("s_search_state"));
  showNothingFoundState();
}

// A tap on the inner ring ends the searching display early and shows what has been found so far.
// It changes the views alone and makes no call to the link manager.
void ZVSearchDeviceVC::pauseSearchAction(UIGestureRecognizer* recognizer) {
  if (!recognizer) return;
  const CGPoint at = recognizer->locationInView(view());
  const CGPoint mid = viewMiddle();
  // A circle around the view's middle. The ring at 0.3 scale is 195 points square, with corners
  // about 138 from its centre, so the whole of it lies within the 150 allowed.
  if (std::hypot(at.x - mid.x, at.y - mid.y) > kTapRadius) return;
  roundView_->setHidden(true);
  SearchRoundView2_->setHidden(true);
  SearchRoundView2_->setTransform(scaled(0.3));
  if (!peripheralArray()->empty()) {
    showListState();
  } else {
    showNothingFoundState();
    // Drops rows drawn from an earlier list, as the list is now empty.
    ZVSearchTableView_->reloadData();
  }
  ZVBtnSearch_->setTransform(scaled(1));
}

// ---- the list ----------------------------------------------------------------------

int64_t ZVSearchDeviceVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(peripheralArray()->size());
}

std::shared_ptr<UITableViewCell> ZVSearchDeviceVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Cells are reused while scrolling, so the look is set again below for new and recycled ones
  // alike.
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
  cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
  cell->setBackgroundColor(UIColor::clearColor());
  cell->textLabel()->setTextColor(UIColor::whiteColor());
  const auto& list = *peripheralArray();
  const auto row = static_cast<size_t>(indexPath.row());
  // The list is shared with whoever delivered it, so its size is checked again for the row. A
  // negative row becomes a huge unsigned number and fails the same check.
  if (row < list.size() && list[row]) {
    cell->textLabel()->setText(list[row]->name());
    // In UIKit an accessory view takes the place of the accessory type, so the signal picture
    // shows instead of the arrow when there is one.
    cell->setAccessoryView(ZVUIHelper::resIdByRssi(list[row]->rssi()));
  }
  return cell;
}

CGFloat ZVSearchDeviceVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

void ZVSearchDeviceVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto& list = *peripheralArray();
  const auto row = static_cast<size_t>(indexPath.row());
  if (row >= list.size() || !list[row]) return;
  // A copy of the pointer, which keeps the device alive through both calls even if the list
  // changes meanwhile.
  auto device = list[row];
  device->checkRobotType();
  BLEComunicationManager::sharedManager()->connectDevice(device->peripheral());
}

// ---- connecting ----------------------------------------------------------------------

void ZVSearchDeviceVC::deviceWillConnect() { ZVProgressHUD::showWithStatus(NSLocalizedString("s_isConnecting")); }

void ZVSearchDeviceVC::deviceDidConnected() {
  ZVProgressHUD::dismiss();
  const int64_t line = gRobotType.load();
  if ((line == 2 || line == 3) && !ZVRobotAdaptor::noNeedToInputPairCode()) {
    showPairingPrompt();
  } else {
    ZVCreatZVMainVC();
  }
}

void ZVSearchDeviceVC::deviceDidDisconnected() { ZVProgressHUD::dismiss(); }

void ZVSearchDeviceVC::deviceFailedConnected() {
  ZVProgressHUD::dismiss();
  showAlert(NSLocalizedString("NotConnectedTips"));
}

// One button and no callbacks. alertView_ holds the latest alert, so a new one takes the former
// one's place there.
void ZVSearchDeviceVC::showAlert(const std::string& message) {
  alertView_ = ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Sure"), "", {}, {});
}

void ZVSearchDeviceVC::showPairingPrompt() {
  std::weak_ptr<UIViewController> weak = self();
  // The callback needs the alert, which does not exist until initWithTitle returns. This shared
  // holder is filled afterwards, and its weak pointer keeps the alert from owning itself through
  // its own callback.
  auto prompt = std::make_shared<std::weak_ptr<ZVUIAlertView>>();
  alertView_ = ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("connect_Code"), NSLocalizedString("Cancel"), NSLocalizedString("OK"),
      [weak, prompt] {
        auto me = std::dynamic_pointer_cast<ZVSearchDeviceVC>(weak.lock());
        auto alert = prompt->lock();
        if (!me || !alert) return;
        auto field = alert->textFieldAtIndex(0);
        me->ZVPairPwd(field ? field->text() : std::string());
      },
      {});
  *prompt = alertView_;
  // The style comes before the field is fetched, since it is what gives an alert its text field.
  alertView_->setAlertViewStyle(UIAlertViewStyleSecureTextInput);
  if (auto field = alertView_->textFieldAtIndex(0)) {
    field->setPlaceholder(NSLocalizedString("s_inputSixPwd"));
    field->setSecureTextEntry(true);
    field->setKeyboardType(UIKeyboardTypeNumberPad);
  }
}

void ZVSearchDeviceVC::ZVPairPwd(const std::string& text) {
  if (auto window = UIApplication::sharedApplication()->keyWindow()) window->endEditing(true);
  // Neither code is logged: they open the vehicle to whoever reads them.
  if (text == ZVRobotAdaptor::blePairingCode()) {
    // Kept under a key made from the serial number, so codes of different vehicles do not
    // overwrite one another.
    zv::Keychain::setString(text, ZVRobotAdaptor::pairCodeKey(ZVRobotAdaptor::robotSerialNumber()));
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    ZVCreatZVMainVC();
  } else {
    // A wrong code ends the connection as well, so another try starts from choosing the vehicle
    // again.
    showAlert(NSLocalizedString("lUserPwdFail"));
    BLEComunicationManager::sharedManager()->disconnectDevice();
  }
}

// ---- the dashboard -------------------------------------------------------------------

void ZVSearchDeviceVC::ZVCreatZVMainVC() {
  auto dashboard = ZVScreenMakers::make(ZVScreenKind::Dashboard);
  // Without a dashboard nothing changes: the screen stays as it is and a pending timer keeps
  // running.
  if (!dashboard) return;
  if (auto main = std::dynamic_pointer_cast<ZVMainVC>(dashboard)) main->RemoveTip();
  // Otherwise a pending timer would start a search behind the dashboard.
  stopAutoConnDeviceTimer();
  pushVC(dashboard);
}

void ZVSearchDeviceVC::pushVC(const std::shared_ptr<UIViewController>& screen) {
  // The views are hidden even when there is no navigation controller to push on. viewDidDisappear
  // shows the button again, UIMainVC the label and rings, and the next results the list.
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
  ZVLabSearch_->setHidden(true);
  ZVSearchTableView_->setHidden(true);
  ZVBtnSearch_->setHidden(true);
  roundView_->setHidden(true);
  if (SearchRoundView2_) SearchRoundView2_->setHidden(true);
  noFoundimg_->setHidden(true);
}

// ---- the badge -------------------------------------------------------------------------

void ZVSearchDeviceVC::newVersionAction() {
  auto hub = hub_;
  if (!hub) return;
  // The badge stands for either reason, a new app version or a message mark; it goes away when
  // neither holds.
  if (NSUserDefaults::standardUserDefaults()->boolForKey(kAppNewVersion) || mesRedShow()) {
    hub->setCountWithOutNum(1);
  } else {
    hub->setCountWithOutNum(0);
    hub->hideCount();
  }
}

// The handler of the kRedMes notification. Unlike newVersionAction it leaves the message mark out
// and goes by the app version flag alone.
void ZVSearchDeviceVC::newVersionActionFirsts() {
  auto hub = hub_;
  if (!hub) return;
  if (NSUserDefaults::standardUserDefaults()->boolForKey(kAppNewVersion)) {
    hub->setCountWithOutNum(1);
  } else {
    hub->setCountWithOutNum(0);
    hub->hideCount();
  }
}
