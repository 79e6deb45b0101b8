#pragma once

#include <memory>

#include "community/ZVPostFeedVC.h"

class ZVSendDynamicVC;

// The newest posts of the whole community, with the search entry above them;
// it opens the compose screen.
class ZVZFunViewController : public ZVPostFeedVC {
 public:
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // Opens the compose screen; a successful post reloads page 1.
  void zbuttonAction();
  // Opens the community search.
  void tapGesture();

  std::shared_ptr<ZVSendDynamicVC> sendVC() const { return sendVC_; }
  std::shared_ptr<UIView> heardView() const { return heardView_; }

 protected:
  std::string feedType() const override { return "2"; }

 private:
  std::shared_ptr<ZVSendDynamicVC> sendVC_;
  std::shared_ptr<UIView> heardView_;
};
