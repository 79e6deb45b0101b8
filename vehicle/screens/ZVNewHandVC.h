#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UIViewController.h"

class CircularProgressView;
class NSTimer;
class ProgressGradientView;
class UIButton;
class UIImageView;
class UILabel;

// The guided first ride of the Bexa line: stand on, balance, ride 10 m, step
// off, done. Each step polls the vehicle on the step timer; when the vehicle
// reports the step done, the step's guidance fades and Next appears.
class ZVNewHandVC : public UIViewController {
 public:
  // Step timer, countdown ticks (six to the second), pause between reads.
  static constexpr NSTimeInterval kStepInterval = 0.2;
  static constexpr NSTimeInterval kCountdownInterval = 1.0 / 6;
  static constexpr NSTimeInterval kReadPause = 0.02;
  // Step 2: samples of feet on and of steadiness (3 s each); step 4: samples
  // with both feet off (1 s).
  static constexpr int kBalanceSamples = 15;
  static constexpr int kStepOffSamples = 5;
  // Step 3: metres to ride.
  static constexpr float kRideMetres = 10.0f;

  ~ZVNewHandVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotate() const override { return false; }

  void goBackAction();
  void nextBtnClick();

  void ZVNewHandFirst(int64_t step);
  void ZVNewHandSecond(int64_t step);
  void ZVNewHandThird(int64_t step);
  void ZVNewHandForth(int64_t step);
  void ZVNewHandFifth(int64_t step);
  void newHandStep1(int64_t next);
  void newHandStep2(int64_t next);
  void newHandStep3(int64_t next);
  void newHandStep4(int64_t next);
  void newHandStep5(int64_t next);
  // One step-timer tick: asks for the registers, then runs the check of the
  // step on screen once the answers had time to arrive.
  void ZVNewHandStep();

  void startNewHandTimer();
  void stopNewHandTimer();
  void countDownTimerStart();
  void stopCountDownTimer();
  // Places the foot indicators centred on (x, y).
  void getx(float x, float y);
  void ZVUIViewHidden();
  void ZVUIViewShow();

  // State, for tests and the gallery.
  bool succedOrFail() const { return succedOrFail_; }
  int64_t doOverCount() const { return doOverCount_; }
  int64_t stepCount() const { return stepCount_; }
  int64_t tiemrCount() const { return tiemrCount_; }
  float LiCheng() const { return static_cast<float>(startReading_); }
  float liChengCha() const { return liChengCha_; }
  bool biaoJi() const { return biaoJi_; }
  int c_tThird() const { return c_tThird_; }
  std::shared_ptr<NSTimer> zvNewHandTimer() const { return zvNewHandTimer_; }
  std::shared_ptr<NSTimer> countdownTimer() const { return countdownTimer_; }
  std::shared_ptr<UIButton> nextBtn() const { return nextBtn_; }
  std::shared_ptr<UILabel> topLabel() const { return topLabel_; }
  std::shared_ptr<UILabel> topNumberLabel() const { return topNumberLabel_; }
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ProgressGradientView> progressView() const { return progressView_; }
  std::shared_ptr<CircularProgressView> leftProgress() const { return leftProgress_; }
  std::shared_ptr<CircularProgressView> rightProgress() const { return rightProgress_; }
  // The views each step's fades act on (step 1: topLabel and bottomLabel).
  std::vector<std::shared_ptr<UIView>> stepViews(int64_t step) const;
  // Every guidance view of a step, as its reveal hides them.
  std::vector<std::shared_ptr<UIView>> guidanceViews(int64_t step) const;

 private:
  void buildViews();
  void setUpStep(int64_t step);
  void passStep(int64_t step, int64_t next);
  void reveal(int64_t step);
  void showFeet(bool on);
  void finish();
  // Runs the block after the pause unless the step timer stopped meanwhile.
  void afterReadPause(std::function<void()> block);

  bool succedOrFail_ = false;
  int64_t doOverCount_ = 1;
  int64_t tiemrCount_ = 0;
  int64_t stepCount_ = 3;
  int c_tSecond_ = 0;
  // Start reading of step 3, kept as the counter's own unsigned value so that
  // differences lose nothing on a large odometer.
  uint32_t startReading_ = 0;
  float liChengCha_ = 0;
  bool biaoJi_ = false;
  float totailLiCheng_ = 0;
  int c_tThird_ = 0;
  int c_tForth_ = 0;
  int c_t_ = 0;
  int64_t count_ = 0;
  // The step passed and waits for Next.
  bool awaitingNext_ = false;
  // Changes with every start and stop of the step timer, so a check whose
  // reads were sent before a stop never runs.
  uint64_t tick_ = 0;

  std::shared_ptr<NSTimer> zvNewHandTimer_;
  std::shared_ptr<NSTimer> countdownTimer_;

  std::shared_ptr<UILabel> topLabel_, bottomLabel_, introLabelFirst_, topNumberLabel_;
  std::shared_ptr<UIView> v_;
  std::shared_ptr<CircularProgressView> leftProgress_, rightProgress_;
  std::shared_ptr<UILabel> labLeft_, labRight_, labLeftIntro_, labRightIntro_;
  std::shared_ptr<UILabel> zeroLabel_, miLabel_;
  std::shared_ptr<ProgressGradientView> progressView_;
  std::shared_ptr<UILabel> introLabel_;
  std::shared_ptr<UIImageView> zvGetoffImg_;
  std::shared_ptr<UIView> v2_;
  std::shared_ptr<UIImageView> zvimgLeft_, zvimgRight_;
  std::shared_ptr<UILabel> leftLabel_, rightLabel_;
  std::shared_ptr<UIButton> nextBtn_;
  std::shared_ptr<UIView> backgrounAnimation_;
  std::shared_ptr<UIView> imgView_;
  std::shared_ptr<UIImageView> leftImageView_, rightImageView_;
  std::shared_ptr<UILabel> stepLabel_, titleLabel_, hintLabel_;
  // Per step: the drawing's name, the title and the hint keys.
  nlohmann::json dic_;
};
