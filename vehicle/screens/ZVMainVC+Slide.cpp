// The value table sliding up over the ring, which tips back in perspective
// as it fades, and back down.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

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
// The slid-up digits keep this far above the table, and never shrink below
// this scale.
constexpr double kClearOfTable = 4, kSmallestDigits = 0.5;

// The ring seen from 700 points away, turned about its x axis.
CATransform3D ringTipped(double angle) {
  CATransform3D t = CATransform3DIdentity;
  t.m34 = -1.0 / 700;
  return CATransform3DRotate(t, angle, 1, 0, 0);
}

}  // namespace

// Slid up, the digits sit over the table's top on a short screen: there they
// shrink about their centre just enough to stay clear of it.
CGFloat ZVMainVC::digitScaleUp() const {
  const double H = UIScreen::mainScreen()->bounds().size.height;
  const double half = ShowZVProgressViewNumber_->bounds().size.height * 0.5;
  if (half <= 0) return 1;
  const double room = tableFrameUp().origin.y - kClearOfTable - (H / 3 * 0.5 + 50);
  return std::clamp(room / half, kSmallestDigits, 1.0);
}

// What fades with the ring: the bar under the navigation bar, the limit, the
// lock button, and the range block under the ring, which the slid-up table's
// nearly opaque background would otherwise show as a ghost.
std::vector<std::shared_ptr<UIView>> ZVMainVC::viewsWithTheRing() const {
  return {upView_,        lablimitMode_, lablimitSpeed_, progressView_->btnLock(), triangeView_, locationName_,
          labremain_,     labKm_,        labtxtremain_,  zvview_};
}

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
    const CGFloat scale = me->digitScaleUp();
    number->setTransform(CGAffineTransformMakeScale(scale, scale));
    me->tableView_->setFrame(me->tableFrameUp());
    ring->layer()->setTransform(ringTipped(std::numbers::pi / 2));
    for (const auto& v : me->viewsWithTheRing()) v->setAlpha(ring->alpha());
    me->labUnit_->setHidden(false);
    me->bottomLine_->setHidden(false);
    me->btnUp_->setHidden(true);
  });
  moveUnitLabel();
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
    number->setTransform(CGAffineTransformIdentity);
    me->tableView_->setFrame(me->tableFrameDown());
    me->tableView_->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
    ring->layer()->setTransform(ringTipped(0));
    for (const auto& v : me->viewsWithTheRing()) v->setAlpha(ring->alpha());
    me->bottomLine_->setHidden(true);
    me->btnUp_->setHidden(false);
  });
  moveUnitLabel();
}

// On an older layout the unit changes sides with the slide. Moved with the
// rest it would cross the digits half-way, so it fades out, moves unseen and
// fades back in; where it stays it just goes along with the digits.
void ZVMainVC::moveUnitLabel() {
  if (unitMoving_ || unitBeside_ == (is_MoveUp_ || usesNewLabelLayout())) return;
  unitMoving_ = true;
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(
      kSlide / 2, [me] { me->labUnit_->setAlpha(0); },
      [me](bool) {
        me->unitMoving_ = false;
        me->layoutUnitLabel();  // where the slide ended up, should it have turned meanwhile
        UIView::animateWithDuration(kSlide / 2, [me] { me->labUnit_->setAlpha(1); });
      });
}

void ZVMainVC::scrollViewDidEndDragging(UIScrollView* scrollView, bool) {
  constexpr CGFloat kPullDown = 60;
  if (is_MoveUp_ && scrollView == tableView_.get() && scrollView->contentOffset().y < -kPullDown) TapDown();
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
