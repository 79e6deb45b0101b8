/*
 * Exercises a tree of shared-pointer views through public calls: each test builds a small tree,
 * changes it and compares what the view, its layer or its window reports. Tests of hit testing and
 * move hooks hang the tree under a 320 by 480 window, since hits are searched from there and
 * window hooks need one to enter. Layout is driven in two ways: directly by layoutIfNeeded, or by
 * Clock::flush for views in a window. Small subclasses log or count the virtual calls, so order
 * and number can be checked as well as results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace {

std::shared_ptr<UIView> view(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
  return std::make_shared<UIView>(CGRectMake(x, y, w, h));
}

// Records the move hooks in order.
class HookView : public UIView {
 public:
  using UIView::UIView;
  // Not owned, and the hooks use it unchecked, so it must be set before the view is added, removed
  // or laid out. The tests declare the vector ahead of the view so that it outlives it.
  std::vector<std::string>* log = nullptr;
  void willMoveToSuperview(const std::shared_ptr<UIView>& s) override { log->push_back(s ? "willSuper" : "willSuperNil"); }
  void didMoveToSuperview() override { log->push_back("didSuper"); }
  void willMoveToWindow(const std::shared_ptr<UIWindow>& w) override { log->push_back(w ? "willWindow" : "willWindowNil"); }
  void didMoveToWindow() override { log->push_back("didWindow"); }
  // Shares the log with the move hooks. The exact lists in MoveHooksComeInOrder therefore also
  // prove that adding or removing a view does not lay it out on the spot.
  void layoutSubviews() override { log->push_back("layout"); }
};

TEST(UIView, GeometryLivesInTheLayer) {
  auto v = view(10, 20, 100, 50);
  // The centre is the origin plus half the size: 10 + 100/2 = 60 and 20 + 50/2 = 45. The layer's
  // position must be the same point.
  EXPECT_EQ(v->center(), CGPointMake(60, 45));
  EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
  EXPECT_EQ(v->layer()->position(), CGPointMake(60, 45));
  v->setCenter({0, 0});
  // The frame is worked out from centre and bounds, so moving the centre to 0,0 puts the origin at
  // -50,-25.
  EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));
  v->setTransform(CGAffineTransformMakeScale(2, 2));
  // Scaling acts about the centre, now 0,0: the size doubles to 200 by 100 and the origin goes to
  // -100,-50. The bounds are in the view's own space and stay 100 by 50.
  EXPECT_EQ(v->frame(), CGRectMake(-100, -50, 200, 100));
  EXPECT_EQ(v->bounds().size, CGSizeMake(100, 50));
  // Alpha is clamped, so 2 is stored as 1.
  v->setAlpha(2);
  EXPECT_EQ(v->alpha(), 1);
  v->setHidden(true);
  EXPECT_TRUE(v->layer()->isHidden());
  // Nonsense from outside is refused rather than poisoning the tree.
  v->setFrame(CGRectMake(NAN, 0, 1, 1));
  EXPECT_FALSE(std::isnan(v->frame().origin.x));
}

TEST(UIView, SubviewOrderAndLayersFollow) {
  auto parent = view(0, 0, 100, 100);
  auto a = view(0, 0, 1, 1), b = view(0, 0, 1, 1), c = view(0, 0, 1, 1);
  parent->addSubview(a);
  parent->addSubview(b);
  parent->insertSubview(c, 0);
  // Reads the subviews afresh at each call, as raw pointers, so one lambda serves after every
  // reordering.
  auto order = [&] {
    std::vector<UIView*> v;
    for (auto& s : parent->subviews()) v.push_back(s.get());
    return v;
  };
  EXPECT_EQ(order(), (std::vector<UIView*>{c.get(), a.get(), b.get()}));
  parent->bringSubviewToFront(c);
  EXPECT_EQ(order(), (std::vector<UIView*>{a.get(), b.get(), c.get()}));
  parent->sendSubviewToBack(b);
  EXPECT_EQ(order(), (std::vector<UIView*>{b.get(), a.get(), c.get()}));
  auto d = view(0, 0, 1, 1);
  parent->insertSubviewAboveSubview(d, b);
  EXPECT_EQ(order(), (std::vector<UIView*>{b.get(), d.get(), a.get(), c.get()}));
  // c is already a subview here. It has to be moved rather than added a second time, which the
  // count of four below confirms.
  parent->insertSubviewBelowSubview(c, b);
  EXPECT_EQ(order(), (std::vector<UIView*>{c.get(), b.get(), d.get(), a.get()}));
  // The layer tree has the same order.
  ASSERT_EQ(parent->layer()->sublayers().size(), 4u);
  // The size assertion above ends the test early if the layer list is shorter, so this indexing
  // stays in range.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(parent->layer()->sublayers()[i], parent->subviews()[i]->layer());
  d->removeFromSuperview();
  EXPECT_EQ(d->superview(), nullptr);
  EXPECT_EQ(parent->subviews().size(), 3u);
  // A view can't become its own ancestor's subview.
  a->addSubview(parent);
  // The refused call would have closed a loop, parent to a to parent, in which each view owns the
  // other and walks up the tree find no end.
  EXPECT_EQ(parent->superview(), nullptr);
}

TEST(UIView, MoveHooksComeInOrder) {
  std::vector<std::string> log;
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto v = std::make_shared<HookView>(CGRectMake(0, 0, 10, 10));
  v->log = &log;
  window->addSubview(v);
  // Both "will" hooks run before either "did" hook, and within each pair the superview comes
  // before the window.
  EXPECT_EQ(log, (std::vector<std::string>{"willSuper", "willWindow", "didSuper", "didWindow"}));
  EXPECT_EQ(v->window(), window);
  log.clear();
  v->removeFromSuperview();
  // Removal keeps the same order, with null passed to the "will" hooks.
  EXPECT_EQ(log, (std::vector<std::string>{"willSuperNil", "willWindowNil", "didSuper", "didWindow"}));
  EXPECT_EQ(v->window(), nullptr);
}

TEST(UIView, LayoutRunsOnceWhenNeeded) {
  std::vector<std::string> log;
  auto v = std::make_shared<HookView>(CGRectMake(0, 0, 10, 10));
  v->log = &log;
  // A new view starts out needing layout, so the first call runs it and the second finds nothing
  // to do.
  v->layoutIfNeeded();
  v->layoutIfNeeded();
  EXPECT_EQ(log.size(), 1u);
  v->setFrame(CGRectMake(0, 0, 10, 10));  // same size: no layout
  v->layoutIfNeeded();
  EXPECT_EQ(log.size(), 1u);
  // The width goes from 10 to 20, and a changed size marks the view for layout again.
  v->setFrame(CGRectMake(0, 0, 20, 10));
  v->layoutIfNeeded();
  EXPECT_EQ(log.size(), 2u);
}

TEST(UIView, HitTestingRespectsVisibilityInteractionAndBounds) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto parent = view(0, 0, 100, 100);
  auto child = view(10, 10, 50, 50);
  auto outside = view(150, 0, 50, 50);  // beyond the parent's bounds
  window->addSubview(parent);
  parent->addSubview(child);
  parent->addSubview(outside);
  EXPECT_EQ(window->hitTest({20, 20}, nullptr), child);
  EXPECT_EQ(window->hitTest({90, 90}, nullptr), parent);
  // Outside the parent's bounds nothing of it is hit, clipped or not.
  EXPECT_EQ(window->hitTest({160, 10}, nullptr), window);
  parent->setClipsToBounds(true);
  EXPECT_EQ(window->hitTest({160, 10}, nullptr), window);

  // Each change is paired with its undo, so every row starts from a child that can be hit and a
  // failure in one does not spill into the next.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  };
  std::vector<Case> cases = {
      {"hidden", [&] { child->setHidden(true); }, [&] { child->setHidden(false); }},
      {"alpha 0.005", [&] { child->setAlpha(0.005); }, [&] { child->setAlpha(1); }},
      {"no interaction", [&] { child->setUserInteractionEnabled(false); }, [&] { child->setUserInteractionEnabled(true); }},
  };
  for (const auto& c : cases) {
    c.change();
    // The point 20,20 lies in both views, so a child that drops out lets the touch fall through to
    // its parent. Alpha 0.005 counts as invisible while 0.02 below does not: the cut-off lies
    // between them, not at zero.
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), parent) << c.what;
    c.undo();
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), child) << c.what;
  }
  child->setAlpha(0.02);  // still above the threshold
  EXPECT_EQ(window->hitTest({20, 20}, nullptr), child);
  // A parent without interaction takes its subviews out too.
  parent->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest({20, 20}, nullptr), window);
}

TEST(UIView, HitTestingFollowsTransformsAndTopmostWins) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto below = view(0, 0, 100, 100);
  auto above = view(0, 0, 100, 100);
  window->addSubview(below);
  window->addSubview(above);
  // Both views cover the point, and the one added later is on top.
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), above);
  // Scaled to half about its centre, it covers 25..75 only.
  above->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), above);
  EXPECT_EQ(window->hitTest({10, 10}, nullptr), below);
  // Scaled to nothing, it takes no touch anywhere, its middle included.
  above->setTransform(CGAffineTransformMakeScale(0, 0));
  // A zero scale has no inverse, so the window point cannot be mapped into this view. That has to
  // count as a miss, and the search goes on to the view below.
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), below);
}

// A view tipped back about x in perspective: touches land where it is drawn
// (its near edge wider than its bounds, its far edge narrower); edge-on it
// catches none.
TEST(UIView, HitTestingFollowsAPerspectiveTurn) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto card = view(60, 100, 200, 100);
  // Fills the card's bottom right corner, x 180 to 200 and y 80 to 100, which is where the near
  // edge is probed.
  auto corner = view(180, 80, 20, 20);
  card->addSubview(corner);
  window->addSubview(card);
  // The perspective term is set before the rotation is applied to it, so points are first turned,
  // which gives them depth, and then divided by that depth. With m34 at -1/700 the eye is 700
  // points away.
  auto tipped = [&](double angle) {
    CATransform3D t = CATransform3DIdentity;
    t.m34 = -1.0 / 700;
    card->layer()->setTransform(CATransform3DRotate(t, angle, 1, 0, 0));
  };
  tipped(M_PI / 3);
  // Bottom edge: z = 50 sin 60 = 43.3 towards the eye, so x spreads by 700 / 656.7.
  const double nearRight = 160 + 100 * 700 / (700 - 50 * std::sin(M_PI / 3));
  const double nearY = 150 + 50 * std::cos(M_PI / 3) * 700 / (700 - 50 * std::sin(M_PI / 3));
  // nearRight is about 266.6, so this probe at x 263.6 is past the untipped card's right edge of
  // 260. A test against the flat frame would miss it.
  EXPECT_EQ(window->hitTest({nearRight - 3, nearY - 2}, nullptr), corner);
  // The far edge has z = -43.3 and shrinks by 700 / 743.3, so at this height the card ends near x
  // 254.6: 258 is outside it and 250 inside.
  EXPECT_EQ(window->hitTest({258, 128}, nullptr), window);  // inside the untipped card, beside the far edge
  EXPECT_EQ(window->hitTest({250, 128}, nullptr), card);
  const CGPoint inCard = card->convertPointFromView({nearRight - 1, nearY - 1}, window);
  // The tolerance is wider than one point because the tilt squeezes y: one window point here is
  // about 1.8 card points, giving y near 98.2.
  EXPECT_NEAR(inCard.x, 199, 1.5);
  EXPECT_NEAR(inCard.y, 99, 1.5);
  tipped(M_PI / 2);
  // This is the card's own centre. Edge-on, the card has no height on screen, so even that point
  // goes to the window.
  EXPECT_EQ(window->hitTest({160, 150}, nullptr), window);
}

TEST(UIView, ConvertsPointsAndRectsBetweenViews) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto a = view(10, 20, 100, 100);
  auto b = view(5, 5, 50, 50);
  window->addSubview(a);
  a->addSubview(b);
  // A null view stands for window coordinates. Offsets add up on the way: 1 + 5 + 10 = 16 and 1 +
  // 5 + 20 = 26.
  EXPECT_EQ(b->convertPointToView({1, 1}, nullptr), CGPointMake(16, 26));
  EXPECT_EQ(b->convertPointFromView({16, 26}, nullptr), CGPointMake(1, 1));
  EXPECT_EQ(a->convertPointFromView({1, 1}, b), CGPointMake(6, 6));
  EXPECT_EQ(b->convertRectToView(CGRectMake(0, 0, 10, 10), window), CGRectMake(15, 25, 10, 10));
  a->setBounds(CGRectMake(0, 10, 100, 100));  // scrolled by 10
  // The bounds origin is subtracted when leaving a, so y is 0 + 5 - 10 + 20 = 15, while x stays at
  // 5 + 10.
  EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), CGPointMake(15, 15));
  b->setTransform(CGAffineTransformMakeRotation(M_PI));
  const CGPoint p = b->convertPointToView({0, 0}, a);  // the top-left corner turned to the bottom right
  // b's centre in a is 30,30, and a half turn takes the corner from 25 before it to 25 after it,
  // 55. The sine of M_PI is not exactly zero in floating point, hence the tolerance.
  EXPECT_NEAR(p.x, 55, 1e-9);
  EXPECT_NEAR(p.y, 55, 1e-9);
}

TEST(UIView, AutoresizingSharesTheChange) {
  auto parent = view(0, 0, 100, 100);
  auto fill = view(10, 10, 80, 80);
  fill->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto pinnedRight = view(80, 0, 20, 20);
  pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  auto centred = view(40, 40, 20, 20);
  centred->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
  auto fixed = view(0, 0, 10, 10);
  // They must join before the parent is resized, because it is the change from the old size that
  // gets shared out.
  for (auto& v : {fill, pinnedRight, centred, fixed}) parent->addSubview(v);
  parent->setFrame(CGRectMake(0, 0, 200, 150));
  // The parent grows by 100 by 50. With both dimensions flexible the view takes all of it: 80 +
  // 100 = 180 and 80 + 50 = 130.
  EXPECT_EQ(fill->frame(), CGRectMake(10, 10, 180, 130));
  EXPECT_EQ(pinnedRight->frame(), CGRectMake(180, 0, 20, 20));
  // Two flexible margins split the extra 100, so the left one goes from 40 to 90. No vertical flag
  // is set, so y stays.
  EXPECT_EQ(centred->frame(), CGRectMake(90, 40, 20, 20));
  EXPECT_EQ(fixed->frame(), CGRectMake(0, 0, 10, 10));
}

TEST(UIView, ViewWithTagSearchesDepthFirst) {
  auto root = view(0, 0, 10, 10);
  auto a = view(0, 0, 1, 1), b = view(0, 0, 1, 1);
  a->setTag(7);
  b->setTag(7);
  auto holder = view(0, 0, 1, 1);
  holder->addSubview(a);
  root->addSubview(holder);
  root->addSubview(b);
  // a is nested a level deeper than b but is found first, because holder's whole branch is
  // searched before its sibling.
  EXPECT_EQ(root->viewWithTag(7), a);
  EXPECT_EQ(root->viewWithTag(8), nullptr);
  // Untouched views have tag 0, and the search starts with the receiver itself.
  EXPECT_EQ(root->viewWithTag(0), root);
}

TEST(UIView, ReleasedWithItsTree) {
  std::weak_ptr<UIView> weakChild;
  {
    auto parent = view(0, 0, 10, 10);
    auto child = view(0, 0, 1, 1);
    weakChild = child;
    parent->addSubview(child);
  }
  // The parent held the last strong reference to the child. A strong link from child back to
  // parent would keep both alive here.
  EXPECT_TRUE(weakChild.expired());
}

}  // namespace

namespace {

class CountingView : public UIView {
 public:
  using UIView::UIView;
  int layouts = 0;
  void layoutSubviews() override { ++layouts; }
};

TEST(UIView, WindowsLayOutAtTheEndOfTheTurn) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  auto v = std::make_shared<CountingView>(CGRectMake(0, 0, 10, 10));
  window->addSubview(v);
  Clock::flush();
  const int before = v->layouts;
  // The number of passes caused by attaching is left open; later checks count from this baseline.
  EXPECT_GE(before, 1);
  v->setNeedsLayout();
  v->setNeedsLayout();
  // Marking does no layout by itself, and two marks before the flush collapse into one pass.
  EXPECT_EQ(v->layouts, before);
  Clock::flush();
  EXPECT_EQ(v->layouts, before + 1);
  // Outside a window nothing is scheduled.
  auto loose = std::make_shared<CountingView>(CGRectMake(0, 0, 10, 10));
  loose->setNeedsLayout();
  Clock::flush();
  EXPECT_EQ(loose->layouts, 0);
}

class LayerButton : public UIButton {
 public:
  // The layer is handed up as an argument because a base constructor cannot reach a virtual
  // override in a derived class.
  explicit LayerButton(CGRect frame) : UIButton(frame, std::make_shared<CAShapeLayer>()) {}
};

TEST(UIView, AButtonCanHaveALayerOfItsOwnClass) {
  auto b = std::make_shared<LayerButton>(CGRectMake(0, 0, 50, 50));
  EXPECT_NE(std::dynamic_pointer_cast<CAShapeLayer>(b->layer()), nullptr);
  EXPECT_EQ(b->frame(), CGRectMake(0, 0, 50, 50));
  // A layer supplied from outside must still be tied back to its view.
  EXPECT_EQ(b->layer()->delegate() != nullptr, true);
}

}  // namespace

namespace {

// Builds its subviews and recognisers in its constructor, as views do.
class Composite : public UIButton {
 public:
  // No shared_ptr owns the object until make_shared returns, so addSubview and
  // addGestureRecognizer cannot take a shared pointer to it here. The links back to it must still
  // resolve once construction is over.
  explicit Composite(CGRect frame) : UIButton(frame) {
    inner = std::make_shared<UIView>(CGRectMake(1, 1, 5, 5));
    addSubview(inner);
    setTitle("made in the constructor", UIControlStateNormal);
    tap = std::make_shared<UITapGestureRecognizer>();
    addGestureRecognizer(tap);
  }
  std::shared_ptr<UIView> inner;
  std::shared_ptr<UITapGestureRecognizer> tap;
};

TEST(UIView, SubviewsCanBeAddedWhileConstructing) {
  auto c = std::make_shared<Composite>(CGRectMake(0, 0, 100, 40));
  EXPECT_EQ(c->inner->superview(), c);
  EXPECT_EQ(c->titleLabel()->superview(), c);
  EXPECT_EQ(c->tap->view(), c);
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->addSubview(c);
  // Attaching the button carries the window down to a subview added before any window was there.
  EXPECT_EQ(c->inner->window(), window);
}

}  // namespace
