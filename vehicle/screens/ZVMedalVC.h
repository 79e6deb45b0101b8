#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UIGestureRecognizer;
class UIImageView;
class ZVUIAlertView;

// The rider's mileage medals: the two highest large in the header, the
// others two to a row, owned ones in colour. A tap tells a medal's title and
// description; an owned medal also turns.
//
// The dictionary is the profile's data: "medals" is the list of medals in tag
// order (each with "title" and "desc"), "my_medal_count" how many the rider
// owns (a number or its digits). Tag t shows the medal of level 8 - t, so the
// owned medals, counted from the first level, are the last tags.
class ZVMedalVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  static std::shared_ptr<ZVMedalVC> initWithDic(const nlohmann::json& dic);

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const nlohmann::json& contentArray() const { return contentArray_; }
  const nlohmann::json& dic() const { return dic_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  int32_t ownedMedalCount() const { return ownedMedalCount_; }

  std::vector<std::string> medalImages() const;
  std::shared_ptr<UIView> medalHeaderView();
  std::shared_ptr<UIImageView> imageViewSize(CGSize size, CGPoint center, const std::string& name, int64_t tag);
  void onClickImage(UIGestureRecognizer* tap);
  void rotationAnimation(const std::shared_ptr<UIImageView>& imageView);
  // The alert of one medal, and the turn of an owned one.
  void tellMedal(const std::shared_ptr<UIImageView>& imageView);
  bool isOwned(int64_t tag) const { return 7 - tag < ownedMedalCount_; }

  void viewDidLoad() override;

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  static constexpr int kMedalCount = 8;
  static constexpr int kRows = 3;  // tags 2 to 7, two a row
  static constexpr CGFloat kRowHeight = 110;
  static constexpr CGFloat kHeaderHeight = 280;
  static constexpr NSTimeInterval kTurnDuration = 1.0;

 private:
  std::shared_ptr<UITableView> tableView_;
  nlohmann::json contentArray_ = nlohmann::json::array();
  nlohmann::json dic_ = nlohmann::json::object();
  std::shared_ptr<ZVUIAlertView> alertView_;
  int32_t ownedMedalCount_ = 0;
};
