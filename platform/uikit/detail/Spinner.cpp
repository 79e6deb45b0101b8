/*
 * Draws a twelve-spoke spinner and runs a small one on a window to show network activity.
 * showNetworkActivity keeps at most one such view, remembered through a weak reference while its
 * superview owns it. A repeating timer advances the view's step twelve times a second, one full
 * turn, and each step asks for a redraw.
 */
#include "platform/uikit/detail/Spinner.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"

namespace zv::detail {

void drawSpinner(CGRect rect, const std::shared_ptr<UIColor>& color, int step) {
  const CGFloat r = std::min(rect.size.width, rect.size.height) / 2;
  const CGPoint c{CGRectGetMidX(rect), CGRectGetMidY(rect)};
  for (int i = 0; i < 12; ++i) {
    // The quarter turn taken off puts spoke 0 at the top; spoke 3 then points right.
    const double a = M_PI * 2 * i / 12 - M_PI / 2;
    // Adding 12 keeps the remainder from going negative for steps 0 to 11: at step 2, spoke 5 has
    // age 9 and alpha 0.37. The oldest, age 11, still shows at 0.23.
    const int age = (step - i + 12) % 12;
    color->colorWithAlphaComponent(1.0 - age * 0.07)->setStroke();
    auto path = UIBezierPath::bezierPath();
    path->setLineWidth(r * 0.18);
    path->setLineCapStyle(kCGLineCapRound);
    path->moveToPoint({c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5});
    path->addLineToPoint({c.x + std::cos(a) * r * 0.9, c.y + std::sin(a) * r * 0.9});
    path->stroke();
  }
}

namespace {

// The status bar's spinner: it turns on a timer while it is on a window.
class NetworkActivityView : public UIView {
 public:
  NetworkActivityView() : UIView(CGRectMake(6, 4, 12, 12)) {
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
  }
  ~NetworkActivityView() override { stop(); }

  void start() {
    // Showing an already turning spinner calls this again; a second timer would double its speed.
    if (timer_) return;
    // The timer's block holds the view weakly, so the timer doesn't keep it alive, and ends the
    // timer once the view is gone.
    std::weak_ptr<UIView> weak = self();
    timer_ = ::NSTimer::scheduledTimerWithTimeInterval(1.0 / 12, true, [weak](::NSTimer* t) {
      auto me = std::static_pointer_cast<NetworkActivityView>(weak.lock());
      if (!me) {
        t->invalidate();
        return;
      }
      me->step_ = (me->step_ + 1) % 12;
      me->setNeedsDisplay();
    });
  }
  void stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
  }
  void drawRect(CGRect) override { drawSpinner(bounds(), UIColor::whiteColor(), step_); }

 private:
  std::shared_ptr<::NSTimer> timer_;
  int step_ = 0;
};

std::weak_ptr<NetworkActivityView>& shownView() {
  static std::weak_ptr<NetworkActivityView> view;
  return view;
}

}  // namespace

void showNetworkActivity(const std::shared_ptr<UIWindow>& window, bool visible) {
  auto view = shownView().lock();
  if (!visible || !window) {
    if (view) {
      view->stop();
      view->removeFromSuperview();
    }
    shownView().reset();
    return;
  }
  if (!view) {
    view = std::make_shared<NetworkActivityView>();
    shownView() = view;
  }
  window->addSubview(view);  // on top of what the window shows, as the status bar is
  view->start();
}

}  // namespace zv::detail
