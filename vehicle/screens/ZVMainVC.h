#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ZVBaseVC.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"
#include "vehicle/screens/ZVProgressView.h"

class NSTimer;
class TbNotificationHub;
class UIButton;
class UIImageView;
class UILabel;
class UISwitch;
class UISwipeGestureRecognizer;
class UITapGestureRecognizer;
class UIView;
class WqSimpleGauge;
class ZVBackgroundCameraView;
class ZVFirmwareCheckModel;
class ZVTriangleView;
class ZVUIAlertView;

// The riding dashboard: the ring gauge with the speed digits, one or two
// battery arcs, the range and the speed limit, the vehicle's error state and
// lock display, the compass and place, the camera picture behind the ring
// and the value table under the screen's bottom edge (it slides up over the
// ring). While on screen it polls the vehicle with updateTimer and redraws
// from ZVRobotAdaptor after every parsed reply.
//
// The pieces other files build on: layoutDigits/layoutLabels place the speed
// digits and the labels, tableFrameDown/tableFrameUp the value table's two
// frames, batteryArcCentre where the battery arcs sit, and redrawGauge /
// redrawBatteries the gauge part of the redraw.
class ZVMainVC : public ZVBaseVC,
                 public UITableViewDataSource,
                 public UITableViewDelegate,
                 public ZVProgressViewDelegate {
 public:
  ZVMainVC();
  ~ZVMainVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The poll: every kUpdateInterval while the screen is up.
  void startUpdateEngine();
  void stopUpdateEngine();
  void sendUpdateGaugeCmd();
  void ZVGaugeReadInfor();
  void readValueFromZelvane();
  static constexpr double kUpdateInterval = 0.1;

  // Battery arcs: one (level in percent) or two.
  void ZVProgressView(const std::shared_ptr<::ZVProgressView>& gauge, short level);
  void ZVProgressViewDoubleBatter(const std::shared_ptr<::ZVProgressView>& gauge, short first, short second);
  void ZVChangeColor(const std::shared_ptr<UIColor>& color);
  void ZVChangeBatteryFirstColor(const std::shared_ptr<UIColor>& color);
  void ZVChangeBatterySecondColor(const std::shared_ptr<UIColor>& color);
  void changeAplhabySpeed(short speed);

  // Lock display.
  void showLockMethod();
  void hideLockMethod();
  void checkLockView();

  // Camera mode and the value table's slide (ZVMainVC+Camera.cpp,
  // ZVMainVC+Slide.cpp).
  virtual void openCamera();
  virtual void closeCamera();
  void tapActionOpenVideo();
  void openCameraProgressViewColor(const std::shared_ptr<UILabel>& left, const std::shared_ptr<UILabel>& right,
                                   const std::shared_ptr<WqSimpleGauge>& gauge);
  void closeCameraProgressViewColor(const std::shared_ptr<UILabel>& left, const std::shared_ptr<UILabel>& right,
                                    const std::shared_ptr<WqSimpleGauge>& gauge);
  void TapUp();
  void TapDown();
  void upAnddownAction();
  void handleSwipeFrom(UISwipeGestureRecognizer* recognizer);
  // Newer controllers keep the unit label beside the digits.
  bool usesNewLabelLayout() const;
  // The unit label beside the digits (table up, or a newer controller) or
  // under them, in the digits' frame.
  void layoutUnitLabel();
  void moveUnitLabel();
  CGPoint unitLabelCentre(bool beside) const;
  // How far the digits shrink while the table is up: only as far as keeps
  // them clear of the table's top edge.
  CGFloat digitScaleUp() const;
  // The views that take the ring's alpha as the table slides.
  std::vector<std::shared_ptr<UIView>> viewsWithTheRing() const;

  // The work after a connection (ZVMainVC+Checks.cpp): the information check
  // with its two result blocks, the server's texts, the firmware offer, the
  // tutorial offer and the pairing-code invitation.
  void startRobotInfoCheckOnce();
  void robotInfoChecked();
  void robotInfoCheckFailed();
  void requestErrorAndWarningChart();
  void requestBexaDashbordTip();
  void checkFirmUpdate();
  void firmwareChecked(const std::shared_ptr<ZVFirmwareCheckModel>& model);
  void ZVNewHandTeachIsFromSpeedSet(bool fromSpeedSet);
  void NewGuide();
  void settingBlePairCode();
  // Once per dashboard, when it first appears: settingBlePairCode for a
  // vehicle still on the factory code.
  void invitePairCodeChangeOnce();
  // One alert at a time: a prompt that comes by itself (an offer, the
  // invitation, the vehicle's error) while the dashboard's last alert is
  // unanswered waits for that answer, and shows once the dashboard is on
  // screen again (each redraw looks).
  using Prompt = std::function<std::shared_ptr<ZVUIAlertView>()>;
  void showPrompt(Prompt prompt);
  void showWaitingPrompt();
  size_t waitingPromptCount() const { return waitingPrompts_.size(); }
  // The search-again button, opposite the ring's help button: back to the
  // vehicle search.
  void buildSearchAgainButton();
  void btnRSearch();

  // The marks on the bar items (ZVMainVC+Marks.cpp): the user centre's dot
  // for a new app version or unread news, the More button's dot for newer
  // firmware.
  void buildMarks();
  void newVersionAction() override;
  void newVersionActionFirst();
  void FirmVersionAction();
  const std::shared_ptr<TbNotificationHub>& barHub() const { return barHub_; }
  const std::shared_ptr<TbNotificationHub>& barHubRight() const { return barHubRight_; }

  // Battery arcs shrunk around the lock display and restored after it.
  void ZVHiddenView();
  void ZVShowView();
  void electricityView(const std::shared_ptr<WqSimpleGauge>& gauge, const std::shared_ptr<ZVTriangleView>& marker,
                       double thickness, float shadowOpacity, CGPoint centre, double markerAlpha);

  // The tip overlay and its button.
  void presentVC(const std::string& title, const std::string& content);
  void btnActionShow();

  void changeLocationName(double latitude, double longitude);
  void limitAction();
  // Opens the remote control.
  void controlAction();
  // Clears the firmware mark: removes the user default
  // "Notification_FirmNewVersion" and posts the notification of that name.
  void RemoveTip();

  // ZVProgressViewDelegate.
  void btnClickAction(UIButton* sender) override;

  // UITableViewDataSource / UITableViewDelegate.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                   NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  // Slid up, the table pulled down past its top (however slowly) slides away.
  void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;

  // Layout seams.
  virtual void layoutDigits();
  virtual void layoutLabels();
  CGRect tableFrameDown() const;
  CGRect tableFrameUp() const;
  // Where a battery arc's centre sits in the ring: d points above its bottom.
  CGPoint batteryArcCentre(double d) const;
  // The gauge and battery part of the redraw (steps 5 and the batteries).
  void redrawGauge(float speed);
  void redrawBatteries();
  // The whole redraw, as queued by readValueFromZelvane.
  void redraw();

  // Views.
  const std::shared_ptr<::ZVProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ZVBackgroundCameraView>& backgroundCamera() const { return backgroundCamera_; }
  const std::shared_ptr<UIImageView>& currentSpeed_l() const { return currentSpeed_l_; }
  const std::shared_ptr<UIImageView>& currentSpeed_r() const { return currentSpeed_r_; }
  const std::shared_ptr<UIImageView>& currentSpeedPoint() const { return currentSpeedPoint_; }
  const std::shared_ptr<UILabel>& currentSpeedlabPoint() const { return currentSpeedlabPoint_; }
  const std::shared_ptr<UILabel>& labUnit() const { return labUnit_; }
  const std::shared_ptr<UIView>& ShowZVProgressViewNumber() const { return ShowZVProgressViewNumber_; }
  const std::shared_ptr<UIImageView>& triangeView() const { return triangeView_; }
  const std::shared_ptr<UIImageView>& backgroundImg() const { return backgroundImg_; }
  const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
  const std::shared_ptr<UIView>& upView() const { return upView_; }
  const std::shared_ptr<UIView>& zvview() const { return zvview_; }
  const std::shared_ptr<UIView>& footerView() const { return footerView_; }
  const std::shared_ptr<UIView>& tipLineView() const { return tipLineView_; }
  const std::shared_ptr<UILabel>& labKm() const { return labKm_; }
  const std::shared_ptr<UILabel>& labunit() const { return labunit_; }
  const std::shared_ptr<UILabel>& labremain() const { return labremain_; }
  const std::shared_ptr<UILabel>& labtxtremain() const { return labtxtremain_; }
  const std::shared_ptr<UILabel>& serialNumber() const { return serialNumber_; }
  const std::shared_ptr<UILabel>& locationName() const { return locationName_; }
  const std::shared_ptr<UILabel>& lablimitMode() const { return lablimitMode_; }
  const std::shared_ptr<UILabel>& lablimitSpeed() const { return lablimitSpeed_; }
  const std::shared_ptr<UILabel>& labStrTitle() const { return labStrTitle_; }
  const std::shared_ptr<UILabel>& labStrContent() const { return labStrContent_; }
  const std::shared_ptr<UIButton>& btnAction() const { return btnAction_; }
  const std::shared_ptr<UIButton>& btnLimitSpeed() const { return btnLimitSpeed_; }
  const std::shared_ptr<UIButton>& btnRemoteControl() const { return btnRemoteControl_; }
  const std::shared_ptr<UIButton>& btnUp() const { return btnUp_; }
  const std::shared_ptr<UIButton>& btnRsearch() const { return btnRsearch_; }
  const std::shared_ptr<UIView>& line() const { return line_; }
  const std::shared_ptr<UIView>& bottomLine() const { return bottomLine_; }
  const std::shared_ptr<ZVTipVC>& tipVC() const { return tipVC_; }
  const std::shared_ptr<NSTimer>& updateTimer() const { return updateTimer_; }
  const std::shared_ptr<UITapGestureRecognizer>& tap() const { return tap_; }
  const std::shared_ptr<UISwipeGestureRecognizer>& recognizer() const { return recognizer_; }
  const std::vector<std::string>& itemNameArray() const { return itemNameArray_; }
  const std::shared_ptr<ZVUIAlertView>& alertView() const { return alertView_; }

  // State.
  bool isShowErrorAlert() const { return isShowErrorAlert_; }
  bool isBatterUpgradeTip() const { return isBatterUpgradeTip_; }
  bool isBatterChangeTip() const { return isBatterChangeTip_; }
  bool is_MoveUp() const { return is_MoveUp_; }
  bool is_openCamera() const { return is_openCamera_; }
  bool is_showLock() const { return is_showLock_; }
  bool prevBatteryStatus() const { return prevBatteryStatus_; }

 protected:
  void buildViews();
  void showGaugeView();
  void buildDigits();
  void buildLabels();
  void buildTable();
  void buildTip();
  // Writes register 211 with the tip's bit once the vehicle has answered a
  // fresh read of it; nothing is written without an answer.
  void writeTipSeen();

  std::shared_ptr<::ZVProgressView> progressView_;
  std::shared_ptr<ZVBackgroundCameraView> backgroundCamera_;
  std::shared_ptr<UIImageView> currentSpeed_l_, currentSpeed_r_, currentSpeedPoint_;
  std::shared_ptr<UILabel> currentSpeedlabPoint_, labUnit_;
  std::shared_ptr<UIView> ShowZVProgressViewNumber_;
  std::shared_ptr<UIImageView> triangeView_, backgroundImg_, imageView_, imgView_;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIView> upView_, cameraView_, zvview_, footerView_, tipLineView_;
  std::shared_ptr<UILabel> labKm_, labunit_, labremain_, labtxtremain_, serialNumber_, locationName_;
  std::shared_ptr<UILabel> lablimitMode_, lablimitSpeed_, labStrTitle_, labStrContent_;
  std::shared_ptr<UIButton> btnAction_, btnIntroTip_, btnRsearch_;
  std::shared_ptr<UIButton> btnLimitSpeed_, btnRemoteControl_, btnUp_;
  std::shared_ptr<UIView> line_, bottomLine_, zv_bottomView_;
  std::shared_ptr<ZVTipVC> tipVC_;
  std::shared_ptr<NSTimer> updateTimer_;
  std::shared_ptr<UITapGestureRecognizer> tap_;
  std::shared_ptr<UISwipeGestureRecognizer> recognizer_;
  std::vector<std::string> itemNameArray_;
  std::shared_ptr<UISwitch> limitSpeedSwitch_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  std::deque<Prompt> waitingPrompts_;
  std::shared_ptr<TbNotificationHub> barHub_, barHubRight_;

  bool is_show_ = false, is_BtnScaning_ = false;
  bool isShowErrorAlert_ = false, isBatterUpgradeTip_ = false, isBatterChangeTip_ = false;
  bool is_MoveUp_ = false, is_openCamera_ = false, is_showLock_ = false, prevBatteryStatus_ = false;
  // Whether the battery arcs are shown at their full size (not shrunk).
  bool arcsShown_ = false;
  // Where layoutUnitLabel last put the unit: beside the digits or under them.
  bool unitBeside_ = false;
  // While the unit fades out to change sides (moveUnitLabel).
  bool unitMoving_ = false;
  // The ring's track and completed-arc colours while camera mode has them clear.
  std::pair<std::shared_ptr<UIColor>, std::shared_ptr<UIColor>> ringColours_;
  bool observing_ = false;
  int64_t pollCount_ = 0;
  bool tipWriteRunning_ = false;
  bool infoCheckStarted_ = false, infoChecked_ = false, pairCodeInvited_ = false;
  std::shared_ptr<class CLGeocoder> geocoder_;
  bool placeKnown_ = false;
  double placeLatitude_ = 0, placeLongitude_ = 0;
};
