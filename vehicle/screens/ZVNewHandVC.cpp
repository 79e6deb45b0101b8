/*
 * Leads a new rider through five steps, each passed by what the vehicle reports and left by a tap
 * on the Next button. A repeating timer calls ZVNewHandStep, which sends read commands, pauses for
 * the replies and runs the check of the current step. A check that succeeds calls passStep, which
 * stops the timer and reveals the button; nextBtnClick then fades the old step out and runs the
 * next set-up, which ends in setUpStep and starts the timer again. doOverCount_, awaitingNext_ and
 * tick_ tie these stages together, so a change of step has to keep all three in line.
 */
#include "vehicle/screens/ZVNewHandVC.h"

#include <algorithm>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/kits/progress/CircularProgressView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVRobotHelper.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {

using namespace zv::tutorial;

// Read only in step 3, with a length of 4, and taken from the command map as one 32-bit value.
constexpr int kDistanceRegister = 0xB7;
// Read last in each tick of every step, just before the check that depends on it.
constexpr int kStatusRegister = 0xB2;
constexpr CGFloat kBarBottom = 64;
constexpr CGFloat kHeaderHeight = 210;
// Also the delay in nextBtnClick before the next step is set up, so fade and delay stay equal.
constexpr NSTimeInterval kFade = 0.5;

void setAlpha(const std::vector<std::shared_ptr<UIView>>& views, CGFloat alpha) {
  for (const auto& v : views) {
    if (v) v->setAlpha(alpha);
  }
}

}  // namespace

ZVNewHandVC::~ZVNewHandVC() {
  // A scheduled repeating timer is kept by the run loop, so it would go on firing after the screen
  // is gone unless it is invalidated.
  if (zvNewHandTimer_) zvNewHandTimer_->invalidate();
  if (countdownTimer_) countdownTimer_->invalidate();
}

void ZVNewHandVC::viewDidLoad() {
  UIViewController::viewDidLoad();
  setTitle(NSLocalizedString("s_newhand_title"));
  view()->setBackgroundColor(pageColor());
  std::weak_ptr<UIViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ZVHelper::sharedManager()->UIBarLeft(UIImage::imageNamed("back"), [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock())) me->goBackAction();
  }));
  // Keyed by the step number as text; setUpStep looks up the drawing, title and hint here, so each
  // step from 1 to 5 needs all three entries.
  dic_ = {
      {"1", {{"drawing", "stand_on"}, {"title", "s_newhand_title_1"}, {"hint", "s_newhand_hint_1"}}},
      {"2", {{"drawing", "balance"}, {"title", "s_newhand_title_2"}, {"hint", "s_newhand_hint_2"}}},
      {"3", {{"drawing", "ride"}, {"title", "s_newhand_title_3"}, {"hint", "s_newhand_hint_3"}}},
      {"4", {{"drawing", "step_off"}, {"title", "s_newhand_title_4"}, {"hint", "s_newhand_hint_4"}}},
      {"5", {{"drawing", "done"}, {"title", "s_newhand_title_5"}, {"hint", "s_newhand_hint_5"}}},
  };
  // The views must exist before the first step is set up, because the set-ups write to them
  // without null checks.
  buildViews();
  ZVNewHandFirst(1);
}

