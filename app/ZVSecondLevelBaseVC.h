#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"
#include "vehicle/link/BLEComunicationManagerDelegate.h"

// Base of the pushed screens: the back button pops, and the HUD goes away
// with the screen.
class ZVSecondLevelBaseVC : public UIViewController, public BLEComunicationManagerDelegate {
 public:
  std::shared_ptr<UIView> navgationBarView() const { return navgationBarView_; }
  void setNavgationBarView(const std::shared_ptr<UIView>& view) { navgationBarView_ = view; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  virtual void goBackAction();
  bool shouldAutorotate() const override { return false; }

 private:
  std::shared_ptr<UIView> navgationBarView_;
};

// An empty screen the dashboard uses.
class ZVTipVC : public UIViewController {};
