#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UINavigationController;

class UINavigationControllerDelegate {
 public:
  virtual ~UINavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewController(UINavigationController* navigationController,
                                                          const std::shared_ptr<UIViewController>& viewController,
                                                          bool animated) {
    (void)navigationController, (void)viewController, (void)animated;
  }
  virtual void navigationControllerDidShowViewController(UINavigationController* navigationController,
                                                         const std::shared_ptr<UIViewController>& viewController,
                                                         bool animated) {
    (void)navigationController, (void)viewController, (void)animated;
  }
};

// A stack of screens with a bar on top. Every way of changing the stack is
// virtual so that a subclass can keep its own state in step with it; popToRoot,
// popToViewController and setViewControllers run one transition each and do
// not call pushViewController or popViewControllerAnimated.
//
// Transitions: the leaving screen's viewWillDisappear, the coming one's
// viewWillAppear, the slide (0.35 s on the clock when animated), then
// viewDidDisappear and viewDidAppear. A change made while a slide runs first
// finishes the running one.
class UINavigationController : public UIViewController {
 public:
  UINavigationController();
  explicit UINavigationController(const std::shared_ptr<UIViewController>& rootViewController);

  virtual void pushViewController(const std::shared_ptr<UIViewController>& viewController, bool animated);
  // The popped screen, or null at the root.
  virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  virtual std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
  virtual std::vector<std::shared_ptr<UIViewController>> popToViewController(
      const std::shared_ptr<UIViewController>& viewController, bool animated);
  virtual void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& viewControllers,
                                  bool animated = false);
  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  std::shared_ptr<UIViewController> visibleViewController() const;

  std::shared_ptr<UINavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
  void setNavigationBarHidden(bool hidden, bool animated);

  std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { delegate_ = d; }
  // The system's edge swipe: only its enabled flag matters here.
  std::shared_ptr<UIGestureRecognizer> interactivePopGestureRecognizer() const { return interactivePop_; }

  bool isTransitioning() const { return static_cast<bool>(pendingFinish_); }

  void loadView() override;
  void viewDidLoad() override;
  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIStatusBarStyle preferredStatusBarStyle() const override;
  bool prefersStatusBarHidden() const override;

  static constexpr NSTimeInterval kTransitionDuration = 0.35;

 protected:
  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() override;

 private:
  enum class Kind { push, pop, replace };
  void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                  std::vector<std::shared_ptr<UIViewController>> removed, Kind kind, bool animated);
  void finishPending();
  void updateBar();
  CGRect contentFrame() const;

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UINavigationBar> bar_;
  std::weak_ptr<UINavigationControllerDelegate> delegate_;
  std::shared_ptr<UIGestureRecognizer> interactivePop_;
  std::function<void()> pendingFinish_;
  // Touches wait while a screen slides, as on the platform: a second tap on
  // Back must not pop a second screen.
  bool holdsInteraction_ = false;
  uint64_t transitionId_ = 0;
  bool barHidden_ = false;
};