// Builds the views of all five steps at once, in the same area below the header, and leaves them
// transparent. Changing step is then only a matter of alpha.
void ZVNewHandVC::buildViews() {
  auto root = view();
  const CGFloat w = root->bounds().size.width;
  const CGFloat h = root->bounds().size.height;
  // Top of the step area: 64 + 210 + 4 = 278. The panels of steps 2 and 5 are 132 high, so they
  // reach down to 410.
  const CGFloat y0 = kBarBottom + kHeaderHeight + 4;

  backgrounAnimation_ = std::make_shared<UIView>(CGRectMake(0, kBarBottom, w, kHeaderHeight));
  backgrounAnimation_->setBackgroundColor(UIColor::whiteColor());
  stepLabel_ = label(CGRectMake(0, 10, w, 16), "", 12, tealColor());
  titleLabel_ = label(CGRectMake(0, 28, w, 26), "", 20, textColor(), true);
  hintLabel_ = label(CGRectMake(20, 56, w - 40, 34), "", 13, secondaryTextColor(), false, 2);
  imgView_ = std::make_shared<UIView>(CGRectMake(w / 2 - 55, 94, 110, 110));
  for (const auto& v : {std::static_pointer_cast<UIView>(stepLabel_), std::static_pointer_cast<UIView>(titleLabel_),
                        std::static_pointer_cast<UIView>(hintLabel_), imgView_}) {
    backgrounAnimation_->addSubview(v);
  }
  root->addSubview(backgrounAnimation_);
  leftImageView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, 28, 28));
  rightImageView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, 28, 28));
  root->addSubview(leftImageView_);
  root->addSubview(rightImageView_);
  // Places the feet beside the drawing: the drawing is 110 wide around the middle, reaching 55 to
  // each side, while the feet are centred 82 away and start at 68.
  getx(static_cast<float>(w / 2), static_cast<float>(kBarBottom + 150));
  showFeet(false);

  // Step 1: the countdown.
  topLabel_ = label(CGRectMake(0, y0, w, 22), NSLocalizedString("s_newhand_step1_top"), 17, textColor(), true);
  topNumberLabel_ = label(CGRectMake(0, y0 + 24, w, 44), "", 36, tealColor(), true);
  bottomLabel_ = label(CGRectMake(0, y0 + 70, w, 18), NSLocalizedString("s_newhand_step1_bottom"), 14, textColor());
  introLabelFirst_ =
      label(CGRectMake(24, y0 + 90, w - 48, 44), NSLocalizedString("s_newhand_step1_intro"), 12, secondaryTextColor(),
            false, 3);

  // Step 2: feet on and steady, a ring each.
  v_ = std::make_shared<UIView>(CGRectMake(0, y0, w, 132));
  v_->setBackgroundColor(UIColor::whiteColor());
  auto ring = [&](CGFloat cx) {
    auto r = std::make_shared<CircularProgressView>(CGRectMake(cx - 35, y0 + 4, 70, 70));
    r->setProgressTintColor(progressColor());
    return r;
  };
  // The rings are centred in the two halves: for a width of 320 at 80 and 240, above labels that
  // fill the same halves.
  leftProgress_ = ring(w / 4);
  rightProgress_ = ring(3 * w / 4);
  labLeft_ = label(CGRectMake(0, y0 + 78, w / 2, 18), NSLocalizedString("s_newhand_step2_left"), 15, textColor());
  labRight_ = label(CGRectMake(w / 2, y0 + 78, w / 2, 18), NSLocalizedString("s_newhand_step2_right"), 15, textColor());
  labLeftIntro_ = label(CGRectMake(10, y0 + 98, w / 2 - 20, 32), NSLocalizedString("s_newhand_step2_left_intro"), 12,
                        secondaryTextColor(), false, 2);
  labRightIntro_ = label(CGRectMake(w / 2 + 10, y0 + 98, w / 2 - 20, 32),
                         NSLocalizedString("s_newhand_step2_right_intro"), 12, secondaryTextColor(), false, 2);

  // Step 3: the distance.
  progressView_ = ProgressGradientView::initWithFrame(CGRectMake(30, y0 + 30, w - 60, 14));
  zeroLabel_ = label(CGRectMake(30, y0 + 50, 80, 16), NSLocalizedString("s_newhand_step3_zero"), 12,
                     secondaryTextColor());
  zeroLabel_->setTextAlignment(NSTextAlignmentLeft);
  miLabel_ = label(CGRectMake(w - 110, y0 + 50, 80, 16), NSLocalizedString("s_newhand_step3_goal"), 12,
                   secondaryTextColor());
  miLabel_->setTextAlignment(NSTextAlignmentRight);

  // Step 4: getting off.
  zvGetoffImg_ = std::make_shared<UIImageView>(CGRectMake(w / 2 - 36, y0, 72, 72));
  zvGetoffImg_->setImage(UIImage::imageNamed("newhand_getoff"));
  zvGetoffImg_->setContentMode(UIViewContentMode::ScaleAspectFit);
  introLabel_ = label(CGRectMake(24, y0 + 78, w - 48, 40), NSLocalizedString("s_newhand_step4_intro"), 14,
                      textColor(), false, 2);

  // Step 5: what to remember.
  v2_ = std::make_shared<UIView>(CGRectMake(0, y0, w, 132));
  v2_->setBackgroundColor(UIColor::whiteColor());
  auto tip = [&](CGFloat cx, const char* image) {
    auto i = std::make_shared<UIImageView>(CGRectMake(cx - 28, y0 + 8, 56, 56));
    i->setImage(UIImage::imageNamed(image));
    i->setContentMode(UIViewContentMode::ScaleAspectFit);
    return i;
  };
  zvimgLeft_ = tip(w / 4, "newhand_tip_slow");
  zvimgRight_ = tip(3 * w / 4, "newhand_tip_helmet");
  leftLabel_ = label(CGRectMake(10, y0 + 70, w / 2 - 20, 40), NSLocalizedString("s_newhand_step5_left"), 13,
                     textColor(), false, 2);
  rightLabel_ = label(CGRectMake(w / 2 + 10, y0 + 70, w / 2 - 20, 40), NSLocalizedString("s_newhand_step5_right"), 13,
                      textColor(), false, 2);

  nextBtn_ = primaryButton(CGRectMake(30, h - 64, w - 60, 44), NSLocalizedString("s_newhand_next"));
  // The screen owns the button and the button keeps this block, so the screen is held weakly to
  // avoid a cycle.
  std::weak_ptr<UIViewController> weak = self();
  nextBtn_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock())) me->nextBtnClick();
      },
      UIControlEventTouchUpInside);

  for (int64_t step = 1; step <= 5; ++step) {
    // Uses guidanceViews because it includes the two extra labels of step 1, which stepViews
    // leaves out; with stepViews they would never be added to the screen.
    for (const auto& v : guidanceViews(step)) {
      v->setAlpha(0);
      root->addSubview(v);
    }
  }
  nextBtn_->setAlpha(0);
  root->addSubview(nextBtn_);
}

