/*
 * Runs a stepped tutorial: currentIndex_ 0 to 3 each play a video, and 4, one past the last movie,
 * shows still pictures with a live riding exercise. A tap goes through buttonClicked, which moves
 * the index, to showStep, which redraws the screen and hands over to playAtIndex or
 * switchToNewHandsExercise. The exercise object does the measuring, and its reports come back
 * through exerciseProgress and exerciseComplete, which drop them unless exerciseShown_ is set. The
 * appear and disappear methods work as a pair: one stops what the other has to start again.
 */
#include "vehicle/screens/ZVNewHandTessarVC.h"

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/media/MPMoviePlayerController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/screens/ZVExerciseTessarVC.h"
#include "vehicle/screens/ZVTessarExercise.h"
#include "vehicle/screens/ZVTessarNewHandsLastStepView.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {

using namespace zv::tutorial;

constexpr CGFloat kBarBottom = 64;

// A 16:9 box under the bar, rounded to whole points: a width of 320 gives a height of 180, and 375
// gives 210.94, rounded to 211. The lazy views below derive their positions from this same box, so
// a change here moves them too.
CGRect videoFrame(CGFloat width) { return CGRectMake(0, kBarBottom, width, std::round(width * 9 / 16)); }

}  // namespace

std::atomic<int>& ZVNewHandTessarVC::startSamples() { return ZVTessarExercise::startSamplesOf<ZVNewHandTessarVC>(); }

ZVNewHandTessarVC::ZVNewHandTessarVC() {
  // The exercise gets the address of the class-wide counter, so all instances of this screen add
  // to the same one.
  exercise_ = std::make_shared<ZVTessarExercise>(kReadPause, &startSamples());
}

ZVNewHandTessarVC::~ZVNewHandTessarVC() {
  // The exercise is held by a shared pointer, so its timer is stopped explicitly rather than left
  // to end with this reference.
  exercise_->stopTimer(true);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

const std::vector<std::string>& ZVNewHandTessarVC::movies() {
  // Filled on first use. isOnExerciseStep compares the index with movies_.size() directly, so it
  // gives a true answer only after this has run; showStep calls it during viewDidLoad.
  if (movies_.empty()) movies_ = {"tessar_step_1", "tessar_step_2", "tessar_step_3", "tessar_step_4"};
  return movies_;
}

const std::vector<std::string>& ZVNewHandTessarVC::titles() {
  if (titles_.empty()) {
    // Five titles for four movies: the index runs from 0 to 4, and titles()[4] is the one for the
    // exercise step.
    for (int i = 1; i <= 5; ++i) titles_.push_back(NSLocalizedString("s_tessar_title_" + std::to_string(i)));
  }
  return titles_;
}

std::shared_ptr<ProgressGradientView> ZVNewHandTessarVC::progressView() {
  if (!progressView_) {
    const CGFloat w = view()->bounds().size.width;
    // The shared base line of the exercise views: for a width of 320 the video box ends at 64 +
    // 180 = 244, so top is 268, the tip starts at 284, the bar at 328 and the mileage at 348.
    const CGFloat top = CGRectGetMaxY(videoFrame(w)) + 24;
    progressView_ = ProgressGradientView::initWithFrame(CGRectMake(30, top + 60, w - 60, 14));
  }
  return progressView_;
}

std::shared_ptr<UILabel> ZVNewHandTessarVC::mileageLabel() {
  if (!mileageLabel_) {
    const CGFloat w = view()->bounds().size.width;
    const CGFloat top = CGRectGetMaxY(videoFrame(w)) + 24;
    mileageLabel_ = label(CGRectMake(0, top + 80, w, 20), "", 15, textColor());
  }
  return mileageLabel_;
}

std::shared_ptr<UILabel> ZVNewHandTessarVC::tipLabel() {
  if (!tipLabel_) {
    const CGFloat w = view()->bounds().size.width;
    const CGFloat top = CGRectGetMaxY(videoFrame(w)) + 24;
    tipLabel_ = label(CGRectMake(20, top + 16, w - 40, 36), NSLocalizedString("s_tessar_exercise_tip"), 13,
                      secondaryTextColor(), false, 2);
  }
  return tipLabel_;
}

std::shared_ptr<ZVTessarNewHandsLastStepView> ZVNewHandTessarVC::lastStepView() {
  if (!lastStepView_) {
    CGRect frame = videoFrame(view()->bounds().size.width);
    // The added 24 makes the pictures end exactly at the base line the tip, bar and mileage are
    // measured from.
    frame.size.height += 24;  // room for the page control
    lastStepView_ =
        ZVTessarNewHandsLastStepView::initWithFrame(frame, {"tessar_last_1", "tessar_last_2", "tessar_last_3"});
  }
  return lastStepView_;
}

void ZVNewHandTessarVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(titles().front());
  view()->setBackgroundColor(UIColor::whiteColor());
  const CGFloat w = view()->bounds().size.width;
  videoArea_ = std::make_shared<UIView>(videoFrame(w));
  videoArea_->setBackgroundColor(UIColor::blackColor());
  view()->addSubview(videoArea_);
  replayButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  replayButton_->setFrame(videoArea_->bounds());
  replayButton_->setImage(UIImage::imageNamed("tessar_replay"), UIControlStateNormal);
  // Held weakly because the screen owns the button and the button keeps this block; a strong
  // pointer would make a cycle and the screen would never be freed.
  std::weak_ptr<UIViewController> weakSelf = self();
  replayButton_->addTarget(
      this,
      [weakSelf](UIControl*) {
        auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weakSelf.lock());
        // Acts only when closePlayer has dropped the player; while one exists, its view lies over
        // this button.
        if (me && !me->videoController_) me->playAtIndex(static_cast<size_t>(me->currentIndex_));
      },
      UIControlEventTouchUpInside);
  videoArea_->addSubview(replayButton_);
  const CGFloat below = CGRectGetMaxY(videoArea_->frame()) + 24;
  stepLabel_ = label(CGRectMake(0, below, w, 16), "", 12, tealColor());
  descLabel_ = label(CGRectMake(24, below + 22, w - 48, 60), "", 15, textColor(), false, 3);
  view()->addSubview(stepLabel_);
  view()->addSubview(descLabel_);

  std::weak_ptr<UIViewController> weak = self();
  // Both callbacks are set before showStep, which can start the exercise. They hold the screen
  // weakly, since the screen itself owns the exercise.
  exercise_->onProgress = [weak](float progress, int32_t metres) {
    if (auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock())) me->exerciseProgress(progress, metres);
  };
  exercise_->onComplete = [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock())) me->exerciseComplete();
  };
  // The buttons must exist before showStep, which sets their titles and enabled state without a
  // null check.
  setupButton();
  showStep();
}

