#pragma once

#include "community/ZVPostFeedVC.h"

// The signed-in rider's own posts.
class ZVMineFunViewController : public ZVPostFeedVC {
 public:
  void viewDidLoad() override;
  // A reload without a list empties it (a rider without posts sees none),
  // and "page" 0 or missing ends paging whatever the code.
  void handlePage(const nlohmann::json& reply, bool append, bool fromHeader) override;

 protected:
  std::string feedType() const override { return "3"; }
};