// The views that fade in and out together for a step; an unknown step gives an empty list. Order
// matters: buildViews adds them in this order, so the white panels v_ and v2_ have to come first
// or they would cover their own contents.
std::vector<std::shared_ptr<UIView>> ZVNewHandVC::stepViews(int64_t step) const {
  switch (step) {
    case 1:
      return {topLabel_, bottomLabel_};
    case 2:
      return {v_, leftProgress_, rightProgress_, labLeft_, labRight_, labLeftIntro_, labRightIntro_};
    case 3:
      return {zeroLabel_, miLabel_, progressView_};
    case 4:
      return {introLabel_, zvGetoffImg_};
    case 5:
      return {v2_, zvimgLeft_, zvimgRight_, leftLabel_, rightLabel_};
    default:
      return {};
  }
}

// All the views of a step. For step 1 it adds the intro and the countdown number, which are left
// out of stepViews so that ZVUIViewShow does not reveal an empty count; their alpha is set
// separately.
std::vector<std::shared_ptr<UIView>> ZVNewHandVC::guidanceViews(int64_t step) const {
  auto views = stepViews(step);
  if (step == 1) {
    views.push_back(introLabelFirst_);
    views.push_back(topNumberLabel_);
  }
  return views;
}

void ZVNewHandVC::getx(float x, float y) {
  leftImageView_->setCenter(CGPointMake(x - 82, y));
  rightImageView_->setCenter(CGPointMake(x + 82, y));
}

void ZVNewHandVC::showFeet(bool on) {
  auto image = UIImage::imageNamed(on ? "newhand_foot_on" : "newhand_foot_off");
  leftImageView_->setImage(image);
  rightImageView_->setImage(image);
}

