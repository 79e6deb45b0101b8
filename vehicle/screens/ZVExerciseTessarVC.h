#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/ZVSecondLevelBaseVC.h"

class ProgressGradientView;
class UILabel;
class ZVTessarExercise;
class ZVTessarNewHandsLastStepView;

// The Tessar riding exercise on a screen of its own, opened from the
// tutorial: ride 5 m; every return to the screen takes a fresh start reading.
class ZVExerciseTessarVC : public ZVSecondLevelBaseVC {
 public:
  ZVExerciseTessarVC();
  ~ZVExerciseTessarVC() override;

  static constexpr NSTimeInterval kReadPause = 0.02;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void startTimer();
  void stopTimer();
  void timerAction();
  void tessarExerciseMileage(int target);

  bool startOnce() const;
  int32_t startMileage() const;
  int32_t currentMileage() const;
  bool timer() const;
  std::shared_ptr<ProgressGradientView> progressView();
  std::shared_ptr<UILabel> mileageLabel();
  std::shared_ptr<UILabel> tipLabel();
  std::shared_ptr<ZVTessarNewHandsLastStepView> lastStepView();

  // The class-wide start-sample counter.
  static std::atomic<int>& startSamples();

 private:
  std::shared_ptr<ZVTessarExercise> exercise_;
  std::shared_ptr<ProgressGradientView> progressView_;
  std::shared_ptr<UILabel> mileageLabel_, tipLabel_;
  std::shared_ptr<ZVTessarNewHandsLastStepView> lastStepView_;
  bool shown_ = false;
};
