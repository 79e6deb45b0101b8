/*
 * Declares a screen that acts as its own table's data source and delegate and, through its base
 * class, as the link manager's delegate. Control enters by the view life cycle, the link
 * callbacks, the button, the ring's tap, the timer and two notifications. The public methods
 * handle these events, while the private ones build the views and switch between the list and
 * nothing-found states. The accessors expose the current views and state without creating
 * anything, apart from peripheralArray, which makes an empty list when there is none.
 */
#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

// Names suffice here, as the header holds these types through shared_ptr; the source file includes
// the definitions it uses.
class CABasicAnimation;
class CAKeyframeAnimation;
class NextImage;
class BexaLightRect;
class BexaRect;
class SmallRect;
class TbNotificationHub;
class ThreeView;
class UIButton;
class UIGestureRecognizer;
class UIImageView;
class UILabel;

// The vehicle search screen, also the logged-in rider's home: a radar while
// it searches, the vehicles found strongest first, the remembered vehicle
// reconnected by itself a second after the screen appears, the pairing code
// asked of lines 2 and 3, and then the dashboard.
class ZVSearchDeviceVC : public ZVBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  ZVSearchDeviceVC();
  ~ZVSearchDeviceVC() override;

  // The list shown; after the first discovery the link manager's own list.
  const std::shared_ptr<ZVBLEDeviceList>& peripheralArray();
  // The view accessors return null until viewDidLoad has built the views.
  std::shared_ptr<UITableView> ZVSearchTableView() const { return ZVSearchTableView_; }
  std::shared_ptr<UIButton> ZVBtnSearch() const { return ZVBtnSearch_; }
  std::shared_ptr<UILabel> ZVLabSearch() const { return ZVLabSearch_; }
  std::shared_ptr<UIImageView> backgroundImg() const { return backgroundImg_; }
  std::shared_ptr<UIImageView> noFoundimg() const { return noFoundimg_; }
  std::shared_ptr<UIImageView> SearchRoundView() const { return SearchRoundView_; }
  // Null until the first trackAnimation, and a different object after each reset, so it should not
  // be kept.
  std::shared_ptr<UIImageView> SearchRoundView2() const { return SearchRoundView2_; }
  std::shared_ptr<UIView> roundView() const { return roundView_; }
  std::shared_ptr<SmallRect> small() const { return small_; }
  std::shared_ptr<NextImage> next() const { return next_; }
  std::shared_ptr<ThreeView> three() const { return three_; }
  std::shared_ptr<BexaRect> bexa() const { return bexa_; }
  std::shared_ptr<BexaLightRect> bexaLight() const { return bexaLight_; }
  // Non-null exactly while a reconnection is waiting to fire.
  std::shared_ptr<NSTimer> autoConnectTimer() const { return autoConnectTimer_; }
  bool is_BtnReSearch() const { return is_BtnReSearch_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  // The badge on the user-centre button.
  std::shared_ptr<TbNotificationHub> hub() const { return hub_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // BLEComunicationManagerDelegate
  void discoverDevices(const std::shared_ptr<ZVBLEDeviceList>& devices) override;
  // The scan is over with vehicles found: the radar goes and the list is lifted.
  void reDiscover() override;
  void discoverNoDevices() override;
  void deviceWillConnect() override;
  void deviceDidConnected() override;
  void deviceDidDisconnected() override;
  void deviceFailedConnected() override;

  // The list: one row of 50 points per vehicle.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  // Starts a search, or a new one after clearing the last results, depending on the button's
  // present title.
  void btnSearch();
  void UIMainVC();
  void startAutoConnDeviceTimer();
  void stopAutoConnDeviceTimer();
  void AutoConnDevice();
  // From the dashboard's search button: back to the start with the
  // reconnection timer running again.
  void ZVRearchDevice(bool research);
  void newVersionAction() override;
  void newVersionActionFirsts();
  void pauseSearchAction(UIGestureRecognizer* recognizer);
  // Compares the typed code with the vehicle's: a match stores it and opens the dashboard, a
  // mismatch disconnects.
  void ZVPairPwd(const std::string& text);
  void ZVCreatZVMainVC();
  void pushVC(const std::shared_ptr<UIViewController>& screen);
  void ZVStartAnimationView();

  // The radar.
  void trackAnimation();
  void changeToSmall();

  // Durations in seconds.
  static constexpr NSTimeInterval kAutoConnectDelay = 1.0;
  static constexpr NSTimeInterval kSearchAnimation = 1.0;
  static constexpr NSTimeInterval kShrinkAnimation = 1.8;
  static constexpr NSTimeInterval kTableMove = 1.5;
  static constexpr CGFloat kRowHeight = 50;
  // The list's height, and the room it leaves above the search button.
  static constexpr CGFloat kTableHeight = 300, kTableButtonGap = 8;
  // In points from the middle of the view; taps farther out do not end the search display.
  static constexpr CGFloat kTapRadius = 150;
  // One day in seconds, the least time between two upgrade questions once one was answered.
  static constexpr double kUpgradeInterval = 86400;
  // Fixed keys make a newly added animation replace the layer's former one.
  static constexpr const char* kRotationKey = "rotationAnimation";
  static constexpr const char* kOrbitKey = "ani-track";

 private:
  void checkAppUpgrade();
  void buildViews();
  void buildTitleView();
  void endOfScan();
  void showListState();
  void showNothingFoundState();
  void restoreTableFrame();
  void fitTableAboveButton();
  // The height the list may take with its top at the given y, from 0 to kTableHeight.
  CGFloat tableHeightAt(CGFloat top) const;
  CGPoint searchingTitleCentre();
  void addRotation();
  void addOrbit(const std::shared_ptr<UIView>& view, CGRect ellipse, NSTimeInterval duration);
  void showPairingPrompt();
  void showAlert(const std::string& message);
  CGPoint viewMiddle();

  // Shared with the sender after a discovery, so changes on either side show on both.
  std::shared_ptr<ZVBLEDeviceList> peripheralArray_;
  std::shared_ptr<UITableView> ZVSearchTableView_;
  std::shared_ptr<UIButton> ZVBtnSearch_;
  std::shared_ptr<UILabel> ZVLabSearch_;
  std::shared_ptr<UIImageView> backgroundImg_, noFoundimg_;
  // The outer ring of the resting radar, and the inner one that replaces it while searching.
  std::shared_ptr<UIImageView> SearchRoundView_, SearchRoundView2_;
  std::shared_ptr<UIView> roundView_;
  std::shared_ptr<SmallRect> small_;
  std::shared_ptr<NextImage> next_;
  std::shared_ptr<ThreeView> three_;
  std::shared_ptr<BexaRect> bexa_;
  std::shared_ptr<BexaLightRect> bexaLight_;
  // Made once in the constructor and reused: rotation_ unchanged for both large rings, orbit_ with
  // a new path and duration per small ring.
  std::shared_ptr<CABasicAnimation> rotation_;
  std::shared_ptr<CAKeyframeAnimation> orbit_;
  std::shared_ptr<NSTimer> autoConnectTimer_;
  // True after a search that found nothing; cleared by a reset or when the list is shown.
  bool is_BtnReSearch_ = false;
  // Holds the latest alert or pairing prompt; the prompt's own callback refers to it weakly.
  std::shared_ptr<ZVUIAlertView> alertView_;
  std::shared_ptr<TbNotificationHub> hub_;
};
