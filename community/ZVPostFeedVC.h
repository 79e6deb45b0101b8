#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "community/ZVNewDetailViewController.h"
#include "community/ZVNewDynamicsTableViewCell.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/controls/UITableView.h"

class RefreshHeader;

// What the three feeds of the community home share: one post per table
// section, a paging row after ten or more posts, pages of "Circle/Newslstpage"
// through the older request layer with a pull-down header, the post row's and
// the detail's delegate calls, and the one detail screen the feed reuses.
class ZVPostFeedVC : public UIViewController,
                     public UITableViewDataSource,
                     public UITableViewDelegate,
                     public ZVNewDynamicsTableViewCellDelegate,
                     public ZVNewDetailViewControllerDelegate {
 public:
  ~ZVPostFeedVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The page request: a reload (append false) or a further page.
  virtual void requestData(bool append, bool fromHeader, const std::string& page);
  // Handles a page's reply as the newest and essence feeds do; the mine feed differs.
  virtual void handlePage(const nlohmann::json& reply, bool append, bool fromHeader);
  void comeIntoZFANSVCWithRefreshBlockIndexPath(int64_t section);
  // Begins the header's refreshing, which reloads page 1.
  void beginRefreshing();

  const nlohmann::json& dataArray() const { return dataArray_; }
  int page() const { return page_; }
  bool isLoadOver() const { return isLoadOver_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<RefreshHeader> header() const { return header_; }
  std::shared_ptr<ZVNewDetailViewController> DetailVC() const { return DetailVC_; }

  // Table
  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  static CGFloat comTableSizeWithNSString(const std::string& text);

  // Row and detail delegate calls
  void pushControllerWithZfansUID(const std::string& uid) override;
  void rereshControllerWithCell(ZVNewDynamicsTableViewCell* cell, const nlohmann::json& record) override;
  void pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell) override;
  void pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell, const nlohmann::json& info) override;
  void pushControllerIfDynamicDeleted() override;

  // The last section, after ten or more posts, holds the paging row.
  static constexpr size_t kPagingAfter = 9;

 protected:
  // "type" of the page request: "2" newest, "1" essence, "3" mine.
  virtual std::string feedType() const = 0;
  // Fields beyond page, uid, type and language.
  virtual nlohmann::json extraFields() const { return nlohmann::json::object(); }
  // Runs with each pull-down refresh, before page 1 is asked for.
  virtual void headerRefreshing() {}
  // Whether rows show the stick label.
  virtual bool isEssence() const { return false; }
  // Where the post list is on the feed's own view.
  virtual CGRect tableFrame() const;
  // Opens the detail of the post at the index, with a reply target from a comment line.
  void openDetail(int64_t index);
  std::shared_ptr<UINavigationController> pushingNavigation();
  // Replaces the post with this "id", or removes it; a record whose post is no longer listed changes nothing.
  void takeBack(const nlohmann::json& record, bool removed, int64_t openedSection);
  void reloadAndEndRefreshing();

  nlohmann::json dataArray_ = nlohmann::json::array();
  nlohmann::json tempMutArray_ = nlohmann::json::array();
  int page_ = 1;
  bool isLoadOver_ = false;
  bool loadingMore_ = false;
  int64_t count_ = 0, messageCount_ = 0;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<RefreshHeader> header_;
  std::shared_ptr<ZVNewDetailViewController> DetailVC_;
};
