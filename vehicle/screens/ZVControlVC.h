#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseVC.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizer.h"

class NSTimer;
class UIImageView;
class UILabel;
class UISlider;
class UIView;
class ZVUIAlertView;

// The remote control: a round panel whose knob follows the finger and steers
// the vehicle, a slider for the remote top speed, the current speed in digit
// images and the battery, temperature and limit labels. Control starts after
// 0.5 s of detection (the vehicle's remote top speed and remote mode); leaving
// the screen, either way, stops both timers and sends the stop word first.
class ZVControlVC : public ZVBaseVC, public UIGestureRecognizerDelegate {
 public:
  ZVControlVC();
  ~ZVControlVC() override;

  // Timers.
  std::shared_ptr<NSTimer> detectTimer() const { return detectTimer_; }
  std::shared_ptr<NSTimer> remoteControlTimer() const { return remoteControlTimer_; }
  std::shared_ptr<NSTimer> readTimer() const { return readTimer_; }
  bool bMaxRemoteSpeedDetected() const { return bMaxRemoteSpeedDetected_; }
  // Set by the application's phone-call observer: while true no movement
  // command goes out. Only the flag: a screen that has left restarts nothing.
  virtual void setBHoldRemoteCtrol(bool hold) { bHoldRemoteCtrol_ = hold; }
  bool bHoldRemoteCtrol() const { return bHoldRemoteCtrol_; }
  CGPoint pt() const { return pt_; }
  double maxSpeedX() const { return maxSpeedX_; }
  double maxSpeedY() const { return maxSpeedY_; }
  const std::string& max_SpeedText() const { return max_SpeedText_; }
  double radium() const { return radium_; }

  // Views.
  std::shared_ptr<UIImageView> pannelView() const { return pannelView_; }
  std::shared_ptr<UIImageView> pannelViewImage() const { return pannelViewImage_; }
  std::shared_ptr<UIImageView> controlPoint() const { return controlPoint_; }
  std::shared_ptr<UISlider> SliderSpeed() const { return SliderSpeed_; }
  std::shared_ptr<UIImageView> currentSpeed_l() const { return currentSpeed_l_; }
  std::shared_ptr<UIImageView> currentSpeed_point() const { return currentSpeed_point_; }
  std::shared_ptr<UIImageView> currentSpeed_r() const { return currentSpeed_r_; }
  std::shared_ptr<UILabel> currentSpeed_labpoint() const { return currentSpeed_labpoint_; }
  std::shared_ptr<UILabel> zv_labunit() const { return zv_labunit_; }
  std::shared_ptr<UILabel> zv_labsypower() const { return zv_labsypower_; }
  std::shared_ptr<UILabel> zv_labsypowerValue() const { return zv_labsypowerValue_; }
  std::shared_ptr<UILabel> zv_labtemperature() const { return zv_labtemperature_; }
  std::shared_ptr<UILabel> zv_labtemperatureValue() const { return zv_labtemperatureValue_; }
  std::shared_ptr<UILabel> zv_lablimteSpeed() const { return zv_lablimteSpeed_; }
  std::shared_ptr<UILabel> zv_labLimteSpeedValue() const { return zv_labLimteSpeedValue_; }
  std::shared_ptr<UILabel> maxSpeedLabel() const { return maxSpeedLabel_; }
  std::shared_ptr<UIView> zv_lineView() const { return zv_lineView_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  const std::vector<std::string>& arrTitles() const { return arrTitles_; }
  const std::vector<std::string>& arrValues() const { return arrValues_; }

  void viewDidLoad() override;
  void addConstrains();
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void goBackAction();

  void startDetectTimer();
  void stopDetectTimer();
  void detectTimerPro();
  void startRemoteControlTimer();
  void stopRemoteControlTimer();
  void remoteControlTimerPro();
  // Whether the vehicle may go into remote mode; when it may not, detection
  // stops and an alert offers to leave.
  bool CheckRemoteMode();
  void ZVControlReadInfor();
  void Speed(short speed);
  void ControllerValueChanged(UISlider* slider);
  void ZVhandlePanGesture(UIPanGestureRecognizer* recognizer);

  // UIGestureRecognizerDelegate: the pan takes touches on the panel only.
  bool gestureRecognizer(UIGestureRecognizer* recognizer, const std::shared_ptr<UITouch>& shouldReceiveTouch) override;

  // The four bytes of a movement command for the control point and speeds:
  // remote word 1, then forward and turn in steps of 100 m/h (register 123).
  static std::vector<char> remoteCommand(CGPoint pt, double radius, double maxSpeedX, double maxSpeedY);
  // The stop word and its check after the screen is gone (global queue).
  static void exitCheck();

  static constexpr NSTimeInterval kDetectInterval = 0.5;
  static constexpr NSTimeInterval kControlInterval = 0.2;
  // A finger this close to the centre (a share of the radius) steers nothing.
  static constexpr double kDeadZone = 0.12;
  // The slider's range, remote top speed in m/h (the vehicle holds it there).
  static constexpr float kSliderMin = 1000;
  static constexpr float kSliderMax = 6000;
  static constexpr int kExitBudget = 1500;

 private:
  enum class Blocker { none, lock, rider, handlebar, stand, lifted, call, remoteOff, link };
  Blocker controlBlocker() const;
  void showBlocker(Blocker blocker);
  void press();
  void move(CGPoint offset);
  void release();
  void setMaxSpeedText();
  std::string speedText(double metresPerHour) const;

  std::shared_ptr<NSTimer> detectTimer_, remoteControlTimer_, readTimer_;
  bool bMaxRemoteSpeedDetected_ = false;
  bool bHoldRemoteCtrol_ = false;
  CGPoint pt_{};
  double maxSpeedX_ = 0, maxSpeedY_ = 0;
  std::string max_SpeedText_;
  std::shared_ptr<UIImageView> pannelView_, pannelViewImage_, controlPoint_;
  std::shared_ptr<UISlider> SliderSpeed_;
  std::shared_ptr<UIImageView> currentSpeed_l_, currentSpeed_point_, currentSpeed_r_;
  std::shared_ptr<UILabel> currentSpeed_labpoint_, zv_labunit_;
  std::shared_ptr<UILabel> zv_labsypower_, zv_labsypowerValue_, zv_labtemperature_, zv_labtemperatureValue_;
  std::shared_ptr<UILabel> zv_lablimteSpeed_, zv_labLimteSpeedValue_, maxSpeedLabel_, sliderMinLabel_, sliderMaxLabel_;
  std::shared_ptr<UIView> zv_lineView_, zv_lineView2_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  Blocker shownBlocker_ = Blocker::none;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::vector<std::string> arrTitles_, arrValues_;
  double radium_ = 0;
  int s = 0;
  bool left_ = false;
  short lastSpeed_ = -1;
  int lastWrittenTop_ = 0;
};
