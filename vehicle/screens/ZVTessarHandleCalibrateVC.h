#pragma once

#include <memory>

#include "app/ZVSecondLevelBaseVC.h"

class NSTimer;
class UIButton;
class UIImageView;
class UILabel;

// The handle calibration in two steps: the vehicle measures the handle
// upright, then tilted; the confirm button wakes when the vehicle reports a
// step measured. Finishing saves the calibration and pops the screen. Every
// way out leaves the vehicle unlocked, unless it was locked before the
// calibration locked it; leaving before the end abandons the calibration.
class ZVTessarHandleCalibrateVC : public ZVSecondLevelBaseVC {
 public:
  ~ZVTessarHandleCalibrateVC() override;

  std::shared_ptr<UILabel> labTips() const { return labTips_; }
  std::shared_ptr<UIButton> btnSure() const { return btnSure_; }
  std::shared_ptr<UIImageView> stepImage() const { return stepImage_; }
  bool isSecondStep() const { return isSecondStep_; }
  bool isFinished() const { return finished_; }
  // Whether leaving unlocks: the vehicle was not locked before.
  void setUnlockWhenLeaving(bool unlock) { unlockWhenLeaving_ = unlock; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void buttonAction();
  // Handler of the vehicle data notification: wakes the button per step.
  void ZVCalibrateReadInfor();

  // Registers of the calibration and what the vehicle reports in its state.
  static constexpr int kCommand = 0xA1;
  static constexpr int kState = 0xA2;
  enum : int16_t { kStart = 1, kNext = 2, kSave = 3, kAbandon = 0 };
  enum : int16_t { kFirstDone = 2, kSecondDone = 4, kRefused = 5 };
  static constexpr NSTimeInterval kPollInterval = 0.3;

 private:
  void showStep();
  void stopPolling();
  void leave();

  std::shared_ptr<UILabel> labTips_;
  std::shared_ptr<UIButton> btnSure_;
  std::shared_ptr<UIImageView> stepImage_;
  std::shared_ptr<NSTimer> pollTimer_;
  bool isSecondStep_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool left_ = false;
  bool unlockWhenLeaving_ = true;
};
