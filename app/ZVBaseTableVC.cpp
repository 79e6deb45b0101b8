#include "app/ZVBaseTableVC.h"

#include "platform/kits/refresh/RefreshKit.h"

std::shared_ptr<ZVBaseTableView> ZVBaseTableVC::tableView() {
  if (tableView_) return tableView_;
  auto host = view();
  if (tableView_) return tableView_;  // made by viewDidLoad while the view loaded
  tableView_ = std::make_shared<ZVBaseTableView>(host->bounds(), UITableViewStyle::Plain);
  auto me = self();
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  host->addSubview(tableView_);
  return tableView_;
}

void ZVBaseTableVC::addRefreashHeader(bool header, bool addFooter) {
  auto table = tableView();
  std::weak_ptr<UIViewController> weak = self();
  if (header) {
    UIScrollViewRefresh::setHeader(table, RefreshHeader::headerWithRefreshingBlock([weak] {
                                     if (auto me = std::dynamic_pointer_cast<ZVBaseTableVC>(weak.lock())) {
                                       me->loadNewData(true);
                                     }
                                   }));
  }
  if (addFooter) {
    UIScrollViewRefresh::setFooter(table, RefreshFooter::footerWithRefreshingBlock([weak] {
                                     if (auto me = std::dynamic_pointer_cast<ZVBaseTableVC>(weak.lock())) {
                                       me->loadNewData(false);
                                     }
                                   }));
  }
}

std::shared_ptr<RefreshHeader> ZVBaseTableVC::refreshHeader() { return UIScrollViewRefresh::header(tableView_); }

std::shared_ptr<RefreshFooter> ZVBaseTableVC::refreshFooter() { return UIScrollViewRefresh::footer(tableView_); }