void ZVNewHandTessarVC::setupButton() {
  const CGFloat w = view()->bounds().size.width;
  const CGFloat h = view()->bounds().size.height;
  // Two equal buttons with margins and a gap of 20: for a width of 320 each is 130 wide, Previous
  // from 20 to 150 and Next from 170 to 300.
  const CGFloat width = (w - 60) / 2;
  prevButton_ = secondaryButton(CGRectMake(20, h - 64, width, 44), NSLocalizedString("s_tessar_prev"));
  nextButton_ = primaryButton(CGRectMake(40 + width, h - 64, width, 44), NSLocalizedString("s_tessar_next"));
  std::weak_ptr<UIViewController> weak = self();
  for (const auto& button : {prevButton_, nextButton_}) {
    // The button stores this block, so it may not hold itself strongly; the weak pointer is turned
    // back into the button for buttonClicked to compare.
    std::weak_ptr<UIButton> weakButton = button;
    button->addTarget(
        this,
        [weak, weakButton](UIControl*) {
          auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock());
          auto b = weakButton.lock();
          if (me && b) me->buttonClicked(b);
        },
        UIControlEventTouchUpInside);
    view()->addSubview(button);
  }
}

// Moves the index within 0 to last and redraws. Buttons are told apart by pointer identity, and an
// unknown one changes nothing.
void ZVNewHandTessarVC::buttonClicked(const std::shared_ptr<UIButton>& button) {
  const auto last = static_cast<int64_t>(movies().size());
  if (button == prevButton_) {
    if (currentIndex_ == 0) return;
    --currentIndex_;
  } else if (button == nextButton_) {
    if (currentIndex_ == last) {
      // The index stays at last while the pushed screen is up, which is how viewWillAppear knows
      // on return that the exercise has to start afresh.
      if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<ZVExerciseTessarVC>(), true);
      }
      return;
    }
    ++currentIndex_;
  } else {
    return;
  }
  showStep();
}

