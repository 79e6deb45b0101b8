/*
 * Declares the base for screens, with hooks for subclasses to override and the calls that
 * containers and modal presentation use to drive them. Containers bracket each showing or hiding
 * with beginAppearanceTransition and endAppearanceTransition, and the private appearance state
 * decides which hooks fire. Ownership runs downwards, from parent to child and from presenter to
 * presented, with weak links going back up. The constants repeat enum values under the platform's
 * long names.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIResponder.h"

class UINavigationController;
class UIView;
class UINavigationItem;

// The style decides where the new view goes and whether the presenter's view is removed meanwhile.
// The two context styles use the presenter's own view as container, the others a window.
enum class UIModalPresentationStyle : int64_t {
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
  CurrentContext = 3,
  Custom = 4,
  OverFullScreen = 5,
  OverCurrentContext = 6
};
inline constexpr UIModalPresentationStyle UIModalPresentationFullScreen = UIModalPresentationStyle::FullScreen;
inline constexpr UIModalPresentationStyle UIModalPresentationCurrentContext = UIModalPresentationStyle::CurrentContext;
inline constexpr UIModalPresentationStyle UIModalPresentationOverFullScreen = UIModalPresentationStyle::OverFullScreen;
inline constexpr UIModalPresentationStyle UIModalPresentationOverCurrentContext =
    UIModalPresentationStyle::OverCurrentContext;

// Only CrossDissolve has its own animation; the other two values slide vertically.
enum class UIModalTransitionStyle : int64_t { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };
inline constexpr UIModalTransitionStyle UIModalTransitionStyleCoverVertical = UIModalTransitionStyle::CoverVertical;
inline constexpr UIModalTransitionStyle UIModalTransitionStyleCrossDissolve = UIModalTransitionStyle::CrossDissolve;

using UIInterfaceOrientationMask = uint64_t;
// One bit for each orientation, so masks combine with or: portrait is 2, upside down 4, landscape
// right 8 and landscape left 16.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
// Sums of the bits above: 8 + 16 = 24 here, 30 for all four, and 26 without upside down.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4);
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4);

// A screen: owns a view made on first use, gets the appearance calls from the
// containers that show it, and presents other screens modally.
//
// Appearance order, as the platform's: the leaving screen's viewWillDisappear,
// the coming one's viewWillAppear, the transition (animated ones run on the
// clock), then viewDidDisappear of the leaving and viewDidAppear of the coming.
class UIViewController : public UIResponder {
 public:
  UIViewController();
  ~UIViewController() override;

  // shared_from_this throws if no shared_ptr owns the object, so this must not be called from a
  // constructor or destructor.
  std::shared_ptr<UIViewController> self() { return std::static_pointer_cast<UIViewController>(shared_from_this()); }

  // The view, loaded (loadView, then viewDidLoad) on first use.
  std::shared_ptr<UIView> view();
  void setView(const std::shared_ptr<UIView>& view);
  // Check this before calling view() when loading would be unwanted.
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }
  // Makes a plain view of the screen's size; override to build your own.
  virtual void loadView();
  // Runs once for each load, before the first viewWillAppear.
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);
  std::shared_ptr<UINavigationItem> navigationItem();
  std::shared_ptr<UINavigationController> navigationController() const;

  // Containment.
  std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
  // A reference to the live list: adding or removing a child while looping over it breaks the
  // loop, so copy it first.
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<UIViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) { (void)parent; }
  // Called with null by removeFromParentViewController; a container calls it itself after adding.
  virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) { (void)parent; }

  // Appearance, for containers: isAppearing true before showing, false before hiding.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();
  // Already true inside viewDidAppear, and false again from viewWillDisappear on.
  bool isAppearedOnScreen() const { return appearance_ == Appearance::appeared; }

  // Modal presentation.
  virtual void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                     std::function<void()> completion = {});
  virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<UIViewController> presentingViewController() const;
  std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
  UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  // Read when presenting and again when dismissing, so it should not change while the controller
  // is up: switching from FullScreen to OverFullScreen would leave the presenter's view out.
  void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }
  UIModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
  // Also read at both ends, but independently, so a screen may slide in and dissolve out.
  void setModalTransitionStyle(UIModalTransitionStyle style) { modalTransitionStyle_ = style; }
  bool definesPresentationContext() const { return definesPresentationContext_; }
  // Matters only to the two context styles, whose search for a presenter stops here.
  void setDefinesPresentationContext(bool on) { definesPresentationContext_ = on; }
  // True through both viewWillAppear and viewDidAppear of a presentation, so those hooks can tell
  // it from other ways of appearing.
  bool isBeingPresented() const { return beingPresented_; }
  // Set on the controller being dismissed, not on the screens stacked above it.
  bool isBeingDismissed() const { return beingDismissed_; }
  bool isMovingToParentViewController() const { return movingToParent_; }
  bool isMovingFromParentViewController() const { return movingFromParent_; }

  // Overrides of this and prefersStatusBarHidden reach the application when
  // setNeedsStatusBarAppearanceUpdate is called.
  virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  void setNeedsStatusBarAppearanceUpdate();
  virtual bool shouldAutorotate() const { return true; }
  virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
  }

  std::shared_ptr<UIResponder> nextResponder() const override;

  // Internal to the platform.
  bool movingToParent_ = false;
  bool movingFromParent_ = false;

 protected:
  // The children that receive this controller's appearance calls. The base
  // gives those whose views are inside its view; containers override.
  virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren();

 private:
  // The usual round is disappeared, appearing, appeared, disappearing and back. Begin calls enter
  // the two moving states and end calls settle them.
  enum class Appearance { disappeared, appearing, appeared, disappearing };
  // Runs on the presenter and takes the controller it presents directly, along with everything
  // stacked on that one.
  void finishDismissal(const std::shared_ptr<UIViewController>& presented, bool animated,
                       std::function<void()> completion);

  std::shared_ptr<UIView> view_;
  std::string title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  // Weak because the parent holds its children strongly; two strong links would keep both alive
  // for good.
  std::weak_ptr<UIViewController> parent_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  Appearance appearance_ = Appearance::disappeared;
  // Kept from the begin call, since the end call has no animated argument.
  bool appearanceAnimated_ = false;
  // Children told of the begin and still owed the end; empty between transitions.
  std::vector<std::shared_ptr<UIViewController>> forwardedTo_;

  // The strong link that keeps a presented screen alive until its dismissal finishes.
  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  // Where the presenting view was, for full-screen presentation.
  std::weak_ptr<UIView> hiddenPresentingView_;
  std::weak_ptr<UIView> hiddenPresentingSuperview_;
  // Position among the superview's subviews, meaningful only while hiddenPresentingView_ is set.
  size_t hiddenPresentingIndex_ = 0;
  UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
  UIModalTransitionStyle modalTransitionStyle_ = UIModalTransitionStyle::CoverVertical;
  bool definesPresentationContext_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  // Set on the presenter, not the presented controller, from the start of a presentation or
  // dismissal until its finish step.
  bool transitioning_ = false;
};
