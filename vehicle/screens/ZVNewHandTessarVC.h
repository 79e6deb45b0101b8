#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"

class MPMoviePlayerController;
class ProgressGradientView;
class UIButton;
class UILabel;
class ZVTessarExercise;
class ZVTessarNewHandsLastStepView;

// The Tessar tutorial: a short video a step, with a title each, stepped
// through with Previous and Next; the last step shows still pictures and a
// 5-metre riding exercise, and its Next opens the exercise on a screen of its
// own. The exercise and the tips find this screen on the stack to return
// past it.
class ZVNewHandTessarVC : public ZVSecondLevelBaseVC {
 public:
  ZVNewHandTessarVC();
  ~ZVNewHandTessarVC() override;

  static constexpr NSTimeInterval kReadPause = 0.1;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() const override { return hideStatus_; }

  void setupButton();
  void buttonClicked(const std::shared_ptr<UIButton>& button);
  void playAtIndex(size_t index);
  // Makes the player for the file URL when there is none, and binds its events.
  void setupPlayer(const std::string& url);
  void switchToNewHandsExercise();
  void startTimer();
  void stopTimer();
  void timerAction();
  void tessarExerciseMileage(int target);
  void toolbarHidden(bool hidden);

  bool startOnce() const;
  int32_t startMileage() const;
  int32_t currentMileage() const;
  // Whether the exercise timer lives.
  bool timer() const;
  int64_t currentIndex() const { return currentIndex_; }
  bool hideStatus() const { return hideStatus_; }
  std::shared_ptr<MPMoviePlayerController> videoController() const { return videoController_; }
  std::shared_ptr<UIButton> prevButton() const { return prevButton_; }
  std::shared_ptr<UIButton> nextButton() const { return nextButton_; }
  std::shared_ptr<UIButton> replayButton() const { return replayButton_; }
  // Bundle resource names of the step videos (type "mp4") and the step titles
  // (localised); the last title belongs to the exercise step.
  const std::vector<std::string>& movies();
  const std::vector<std::string>& titles();
  std::shared_ptr<ProgressGradientView> progressView();
  std::shared_ptr<UILabel> mileageLabel();
  std::shared_ptr<UILabel> tipLabel();
  std::shared_ptr<ZVTessarNewHandsLastStepView> lastStepView();
  bool isOnExerciseStep() const { return currentIndex_ == static_cast<int64_t>(movies_.size()); }

  // The class-wide start-sample counter.
  static std::atomic<int>& startSamples();

 private:
  void showStep();
  void closePlayer();
  void exerciseProgress(float progress, int32_t metres);
  void exerciseComplete();

  int64_t currentIndex_ = 0;
  std::vector<std::string> movies_;
  std::vector<std::string> titles_;
  std::shared_ptr<MPMoviePlayerController> videoController_;
  std::shared_ptr<ProgressGradientView> progressView_;
  std::shared_ptr<UILabel> mileageLabel_, tipLabel_, stepLabel_, descLabel_;
  std::shared_ptr<ZVTessarNewHandsLastStepView> lastStepView_;
  std::shared_ptr<UIView> videoArea_;
  // Under the player: the step's poster; a tap plays the step again once the
  // player was closed.
  std::shared_ptr<UIButton> replayButton_;
  bool hideStatus_ = false;
  std::shared_ptr<UIButton> prevButton_, nextButton_;
  std::shared_ptr<ZVTessarExercise> exercise_;
  // Main thread: the exercise's reports are wanted (on screen, last step).
  bool exerciseShown_ = false;
};