// Brings the whole screen into line with currentIndex_. It can be entered from either side, so it
// also undoes what the exercise step has shown or hidden.
void ZVNewHandTessarVC::showStep() {
  const auto last = static_cast<int64_t>(movies().size());
  setTitle(titles()[static_cast<size_t>(currentIndex_)]);
  // Counts from one and includes the exercise step: index 2 of four movies reads as 3 and 5.
  stepLabel_->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_step_of"),
                                                 static_cast<int>(currentIndex_ + 1), static_cast<int>(last + 1)));
  prevButton_->setEnabled(currentIndex_ > 0);
  prevButton_->setAlpha(currentIndex_ > 0 ? 1 : 0.4);
  nextButton_->setTitle(NSLocalizedString(currentIndex_ == last ? "s_tessar_practise" : "s_tessar_next"),
                        UIControlStateNormal);
  if (currentIndex_ == last) {
    switchToNewHandsExercise();
    return;
  }
  // Back from the exercise step: the pictures and the measurement go.
  stopTimer();
  exerciseShown_ = false;
  // Uses the fields, not the lazy getters, so that views which were never needed are not built
  // just to be removed; those are null and skipped.
  for (const auto& v : {std::static_pointer_cast<UIView>(lastStepView_), std::static_pointer_cast<UIView>(progressView_),
                        std::static_pointer_cast<UIView>(mileageLabel_), std::static_pointer_cast<UIView>(tipLabel_)}) {
    if (v) v->removeFromSuperview();
  }
  videoArea_->setHidden(false);
  stepLabel_->setHidden(false);
  descLabel_->setHidden(false);
  descLabel_->setText(NSLocalizedString("s_tessar_desc_" + std::to_string(currentIndex_ + 1)));
  // The poster is named after the movie, for example tessar_step_2_poster, and becomes visible
  // once the player's view is gone.
  replayButton_->setBackgroundImage(UIImage::imageNamed(movies()[static_cast<size_t>(currentIndex_)] + "_poster"),
                                    UIControlStateNormal);
  playAtIndex(static_cast<size_t>(currentIndex_));
}

// Plays the movie of a step, making the player if there is none. An index past the movies, such as
// that of the exercise step, or a resource without a path ends it before the player is touched.
void ZVNewHandTessarVC::playAtIndex(size_t index) {
  if (index >= movies().size()) return;
  const std::string path = NSBundle::mainBundle()->pathForResource(movies()[index], "mp4", "videos");
  if (path.empty()) return;
  const std::string url = "file://" + path;
  setupPlayer(url);
  // A player kept from an earlier step still has the old URL; setting it only when it differs lets
  // the same movie play on without being loaded again.
  if (videoController_->contentURL() != url) videoController_->setContentURL(url);
  videoController_->play();
}

void ZVNewHandTessarVC::setupPlayer(const std::string& url) {
  // One player serves all the steps, and this guard also keeps its observers from being registered
  // twice.
  if (videoController_) return;
  videoController_ = MPMoviePlayerController::initWithContentURL(url);
  auto playerView = videoController_->view();
  playerView->setFrame(videoArea_->bounds());
  videoArea_->addSubview(playerView);
  // The player holds the screen weakly.
  std::weak_ptr<UIViewController> weak = self();
  auto center = NSNotificationCenter::defaultCenter();
  // Passed as the object to listen to, so that notifications from other players do not reach these
  // blocks.
  const void* player = videoController_.get();
  center->addObserver(
      this, MPMoviePlayerPlaybackDidFinishNotification,
      [weak](const NSNotification& n) {
        auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock());
        if (!me) return;
        const auto& reason = n.userInfo[MPMoviePlayerPlaybackDidFinishReasonUserInfoKey];
        // Only a finish caused by the user closes the player. A movie that simply runs to its end
        // keeps it, ready for the next step.
        if (reason.is_number() && reason.get<int64_t>() == static_cast<int64_t>(MPMovieFinishReason::UserExited)) {
          me->closePlayer();
        }
      },
      player);
  center->addObserver(
      this, MPMoviePlayerWillEnterFullscreenNotification,
      [weak](const NSNotification&) {
        if (auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock())) me->toolbarHidden(true);
      },
      player);
  center->addObserver(
      this, MPMoviePlayerDidExitFullscreenNotification,
      [weak](const NSNotification&) {
        if (auto me = std::dynamic_pointer_cast<ZVNewHandTessarVC>(weak.lock())) me->toolbarHidden(false);
      },
      player);
}