void ZVNewHandVC::ZVUIViewHidden() {
  std::weak_ptr<UIViewController> weak = self();
  UIView::animateWithDuration(kFade, [weak] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    if (!me) return;
    // passStep has already moved doOverCount_ on to the next step, so the one to fade is one less:
    // with doOverCount_ at 3, the views of step 2 go.
    const int64_t passed = me->doOverCount_ - 1;
    if (passed >= 1 && passed <= 5) setAlpha(me->stepViews(passed), 0);
    me->backgrounAnimation_->setAlpha(0);
  });
}

void ZVNewHandVC::ZVUIViewShow() {
  std::weak_ptr<UIViewController> weak = self();
  UIView::animateWithDuration(kFade, [weak] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    if (!me) return;
    // Here doOverCount_ is the step being shown, since setUpStep assigns it before this call. The
    // header is faded back in with the step.
    if (me->doOverCount_ >= 1 && me->doOverCount_ <= 5) setAlpha(me->stepViews(me->doOverCount_), 1);
    me->backgrounAnimation_->setAlpha(1);
  });
}

// Step set-ups.

void ZVNewHandVC::setUpStep(int64_t step) {
  doOverCount_ = step;
  awaitingNext_ = false;
  c_t_ = 0;
  const auto& texts = dic_[std::to_string(step)];
  stepLabel_->setText(NSString::stringWithFormat(NSLocalizedString("s_newhand_step_of"), static_cast<int>(step)));
  titleLabel_->setText(NSLocalizedString(texts["title"].get<std::string>()));
  hintLabel_->setText(NSLocalizedString(texts["hint"].get<std::string>()));
  // The drawing is made anew for each step, so the old one is removed or they would pile up.
  for (const auto& old : imgView_->subviews()) old->removeFromSuperview();
  auto drawing = ZVRobotHelper::greenHandInstructionViewWithName(texts["drawing"].get<std::string>());
  drawing->setFrame(imgView_->bounds());
  imgView_->addSubview(drawing);
  nextBtn_->setAlpha(0);
  nextBtn_->setTitle(NSLocalizedString(step == 5 ? "s_newhand_finish" : "s_newhand_next"), UIControlStateNormal);
  ZVUIViewShow();
  // The first step is set up in viewDidLoad, before the screen is up; its timer is started by
  // viewDidAppear instead.
  if (isAppearedOnScreen()) startNewHandTimer();
}

void ZVNewHandVC::ZVNewHandFirst(int64_t step) {
  stopCountDownTimer();
  stepCount_ = 3;
  tiemrCount_ = 0;
  // The number stays empty and hidden until the first tick of the countdown writes it.
  topNumberLabel_->setText("");
  topNumberLabel_->setAlpha(0);
  introLabelFirst_->setAlpha(1);
  setUpStep(step);
}

void ZVNewHandVC::ZVNewHandSecond(int64_t step) {
  c_tSecond_ = 0;
  count_ = 0;
  leftProgress_->setProgress(0);
  rightProgress_->setProgress(0);
  setUpStep(step);
}

void ZVNewHandVC::ZVNewHandThird(int64_t step) {
  startReading_ = 0;
  // Marks that a start reading was taken, which a value of 0 in startReading_ cannot tell by
  // itself.
  biaoJi_ = false;
  liChengCha_ = 0;
  totailLiCheng_ = 0;
  c_tThird_ = 0;
  progressView_->setProgress(0, false);
  setUpStep(step);
}

void ZVNewHandVC::ZVNewHandForth(int64_t step) {
  c_tForth_ = 0;
  setUpStep(step);
}

void ZVNewHandVC::ZVNewHandFifth(int64_t step) { setUpStep(step); }

// Timers.

