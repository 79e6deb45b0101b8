// The value table sliding up over the ring, which tips back in perspective
// as it fades, and back down.
#include <cmath>
#include <memory>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/CATransform3D.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableView.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVMainVC+Rules.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVProgressView.h"

namespace {

constexpr double kSlide = 0.5;
constexpr double kPi = 3.14159265358979323846;

// The ring seen from 700 points away, turned about its x axis.
CATransform3D ringTipped(double angle) {
  CATransform3D t = CATransform3DIdentity;
  t.m34 = -1.0 / 700;
  return CATransform3DRotate(t, angle, 1, 0, 0);
}

}  // namespace

bool ZVMainVC::usesNewLabelLayout() const {
  return zv::dashboard::usesNewLabelLayout(gRobotType.load(), ZVCmdMap[26]);
}

void ZVMainVC::upAnddownAction() { TapUp(); }

void ZVMainVC::TapUp() {
  is_MoveUp_ = true;
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(kSlide, 0, UIViewAnimationOptionCurveEaseInOut, [me] {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const double H = screen.height;
    auto ring = me->progressView_;
    ring->setAlpha(0);
    auto number = me->ShowZVProgressViewNumber_;
    number->setAlpha(1);
    number->setCenter({me->view()->center().x, H / 3 * 0.5 + 50});
    const double unitY = me->currentSpeedPoint_->center().y + 10;
    if (me->usesNewLabelLayout())
      me->labUnit_->setCenter({me->labUnit_->center().x, unitY});
    else
      me->labUnit_->setCenter({number->frame().size.width * 0.5 + 50, unitY});
    me->tableView_->setFrame(me->tableFrameUp());
    ring->layer()->setTransform(ringTipped(kPi / 2));
    for (const std::shared_ptr<UIView>& v : {me->upView_, std::static_pointer_cast<UIView>(me->lablimitMode_),
                                            std::static_pointer_cast<UIView>(me->lablimitSpeed_),
                                            std::static_pointer_cast<UIView>(ring->btnLock()),
                                            std::static_pointer_cast<UIView>(me->triangeView_),
                                            std::static_pointer_cast<UIView>(me->locationName_)})
      v->setAlpha(ring->alpha());
    me->labUnit_->setHidden(false);
    me->bottomLine_->setHidden(false);
    me->btnUp_->setHidden(true);
  });
}

void ZVMainVC::TapDown() {
  is_MoveUp_ = false;
  if (!tableView_) return;
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(kSlide, [me] {
    auto ring = me->progressView_;
    ring->setAlpha(1);
    auto number = me->ShowZVProgressViewNumber_;
    if (me->is_showLock_) {
      number->setAlpha(0);
      me->labUnit_->setHidden(true);
    }
    number->setCenter(me->view()->center());
    if (me->usesNewLabelLayout())
      me->labUnit_->setCenter({me->labUnit_->center().x, me->currentSpeedPoint_->center().y + 10});
    else
      me->labUnit_->setCenter({number->frame().size.width * 0.5, me->currentSpeedPoint_->center().y + 40});
    me->tableView_->setFrame(me->tableFrameDown());
    me->tableView_->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
    ring->layer()->setTransform(ringTipped(0));
    for (const std::shared_ptr<UIView>& v : {me->upView_, std::static_pointer_cast<UIView>(me->lablimitMode_),
                                            std::static_pointer_cast<UIView>(me->lablimitSpeed_),
                                            std::static_pointer_cast<UIView>(me->triangeView_),
                                            std::static_pointer_cast<UIView>(me->locationName_),
                                            std::static_pointer_cast<UIView>(ring->btnLock())})
      v->setAlpha(ring->alpha());
    me->bottomLine_->setHidden(true);
    me->btnUp_->setHidden(false);
  });
}

// A swipe up brings the table over the ring, a swipe down takes it away.
void ZVMainVC::handleSwipeFrom(UISwipeGestureRecognizer* recognizer) {
  if (!recognizer) return;
  if (recognizer->direction() & UISwipeGestureRecognizerDirectionUp) {
    if (!is_MoveUp_) TapUp();
  } else if (recognizer->direction() & UISwipeGestureRecognizerDirectionDown) {
    if (is_MoveUp_) TapDown();
  }
}
