// Camera mode: the camera picture shows through the ring and the texts turn
// white; leaving it restores the dashboard's own colours, whether or not the
// camera ever opened.
#include <memory>

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVSimpleGauge.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVProgressView.h"

namespace {

// Takes colour channels from 0 to 255 and an alpha from 0 to 1; 10, 55, 80 becomes about 0.04,
// 0.22 and 0.31.
std::shared_ptr<UIColor> rgba(int r, int g, int b, double a) {
  return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a);
}

constexpr double kCameraFade = 1.0;

}  // namespace

// Toggles the camera: a tap while it is open closes it and does nothing more. When the helper
// reports that the camera may not be opened, the alert offers the system settings and the method
// returns with the mode unchanged, so it takes another tap to open the camera afterwards.
void ZVMainVC::tapActionOpenVideo() {
  if (is_openCamera_) {
    closeCamera();
    return;
  }
  if (!ZVHelper::sharedManager()->isOpenCamera()) {
    alertView_ = ZVUIAlertView::initWithTitle(
        "", NSLocalizedString("s_open_camera"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
        [] {
          auto app = UIApplication::sharedApplication();
          const std::string settings = UIApplicationOpenSettingsURLString;
          if (app->canOpenURL(settings)) app->openURL(settings);
        },
        nullptr);
    return;
  }
  openCamera();
}

// Saves the ring's colours, clears the ring at once so the picture shows through, and fades the
// texts, lines and battery gauges to white or light grey. Calling it again while open keeps the
// first saved colours, as the ring is already clear by then.
void ZVMainVC::openCamera() {
  // The ring's own colours, to give back when the camera closes.
  if (!is_openCamera_) ringColours_ = {progressView_->color(), progressView_->completedColor()};
  is_openCamera_ = true;
  backgroundCamera_->setHidden(false);
  backgroundCamera_->openCamera();
  progressView_->setBackgroundColor(UIColor::clearColor());
  progressView_->setColor(UIColor::clearColor());
  progressView_->setCompletedColor(UIColor::clearColor());
  // The block holds the controller by shared pointer, so the screen lives at least as long as the
  // block does.
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(kCameraFade, 0, UIViewAnimationOptionCurveEaseOut, [me] {
    auto ring = me->progressView_;
    me->serialNumber_->setTextColor(UIColor::whiteColor());
    ring->zvOpenCameraRoundLayer()->setHidden(false);
    ring->zvRoundLayer()->setHidden(true);
    ring->zvOuterBottomRoundLayer()->setHidden(true);
    // Copies the state just set on the bottom layer, so this line has to follow it; both end up
    // hidden.
    ring->zvOuterRoundLayer()->setHidden(ring->zvOuterBottomRoundLayer()->isHidden());
    ring->ZVOuterSimpleGaugeView()->setFillArcFillColor(UIColor::whiteColor());
    me->line_->setBackgroundColor(UIColor::lightGrayColor());
    me->bottomLine_->setBackgroundColor(me->line_->backgroundColor());
    me->labremain_->setTextColor(UIColor::whiteColor());
    me->labKm_->setTextColor(me->labremain_->textColor());
    for (const auto& label : {me->locationName_, me->labUnit_, me->lablimitMode_, me->labtxtremain_, me->lablimitSpeed_})
      label->setTextColor(UIColor::whiteColor());
    me->zvview_->setBackgroundColor(UIColor::whiteColor());
    // A vehicle with two batteries has a pair of labels and a gauge for each; with one, the ring's
    // unnumbered set is used.
    if (ZVRobotAdaptor::isDoubleBattery()) {
      me->openCameraProgressViewColor(ring->innerleftelectricFirst(), ring->innerrightelectricFirst(),
                                      ring->innerelectricityViewFirst());
      me->openCameraProgressViewColor(ring->innerleftelectricSecond(), ring->innerrightelectricSecond(),
                                      ring->innerelectricityViewSecond());
    } else {
      me->openCameraProgressViewColor(ring->innerleftelectric(), ring->innerrightelectric(),
                                      ring->innerelectricityView());
    }
  });
}

// Puts back the ring's saved colours and gives the texts and lines fixed dashboard colours. If the
// camera never opened, the saved pair is empty and the ring's two colours stay as they are, while
// the texts and lines are still set.
void ZVMainVC::closeCamera() {
  is_openCamera_ = false;
  backgroundCamera_->setHidden(true);
  backgroundCamera_->closeCamera();
  progressView_->setBackgroundColor(rgba(10, 55, 80, 1));
  // The ring's track and completed arc come back too: the redraw recolours
  // only the completed arc, so the track would stay clear.
  if (ringColours_.first) progressView_->setColor(ringColours_.first);
  if (ringColours_.second) progressView_->setCompletedColor(ringColours_.second);
  // Emptied after use, so that a second close without an open in between does not bring back old
  // colours.
  ringColours_ = {};
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(kCameraFade, 0, UIViewAnimationOptionCurveEaseOut, [me] {
    auto ring = me->progressView_;
    ring->zvOpenCameraRoundLayer()->setHidden(true);
    ring->zvRoundLayer()->setHidden(false);
    ring->zvOuterBottomRoundLayer()->setHidden(false);
    // Follows the bottom layer again, which was shown one line earlier.
    ring->zvOuterRoundLayer()->setHidden(ring->zvOuterBottomRoundLayer()->isHidden());
    // These colours are written out here rather than saved on opening, so a change to the
    // dashboard's own colours has to be made here as well.
    me->bottomLine_->setBackgroundColor(rgba(23, 30, 37, 1));
    me->line_->setBackgroundColor(rgba(233, 233, 233, 0.2));
    me->serialNumber_->setTextColor(UIColor::lightGrayColor());
    me->locationName_->setTextColor(UIColor::lightGrayColor());
    me->labUnit_->setTextColor(rgba(88, 113, 132, 1));
    me->lablimitMode_->setTextColor(UIColor::redColor());
    me->labtxtremain_->setTextColor(rgba(141, 145, 147, 0.5));
    // The range turned white with the camera: back to its own colours.
    me->labremain_->setTextColor(rgba(1, 220, 242, 1));
    me->labKm_->setTextColor(rgba(88, 113, 132, 1));
    me->zvview_->setBackgroundColor(rgba(141, 145, 147, 0.3));
    me->lablimitSpeed_->setTextColor(rgba(0, 240, 255, 1));
    if (ZVRobotAdaptor::isDoubleBattery()) {
      me->closeCameraProgressViewColor(ring->innerleftelectricFirst(), ring->innerrightelectricFirst(),
                                       ring->innerelectricityViewFirst());
      me->closeCameraProgressViewColor(ring->innerleftelectricSecond(), ring->innerrightelectricSecond(),
                                       ring->innerelectricityViewSecond());
    } else {
      me->closeCameraProgressViewColor(ring->innerleftelectric(), ring->innerrightelectric(),
                                       ring->innerelectricityView());
    }
  });
}

// Over the camera picture a battery reads white: labels and arc.
void ZVMainVC::openCameraProgressViewColor(const std::shared_ptr<UILabel>& left, const std::shared_ptr<UILabel>& right,
                                           const std::shared_ptr<WqSimpleGauge>& gauge) {
  // Both labels and the gauge must exist, as they are used without a null test.
  left->setTextColor(UIColor::whiteColor());
  right->setTextColor(UIColor::whiteColor());
  gauge->setFillArcFillColor(UIColor::whiteColor());
  gauge->setFillArcStrokeColor(UIColor::whiteColor());
  // A layer keeps its drawn contents until it is marked, so both arcs are asked to redraw in the
  // new colours.
  gauge->backgroundArcLayer()->setNeedsDisplay();
  gauge->valueArcLayer()->setNeedsDisplay();
}

// The counterpart of openCameraProgressViewColor: both labels go back to light grey, and the arc's
// fill and stroke share one grey blue.
void ZVMainVC::closeCameraProgressViewColor(const std::shared_ptr<UILabel>& left, const std::shared_ptr<UILabel>& right,
                                            const std::shared_ptr<WqSimpleGauge>& gauge) {
  left->setTextColor(UIColor::lightGrayColor());
  right->setTextColor(UIColor::lightGrayColor());
  gauge->setFillArcFillColor(rgba(81, 115, 132, 1));
  gauge->setFillArcStrokeColor(rgba(81, 115, 132, 1));
  gauge->backgroundArcLayer()->setNeedsDisplay();
  gauge->valueArcLayer()->setNeedsDisplay();
}
