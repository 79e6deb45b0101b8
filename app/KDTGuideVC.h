#pragma once

#include <memory>

#include "platform/kits/intro/IntroPagesView.h"
#include "platform/uikit/UIViewController.h"

// The first-start guide: intro pages, then the real first screen.
class KDTGuideVC : public UIViewController, public IntroPagesViewDelegate {
 public:
  void viewDidAppear(bool animated) override;
  void showIntroWithCustomView();
  void introDidFinish(IntroPagesView* introView) override;
  // Chooses the first screen by "zv_uid" and installs it, on the main queue
  // after the caller returns.
  void goToRootVC(const void* sender);

  bool prefersStatusBarHidden() const override { return true; }
  UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyle::Default; }
  bool shouldAutorotate() const override { return false; }

  std::shared_ptr<IntroPagesView> introView() const { return introView_.lock(); }

 private:
  std::weak_ptr<IntroPagesView> introView_;
};
