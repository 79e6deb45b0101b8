/*
 * Declares the member level screen, which acts as data source and delegate of its own table. The
 * views are created in viewDidLoad and are null before it, so the getters give nothing useful
 * until the view has loaded. Two JSON objects are held apart: one handed in by a caller, the other
 * filled by the request made at each appearance.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UIGestureRecognizer;
class UIImageView;
class UILabel;

// The rider's member level: name and level title, the points owned against
// the points earned in all with a bar, the rules page, and the table of
// every level with the points it needs. Fetched each time it shows.
class ZVIntegralGradeVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  const nlohmann::json& IntegralInfoDic() const { return IntegralInfoDic_; }
  void setIntegralInfoDic(const nlohmann::json& dic);
  const nlohmann::json& myGradeDic() const { return myGradeDic_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Must run before createTableView: the table callbacks use headView_ and gradeName_.
  void createHeadView();
  void createTableView();
  // Refreshes name, badge and points from myGradeDic_; it expects the header views to exist.
  void voluationHeadView();
  void tapAction(UIGestureRecognizer* tap);
  // The address of the level rules page in the phone's language.
  static std::string rulesPageAddress();

  std::shared_ptr<UIView> headView() const { return headView_; }
  std::shared_ptr<UILabel> userNameLabel() const { return userNameLabel_; }
  std::shared_ptr<UILabel> levelTitle() const { return levelTitle_; }
  std::shared_ptr<UILabel> IntegralNumLabel() const { return IntegralNumLabel_; }
  std::shared_ptr<UIImageView> starImage() const { return starImage_; }
  std::shared_ptr<UIView> sliderViewBottom() const { return sliderViewBottom_; }
  std::shared_ptr<UIView> sliderViewUp() const { return sliderViewUp_; }
  std::shared_ptr<UIView> gradeName() const { return gradeName_; }
  std::shared_ptr<UIView> rulesButton() const { return rulesButton_; }
  std::shared_ptr<UILabel> middleHeading() const { return middleHeading_; }

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;

  // Set on rulesButton_ to identify it; tapAction does not read it.
  static constexpr int64_t kRulesTag = 309;

 private:
  // Takes both figures as text, shows them as given and parses them only to size the bar.
  void showPoints(const std::string& owned, const std::string& total);

  nlohmann::json IntegralInfoDic_ = nlohmann::json::object();
  // The last accepted reply, whole: the header fields sit at its top level and the table rows
  // under "data". It starts as an empty object, which means no rows.
  nlohmann::json myGradeDic_ = nlohmann::json::object();
  std::shared_ptr<UITableView> tableView_;
  // Returned as the table's section header, so it scrolls with the table's layout and is not added
  // to the screen's view directly.
  std::shared_ptr<UIView> headView_;
  std::shared_ptr<UILabel> userNameLabel_;
  std::shared_ptr<UILabel> levelTitle_;
  std::shared_ptr<UILabel> IntegralNumLabel_;
  std::shared_ptr<UIImageView> starImage_;
  std::shared_ptr<UIView> sliderViewBottom_;
  std::shared_ptr<UIView> sliderViewUp_;
  // The row of column headings; its bottom edge fixes the header's height.
  std::shared_ptr<UIView> gradeName_;
  std::shared_ptr<UIView> rulesButton_;
  // Kept because its frame, line count and font depend on the language.
  std::shared_ptr<UILabel> middleHeading_;
};