// Drops the player so that the replay button under it can be tapped; the next playAtIndex builds a
// new one.
void ZVNewHandTessarVC::closePlayer() {
  if (!videoController_) return;
  // The observers are bound to this player's address, and setupPlayer adds a new set for its
  // successor, so the old ones must go first.
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  // The local copy keeps the player alive after the field is cleared, until its view has been
  // taken off the screen.
  auto closing = videoController_;
  videoController_.reset();
  closing->view()->removeFromSuperview();
}

void ZVNewHandTessarVC::toolbarHidden(bool hidden) {
  // Set first, because prefersStatusBarHidden returns this field when the system asks again after
  // the update call.
  hideStatus_ = hidden;
  setNeedsStatusBarAppearanceUpdate();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(hidden, false);
  UIApplication::sharedApplication()->setStatusBarHidden(hidden);
}

// Puts the exercise in place of the video. The player is kept but stopped, so stepping back can
// reuse it.
void ZVNewHandTessarVC::switchToNewHandsExercise() {
  if (videoController_) {
    // Full screen is left before the stop, since it would otherwise cover the exercise views added
    // below.
    if (videoController_->isFullscreen()) videoController_->setFullscreen(false);
    videoController_->stop();
  }
  videoArea_->setHidden(true);
  stepLabel_->setHidden(true);
  descLabel_->setHidden(true);
  view()->addSubview(lastStepView());
  view()->addSubview(tipLabel());
  view()->addSubview(progressView());
  view()->addSubview(mileageLabel());
  progressView()->setProgress(0, false);
  mileageLabel()->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 0));
  // Set before the timer starts, so that the first report is not dropped by exerciseProgress.
  exerciseShown_ = true;
  startTimer();
}

// These calls only forward to the exercise object, which holds the readings and the timer; this
// screen keeps no copy of them.
void ZVNewHandTessarVC::startTimer() { exercise_->startTimer(); }
void ZVNewHandTessarVC::stopTimer() { exercise_->stopTimer(true); }
void ZVNewHandTessarVC::timerAction() { tessarExerciseMileage(ZVTessarExercise::kTarget); }
void ZVNewHandTessarVC::tessarExerciseMileage(int target) { exercise_->tessarExerciseMileage(target); }
bool ZVNewHandTessarVC::startOnce() const { return exercise_->startOnce(); }
int32_t ZVNewHandTessarVC::startMileage() const { return exercise_->startMileage(); }
int32_t ZVNewHandTessarVC::currentMileage() const { return exercise_->currentMileage(); }
bool ZVNewHandTessarVC::timer() const { return exercise_->isRunning(); }

void ZVNewHandTessarVC::exerciseProgress(float progress, int32_t metres) {
  // A report can still arrive after the step was left or the screen covered. Without this check it
  // would overwrite the reset bar, or build it through the lazy getter.
  if (!exerciseShown_) return;
  progressView()->setProgress(progress, progressColor(), progressColor());
  mileageLabel()->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), static_cast<int>(metres)));
}

void ZVNewHandTessarVC::exerciseComplete() {
  if (!exerciseShown_) return;
  // Fills the bar explicitly, so it ends full whatever the last progress report showed.
  progressView()->setProgress(1, progressColor(), progressColor());
  ZVHelper::sharedManager()->newHandShowTip(NSLocalizedString("j_tip_complete"), self(), 1);
}

void ZVNewHandTessarVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Turned on again in viewWillDisappear, because the navigation controller is shared with the
  // other screens.
  setDragBack(navigationController(), false);
  // Back on the exercise step (from a screen pushed over it): a fresh start.
  if (isOnExerciseStep() && isViewLoaded()) {
    exerciseShown_ = true;
    progressView()->setProgress(0, false);
    mileageLabel()->setText(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 0));
    startTimer();
  }
}

void ZVNewHandTessarVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  setDragBack(navigationController(), true);
  // Cleared before the timer stops, so that late reports are ignored until viewWillAppear or the
  // exercise step sets it again.
  exerciseShown_ = false;
  stopTimer();
  if (videoController_) {
    if (videoController_->isFullscreen()) videoController_->setFullscreen(false);
    videoController_->pause();
  }
  // The navigation bar belongs to the whole stack, so a screen left while its bars are hidden has
  // to bring them back.
  if (hideStatus_) toolbarHidden(false);
}