void ZVNewHandVC::startNewHandTimer() {
  // Makes the call harmless at any moment: a running timer is not doubled, and a step already
  // passed is not checked again when the screen comes back while Next is waiting.
  if (zvNewHandTimer_ || awaitingNext_ || doOverCount_ < 1 || doOverCount_ > 5) return;
  // Starts a new generation, so that blocks still waiting from an earlier run of the timer no
  // longer match.
  ++tick_;
  std::weak_ptr<UIViewController> weak = self();
  zvNewHandTimer_ = NSTimer::scheduledTimerWithTimeInterval(kStepInterval, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    // The timer does not keep the screen alive, and ends itself if it fires after the screen is
    // gone.
    if (!me) {
      timer->invalidate();
      return;
    }
    me->ZVNewHandStep();
  });
}

void ZVNewHandVC::stopNewHandTimer() {
  // Counted up here too, so reads already waiting in afterReadPause are dropped once the timer has
  // stopped.
  ++tick_;
  if (zvNewHandTimer_) zvNewHandTimer_->invalidate();
  zvNewHandTimer_.reset();
}

void ZVNewHandVC::stopCountDownTimer() {
  if (countdownTimer_) countdownTimer_->invalidate();
  countdownTimer_.reset();
}

void ZVNewHandVC::countDownTimerStart() {
  // One step of the count takes six firings: tiemrCount_ climbs from 0 to 5 in five of them, and
  // the sixth lowers stepCount_ and starts again. From 3, the count reaches 2 at the sixth firing
  // and 1 at the twelfth.
  if (tiemrCount_ == 5) {
    --stepCount_;
    tiemrCount_ = 0;
  } else {
    ++tiemrCount_;
  }
  std::weak_ptr<UIViewController> weak = self();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    if (!me) return;
    if (me->stepCount_ < 0) {
      me->topLabel_->setText("");
      me->topNumberLabel_->setText("");
    } else {
      me->topNumberLabel_->setAlpha(1);
      me->topNumberLabel_->setText(NSString::stringWithFormat("%zis", static_cast<ssize_t>(me->stepCount_)));
    }
  });
  // Parks the timer at 1 instead of ending it. The pointer stays set, so newHandStep1 does not
  // start a second countdown while it waits for the vehicle's approval.
  if (stepCount_ <= 1 && countdownTimer_) countdownTimer_->setFireDate(NSDate::distantFuture());
}

// Runs the block after the time allowed for a reply, on the main queue, but only if the same run
// of the step timer is still going.
void ZVNewHandVC::afterReadPause(std::function<void()> block) {
  std::weak_ptr<UIViewController> weak = self();
  // Copied now and compared later: if the timer stops at 7 and restarts, tick_ is 9, and a block
  // that remembers 7 does nothing.
  const uint64_t tick = tick_;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(kReadPause)), dispatch_get_main_queue(),
                 [weak, tick, block = std::move(block)] {
                   auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
                   if (me && me->tick_ == tick && me->zvNewHandTimer_) block();
                 });
}

// One tick of the step timer. Replies are not awaited; each read is followed by a pause, and the
// check then uses whatever has arrived.
void ZVNewHandVC::ZVNewHandStep() {
  const int64_t step = doOverCount_;
  std::weak_ptr<UIViewController> weak = self();
  auto check = [weak, step] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    // The step can change during the pause, and a check meant for the old one must not judge the
    // new one.
    if (!me || me->doOverCount_ != step) return;
    me->showFeet(ZVRobotAdaptor::isBothFeetOn());
    switch (step) {
      case 1:
        // The argument is the step that follows, which the check hands to passStep; 6 after the
        // last step makes nextBtnClick finish.
        me->newHandStep1(2);
        break;
      case 2:
        me->newHandStep2(3);
        break;
      case 3:
        me->newHandStep3(4);
        break;
      case 4:
        me->newHandStep4(5);
        break;
      case 5:
        me->newHandStep5(6);
        break;
      default:
        break;
    }
  };
  auto readStatus = [weak, check] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    if (!me) return;
    ZVRobotAdaptor::robotSendReadCmd(kStatusRegister, 2);
    me->afterReadPause(check);
  };
  // Step 3 chains two reads with a pause after each, so that the distance request is not followed
  // at once by the status request and both values are in before the check.
  if (step == 3) {
    ZVRobotAdaptor::robotSendReadCmd(kDistanceRegister, 4);
    afterReadPause(readStatus);
  } else {
    readStatus();
  }
}

