/*
 * Shows the riding exercise and mirrors its progress in a bar and a distance label, while a
 * ZVTessarExercise object does the measuring. Each appearance clears the bar and the label and
 * starts the exercise, and each disappearance stops it. The exercise reports through two callbacks
 * set in viewDidLoad, which act only while shown_ is true. The remaining methods pass straight
 * through to the exercise.
 */
#include "vehicle/screens/ZVExerciseTessarVC.h"

#include <cmath>

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/screens/ZVTessarExercise.h"
#include "vehicle/screens/ZVTessarNewHandsLastStepView.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {

using namespace zv::tutorial;

constexpr CGFloat kBarBottom = 64;

// The tip, the bar and the label are placed from this line. For a width of 375 the picture is 211
// high after rounding, so it gives 64 + 211 + 24 = 299.
CGFloat pagerBottom(CGFloat width) { return kBarBottom + std::round(width * 9 / 16) + 24; }

}  // namespace

std::atomic<int>& ZVExerciseTessarVC::startSamples() { return ZVTessarExercise::startSamplesOf<ZVExerciseTessarVC>(); }

// Created here and not in viewDidLoad, so the forwarding methods and the destructor can use
// exercise_ without a null check.
ZVExerciseTessarVC::ZVExerciseTessarVC() {
  exercise_ = std::make_shared<ZVTessarExercise>(kReadPause, &startSamples());
}

// exercise_ is a shared pointer, so letting go of it does not by itself promise that its timer
// ends.
ZVExerciseTessarVC::~ZVExerciseTessarVC() { exercise_->stopTimer(true); }

// Like the three getters below, builds its view on the first call and hands out the same one
// afterwards. The frame comes from the width at that first call and is not worked out again here.
std::shared_ptr<ZVTessarNewHandsLastStepView> ZVExerciseTessarVC::lastStepView() {
  if (!lastStepView_) {
    const CGFloat w = view()->bounds().size.width;
    lastStepView_ = ZVTessarNewHandsLastStepView::initWithFrame(
        CGRectMake(0, kBarBottom, w, pagerBottom(w) - kBarBottom), {"tessar_last_1", "tessar_last_2", "tessar_last_3"});
  }
  return lastStepView_;
}

std::shared_ptr<UILabel> ZVExerciseTessarVC::tipLabel() {
  if (!tipLabel_) {
    const CGFloat w = view()->bounds().size.width;
    tipLabel_ = label(CGRectMake(20, pagerBottom(w) + 16, w - 40, 36), NSLocalizedString("s_tessar_exercise_tip"), 13,
                      secondaryTextColor(), false, 2);
  }
  return tipLabel_;
}

std::shared_ptr<ProgressGradientView> ZVExerciseTessarVC::progressView() {
  if (!progressView_) {
    const CGFloat w = view()->bounds().size.width;
    progressView_ = ProgressGradientView::initWithFrame(CGRectMake(30, pagerBottom(w) + 60, w - 60, 14));
  }
  return progressView_;
}

std::shared_ptr<UILabel> ZVExerciseTessarVC::mileageLabel() {
  if (!mileageLabel_) {
    const CGFloat w = view()->bounds().size.width;
    mileageLabel_ = label(CGRectMake(0, pagerBottom(w) + 80, w, 20),
                          NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 0), 15, textColor());
  }
  return mileageLabel_;
}

void ZVExerciseTessarVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_tessar_exercise_title"));
  view()->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(lastStepView());
  view()->addSubview(tipLabel());
  view()->addSubview(progressView());
  view()->addSubview(mileageLabel());
  // The screen owns the exercise and the exercise owns these callbacks, so a strong pointer would
  // keep both alive.
  std::weak_ptr<UIViewController> weak = self();
  exercise_->onProgress = [weak](float progress, int32_t metres) {
    auto me = std::dynamic_pointer_cast<ZVExerciseTessarVC>(weak.lock());
    // A report that arrives after the screen has gone is dropped, so it cannot write over the next
    // visit's cleared values.
    if (!me || !me->shown_) return;
    me->progressView()->setProgress(progress, progressColor(), progressColor());
    me->mileageLabel()->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), static_cast<int>(metres)));
  };
  exercise_->onComplete = [weak] {
    auto me = std::dynamic_pointer_cast<ZVExerciseTessarVC>(weak.lock());
    if (!me || !me->shown_) return;
    // Fills the bar itself, whatever fraction the last progress report left.
    me->progressView()->setProgress(1, progressColor(), progressColor());
    ZVHelper::sharedManager()->newHandShowTip(NSLocalizedString("j_tip_complete"), me->self(), 1);
  };
}

void ZVExerciseTessarVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  setDragBack(navigationController(), false);
}

void ZVExerciseTessarVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // Set before the timer starts, or the callbacks would ignore an early report. The bar and the
  // label are cleared first for the same reason: a report must not be wiped.
  shown_ = true;
  progressView()->setProgress(0, false);
  mileageLabel()->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 0));
  startTimer();
}

void ZVExerciseTessarVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  setDragBack(navigationController(), true);
  // Cleared before the stop, so a report sent while stopping is ignored.
  shown_ = false;
  stopTimer();  // with a fresh start reading next time
}

void ZVExerciseTessarVC::startTimer() { exercise_->startTimer(); }
void ZVExerciseTessarVC::stopTimer() { exercise_->stopTimer(true); }
// Uses the exercise's standard target; tessarExerciseMileage lets the caller choose one.
void ZVExerciseTessarVC::timerAction() { tessarExerciseMileage(ZVTessarExercise::kTarget); }
void ZVExerciseTessarVC::tessarExerciseMileage(int target) { exercise_->tessarExerciseMileage(target); }
bool ZVExerciseTessarVC::startOnce() const { return exercise_->startOnce(); }
int32_t ZVExerciseTessarVC::startMileage() const { return exercise_->startMileage(); }
int32_t ZVExerciseTessarVC::currentMileage() const { return exercise_->currentMileage(); }
bool ZVExerciseTessarVC::timer() const { return exercise_->isRunning(); }
