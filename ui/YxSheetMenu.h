#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/controls/UITableView.h"
#include "ui/YxBaseMenu.h"

class UILabel;

// A title over a list of choices (with optional subtitles), the selected one
// marked; a row tap reports its index.
class YxSheetMenu : public YxBaseMenu, public UITableViewDataSource, public UITableViewDelegate {
 public:
  static std::shared_ptr<YxSheetMenu> initWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                                    const std::vector<std::string>& subTitles = {});
  YxSheetMenu(const std::string& title, const std::vector<std::string>& itemTitles,
              const std::vector<std::string>& subTitles);  // use initWithTitle

  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::string>& subItems() const { return subItems_; }
  uint64_t selectedItemIndex() const { return selectedItemIndex_; }
  // An index past the items marks no row; a marked row is scrolled into view.
  void setSelectedItemIndex(uint64_t index);
  // Whether a row shows the mark.
  bool isMarked(uint64_t row) const { return row == selectedItemIndex_ && row < items_.size(); }
  void setStyle(int64_t style) override;

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  static constexpr CGFloat kTitleHeight = 44;
  static constexpr CGFloat kRowHeight = 50;
  static constexpr size_t kMostRowsShown = 7;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UITableView> tableView_;
  std::vector<std::string> items_;
  std::vector<std::string> subItems_;
  uint64_t selectedItemIndex_ = UINT64_MAX;
};