// Step checks.

void ZVNewHandVC::passStep(int64_t step, int64_t next) {
  doOverCount_ = next;
  // Keeps startNewHandTimer from restarting the checks if the screen goes away and returns before
  // the tap.
  awaitingNext_ = true;
  stopNewHandTimer();
  if (step == 1) stopCountDownTimer();
  std::weak_ptr<UIViewController> weak = self();
  UIView::animateWithDuration(kFade, [weak, step] {
    if (auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock())) me->reveal(step);
  });
}

void ZVNewHandVC::reveal(int64_t step) {
  nextBtn_->setAlpha(1);
  // The last step's summary stays up beside the Finish button.
  if (step <= 4) setAlpha(guidanceViews(step), 0);
}

// Passes once the countdown has come down to 1 and the vehicle approves, with both feet on for the
// whole time.
void ZVNewHandVC::newHandStep1(int64_t next) {
  if (!ZVRobotAdaptor::isBothFeetOn()) {
    // Off again: the count starts over when both feet are back on.
    c_t_ = 0;
    stopCountDownTimer();
    stepCount_ = 3;
    tiemrCount_ = 0;
    topNumberLabel_->setAlpha(0);
    return;
  }
  ++c_t_;
  // Created at the first tick with both feet on and kept after that, so later ticks do not restart
  // the count.
  if (!countdownTimer_) {
    std::weak_ptr<UIViewController> weak = self();
    countdownTimer_ = NSTimer::scheduledTimerWithTimeInterval(kCountdownInterval, true, [weak](NSTimer* timer) {
      auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
      if (!me) {
        timer->invalidate();
        return;
      }
      me->countDownTimerStart();
    });
  }
  if (stepCount_ <= 1 && ZVRobotAdaptor::isTeachStepOk()) passStep(1, next);
}

// The left ring counts ticks with both feet on, the right one those where the vehicle also
// approves. Both are capped at kBalanceSamples, so the fractions stay within 0 to 1.
void ZVNewHandVC::newHandStep2(int64_t next) {
  if (!ZVRobotAdaptor::isBothFeetOn()) {
    c_tSecond_ = 0;
    count_ = 0;
  } else {
    c_tSecond_ = std::min(c_tSecond_ + 1, kBalanceSamples);
    // A tick without approval only holds this count; it falls back to zero when a foot comes off.
    if (ZVRobotAdaptor::isTeachStepOk()) count_ = std::min<int64_t>(count_ + 1, kBalanceSamples);
  }
  leftProgress_->setProgress(static_cast<double>(c_tSecond_) / kBalanceSamples, true);
  rightProgress_->setProgress(static_cast<double>(count_) / kBalanceSamples, true);
  if (c_tSecond_ >= kBalanceSamples && count_ >= kBalanceSamples) passStep(2, next);
}

// Works over several ticks: five to settle, the sixth to store the start reading, and from the
// seventh on the distance since then. The pass is decided before the new measurement, so it comes
// a tick after the goal is reached at the earliest.
void ZVNewHandVC::newHandStep3(int64_t next) {
  // Passes on the distance measured at an earlier tick.
  if (ZVRobotAdaptor::isTeachStepOk() && liChengCha_ >= kRideMetres) {
    passStep(3, next);
    return;
  }
  if (!ZVRobotAdaptor::isBothFeetOn()) {
    biaoJi_ = false;
    liChengCha_ = 0;
    c_tThird_ = 0;
    return;
  }
  ++c_tThird_;
  if (c_tThird_ < 6) return;  // the first five ticks on board only warm up
  const uint32_t reading = ZVCmdMap.u32(kDistanceRegister);
  // The ride is not worked out from this float, which cannot hold every whole number above
  // 16777216; the subtraction below uses the integers.
  totailLiCheng_ = static_cast<float>(reading);
  // The flag lets 0 be a valid start: after a first reading of 0 it is set, and the next tick
  // measures instead of storing again.
  if (startReading_ == 0 && !biaoJi_) {
    startReading_ = reading;
    biaoJi_ = true;
    return;
  }
  // The difference in the counter's own arithmetic, so that a wrap or a
  // large odometer loses nothing; a counter that went back measures nothing.
  const auto ridden = static_cast<int32_t>(reading - startReading_);
  liChengCha_ = ridden > 0 ? static_cast<float>(ridden) : 0.0f;
  progressView_->setProgress(std::clamp(liChengCha_ / kRideMetres, 0.0f, 1.0f), progressColor(), progressColor());
}

