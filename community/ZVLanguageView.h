#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/controls/UITableView.h"

class UIButton;
class UIImageView;
class ZVLanguageEntity;

// The essence feed's pop-up of language partitions: a panel of ticked rows
// (50 points each) under the bar's right button, and a confirm button that
// hands the chosen codes back, joined by "," in the list's order (empty:
// every partition). Touching the dimmed rest closes it without a choice.
class ZVLanguageView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  static std::shared_ptr<ZVLanguageView> initLanguageViewWithArray(
      const std::vector<std::shared_ptr<ZVLanguageEntity>>& array);
  ZVLanguageView();

  // The ticked partitions' codes.
  static std::vector<std::string> chosenCodes(const std::vector<std::shared_ptr<ZVLanguageEntity>>& array);
  void languageSureClick();

  std::function<void(const std::string& value)> languageBlock;
  const std::vector<std::shared_ptr<ZVLanguageEntity>>& array() const { return array_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<UIButton> button() const { return button_; }
  std::shared_ptr<UIView> leftView() const { return leftView_; }

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void layoutSubviews() override;

  static constexpr CGFloat kRowHeight = 50;
  static constexpr CGFloat kPanelWidth = 200;
  static constexpr const char* kTitleNotification = "ZVConstNotificationName_ZfansEssenceTitle";

 private:
  void build();

  std::vector<std::shared_ptr<ZVLanguageEntity>> array_;
  std::shared_ptr<UIView> leftView_, panel_;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIButton> button_;
  std::shared_ptr<UIImageView> imgView_;
  bool flag_ = false;
};
