#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseTableVC.h"

// A plain list of light styles to choose one from. A tap reports the chosen
// style (its index and text) through `block` and goes back; leaving in any
// way reports through `removeBlock`.
class ZVLightStyleVC : public ZVBaseTableVC {
 public:
  using Block = std::function<void(uint64_t index, const std::string& style)>;
  using RemoveBlock = std::function<void()>;

  const std::vector<std::string>& ItemArray() const { return ItemArray_; }
  void setItemArray(std::vector<std::string> items) { ItemArray_ = std::move(items); }
  // The style shown ticked.
  void setSelectedIndex(int64_t index) { selected_ = index; }
  void setBlock(Block block) { block_ = std::move(block); }
  void setRemoveBlock(RemoveBlock block) { removeBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void tapAction();

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  std::vector<std::string> ItemArray_;
  std::vector<std::string> dataArray;
  int64_t selected_ = -1;
  Block block_;
  RemoveBlock removeBlock_;
  bool chosen_ = false;
};