// Counts ticks in a row without both feet on; stepping back on starts the count over, so a brief
// lift of a foot is not enough when more than one sample is asked for.
void ZVNewHandVC::newHandStep4(int64_t next) {
  if (ZVRobotAdaptor::isBothFeetOn()) {
    c_tForth_ = 0;
    return;
  }
  ++c_tForth_;
  if (c_tForth_ >= kStepOffSamples && ZVRobotAdaptor::isTeachStepOk()) passStep(4, next);
}

void ZVNewHandVC::newHandStep5(int64_t next) {
  // Done once the rider is off the vehicle.
  if (!ZVRobotAdaptor::isBothFeetOn()) passStep(5, next);
}

// Navigation.

void ZVNewHandVC::nextBtnClick() {
  // Ignores taps before a step is passed, and a second tap during the fade, which would otherwise
  // set up the same step twice.
  if (!awaitingNext_) return;
  // Passing step 5 leaves 6 here, so this tap is on the Finish button.
  if (doOverCount_ > 5) {
    finish();
    return;
  }
  awaitingNext_ = false;
  nextBtn_->setAlpha(0);
  ZVUIViewHidden();
  std::weak_ptr<UIViewController> weak = self();
  // The next step comes in once the old one has faded.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(kFade)), dispatch_get_main_queue(), [weak] {
    auto me = std::dynamic_pointer_cast<ZVNewHandVC>(weak.lock());
    if (!me) return;
    // passStep has stored the step to come, and the lowest value it can leave is 2, so step 1 has
    // no case here.
    switch (me->doOverCount_) {
      case 2:
        me->ZVNewHandSecond(2);
        break;
      case 3:
        me->ZVNewHandThird(3);
        break;
      case 4:
        me->ZVNewHandForth(4);
        break;
      case 5:
        me->ZVNewHandFifth(5);
        break;
      default:
        break;
    }
  });
}

void ZVNewHandVC::finish() {
  // Stays true through the pop, until viewDidDisappear clears it.
  succedOrFail_ = true;
  awaitingNext_ = false;
  stopNewHandTimer();
  stopCountDownTimer();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Does not leave the screen by itself; it only puts up the tip.
void ZVNewHandVC::goBackAction() {
  ZVHelper::sharedManager()->newHandShowTip(NSLocalizedString("s_isNewhand_out"), self(), 2);
}

// Life cycle: the timers run only while the screen is on top.

void ZVNewHandVC::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  setDragBack(navigationController(), false);
}

void ZVNewHandVC::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // Covers both the first showing and a return. On a return the counters of the step are kept, and
  // nothing starts if Next is waiting.
  startNewHandTimer();
}

void ZVNewHandVC::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  setDragBack(navigationController(), true);
  // Also cancels the reads still in their pause, through tick_.
  stopNewHandTimer();
  if (countdownTimer_) {
    // A count cut short starts over on return.
    stopCountDownTimer();
    // Same reset as in newHandStep1. With the timer gone and the count back at 3, the next tick
    // with both feet on begins a full countdown.
    stepCount_ = 3;
    tiemrCount_ = 0;
    if (topNumberLabel_) topNumberLabel_->setAlpha(0);
  }
}

void ZVNewHandVC::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  succedOrFail_ = false;
}
