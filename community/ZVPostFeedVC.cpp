/*
 * Shows a paged list of posts in a grouped table, one post per section, so a section number is
 * also an index into dataArray_. A pull-down or the paging row leads to requestData, whose reply
 * goes through handlePage into dataArray_ and then to a table reload on the main queue. page_,
 * isLoadOver_ and loadingMore_ together decide whether the paging row asks for more. Tapped posts
 * open in the single DetailVC_, which hands changed or removed records back through its block to
 * takeBack. Loading the view sends no request; the first page comes from a refresh or a direct
 * requestData call.
 */
#include "community/ZVPostFeedVC.h"

#include <algorithm>

#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "community/ZVCommunityEntries.h"
#include "community/ZVPostLook.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "ui/DataSingleton.h"
#include "ui/LoadingCell.h"
#include "ui/ZVProgressHUD.h"

namespace {
constexpr const char* kRowIdentifier = "ZVNewDynamicsTableViewCell";
}

ZVPostFeedVC::~ZVPostFeedVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

CGRect ZVPostFeedVC::tableFrame() const {
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  return CGRectMake(0, 0, size.width, size.height - 64);
}

void ZVPostFeedVC::viewDidLoad() {
  UIViewController::viewDidLoad();
  page_ = 1;
  tempMutArray_ = nlohmann::json::array();
  tableView_ = std::make_shared<UITableView>(tableFrame(), UITableViewStyleGrouped);
  tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  auto me = std::static_pointer_cast<ZVPostFeedVC>(self());
  // These pointers share ownership with the feed but point at its data source and delegate bases,
  // so no second owner of the same object is created.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
  // The feed owns the header and the header keeps this block, so a strong capture would form a
  // cycle and the feed would never be freed.
  std::weak_ptr<ZVPostFeedVC> weak = me;
  header_ = RefreshHeader::headerWithRefreshingBlock([weak] {
    auto feed = weak.lock();
    if (!feed) return;
    // Paging starts over here; handlePage moves page_ on to 2 once page 1 has arrived.
    feed->page_ = 1;
    feed->headerRefreshing();
    feed->requestData(false, true, "1");
  });
  UIScrollViewRefresh::setHeader(tableView_, header_);
  dataArray_ = nlohmann::json::array();
  DetailVC_ = std::make_shared<ZVNewDetailViewController>();
  DetailVC_->delDelegate = std::shared_ptr<ZVNewDetailViewControllerDelegate>(
      me, static_cast<ZVNewDetailViewControllerDelegate*>(this));
  tableView_->setBackgroundColor(UIColor::whiteColor());
  view()->setBackgroundColor(UIColor::whiteColor());
}

void ZVPostFeedVC::viewWillAppear(bool animated) {
  // DetailVC_ is made in viewDidLoad, which UIKit runs before this, so it can be used without a
  // null check.
  UIViewController::viewWillAppear(animated);
  // No reply target is carried from one opening of the detail to the next.
  DetailVC_->holdStr.clear();
  DetailVC_->cName.clear();
  DetailVC_->isFromZfans = false;
}

void ZVPostFeedVC::beginRefreshing() {
  if (header_) header_->beginRefreshing();
}

// Sends the page request and clears loadingMore_ on each of its three outcomes; otherwise the
// paging row would stay blocked. Only a reply reaches handlePage and reloads the table, while the
// other two just end the header's refreshing.
void ZVPostFeedVC::requestData(bool append, bool fromHeader, const std::string& page) {
  nlohmann::json params = {{"page", page},
                           {"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                           {"type", feedType()},
                           {"language", ZVHelper::getPreferredLanguage()}};
  // Extra fields replace base fields of the same name, and extraFields() must return an object,
  // since update throws on other JSON types.
  params.update(extraFields());
  std::weak_ptr<ZVPostFeedVC> weak = std::static_pointer_cast<ZVPostFeedVC>(self());
  if (append) loadingMore_ = true;
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath("Circle/Newslstpage"), "POST", params,
      [weak, append, fromHeader](const nlohmann::json& reply) {
        if (auto feed = weak.lock()) {
          // Cleared before handlePage, so that the reload it queues can let the paging row ask for
          // the following page.
          feed->loadingMore_ = false;
          feed->handlePage(reply, append, fromHeader);
        }
      },
      [weak](const NSError& error) {
        ZVProgressHUD::showErrorWithNetwork(error);
        dispatch_async(dispatch_get_main_queue(), [weak] {
          auto feed = weak.lock();
          if (!feed) return;
          feed->loadingMore_ = false;
          if (feed->header_) feed->header_->endRefreshing();
        });
      },
      // A login-state code the layer answered itself: stop waiting all the same.
      [weak] {
        dispatch_async(dispatch_get_main_queue(), [weak] {
          auto feed = weak.lock();
          if (!feed) return;
          feed->loadingMore_ = false;
          if (feed->header_) feed->header_->endRefreshing();
        });
      });
}

// Takes in one page. A reply whose code isn't "01" leaves the list, page_ and isLoadOver_ as they
// were, yet still reloads and ends the refreshing.
void ZVPostFeedVC::handlePage(const nlohmann::json& reply, bool append, bool fromHeader) {
  if (ZVPostRecord::text(reply, "code") == "01") {
    // True means that another page may be asked for, despite the name; the checks below set it
    // back to false when the list has ended.
    isLoadOver_ = true;
    // page_ holds the next page to request: after page 1 arrives it is 2, which the paging row
    // then sends.
    ++page_;
    const auto data = reply.find("data");
    const bool listed = data != reply.end() && data->is_array();
    if (!append) {
      // A successful reload without a "data" array keeps the posts already shown.
      if (listed) dataArray_ = *data;
    } else {
      if (!listed) isLoadOver_ = false;
      // An appending request marked as coming from the header adds no posts and only ends the
      // refreshing.
      if (fromHeader) {
        std::weak_ptr<ZVPostFeedVC> weak = std::static_pointer_cast<ZVPostFeedVC>(self());
        dispatch_async(dispatch_get_main_queue(), [weak] {
          if (auto feed = weak.lock(); feed && feed->header_) feed->header_->endRefreshing();
        });
      } else if (listed) {
        tempMutArray_ = *data;
        for (const auto& post : tempMutArray_) dataArray_.push_back(post);
      }
    }
    // The reply's "page" of 0 ends the paging. A missing or non-numeric "page" also reads as 0, so
    // it ends the paging too.
    if (ZVPostRecord::integer(reply, "page") == 0) isLoadOver_ = false;
  }
  reloadAndEndRefreshing();
}

void ZVPostFeedVC::reloadAndEndRefreshing() {
  std::weak_ptr<ZVPostFeedVC> weak = std::static_pointer_cast<ZVPostFeedVC>(self());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto feed = weak.lock();
    if (!feed) return;
    feed->tableView_->reloadData();
    if (feed->header_) feed->header_->endRefreshing();
  });
}

// ---- Table ----------------------------------------------------------------

int64_t ZVPostFeedVC::numberOfSectionsInTableView(UITableView*) {
  const size_t n = dataArray_.size();
  // With 9 posts there are 9 sections; with 10 there are 11, and section 10 is the paging row.
  // Code that takes a section as a post index must therefore check it against dataArray_.size().
  return static_cast<int64_t>(n > kPagingAfter ? n + 1 : n);
}

int64_t ZVPostFeedVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> ZVPostFeedVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                             NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  if (section >= dataArray_.size()) {
    auto cell = DataSingleton::Instance()->getLoadMoreCell(tableView, !isLoadOver_, NSLocalizedString("z_fans_no_more"),
                                                           NSLocalizedString("Loading"), isLoadOver_);
    // Showing the paging row asks for the next page while there is one.
    if (isLoadOver_ && !loadingMore_) {
      std::weak_ptr<ZVPostFeedVC> weak = std::static_pointer_cast<ZVPostFeedVC>(self());
      // Set before the request is queued, so that the table asking for this cell again meanwhile
      // doesn't queue a second request for the same page. page_ is read when the block runs, not
      // now.
      loadingMore_ = true;
      dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto feed = weak.lock()) feed->requestData(true, false, std::to_string(feed->page_));
      });
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ZVNewDynamicsTableViewCell>(tableView->dequeueReusableCellWithIdentifier(kRowIdentifier));
  if (!cell) cell = ZVNewDynamicsTableViewCell::init(kRowIdentifier);
  // A reused cell gets its delegate and record anew, since it may last have shown another post.
  cell->setDelegate(std::shared_ptr<ZVNewDynamicsTableViewCellDelegate>(
      std::static_pointer_cast<ZVPostFeedVC>(self()), static_cast<ZVNewDynamicsTableViewCellDelegate*>(this)));
  cell->getDataDic(dataArray_[section], true, isEssence());
  return cell;
}

CGFloat ZVPostFeedVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  if (section >= dataArray_.size()) return 44;
  return ZVNewDynamicsTableViewCell::heightForRecord(dataArray_[section]);
}

// A grouped UITableView takes 0 as its default header height, so a tiny height is what closes the
// gap above each post.
CGFloat ZVPostFeedVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 0.01; }

CGFloat ZVPostFeedVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 1; }

// Draws the one-point grey line between posts, as the table's own separators are turned off in
// viewDidLoad.
std::shared_ptr<UIView> ZVPostFeedVC::tableViewViewForFooterInSection(UITableView*, int64_t) {
  auto footer = std::make_shared<UIView>(CGRectMake(0, 0, ZVPostLook::screenWidth(), 1));
  footer->setBackgroundColor(UIColor::colorWithRed(235 / 255.0, 235 / 255.0, 235 / 255.0, 1));
  return footer;
}

void ZVPostFeedVC::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  // A tap on the paging row falls outside the posts and does nothing.
  if (indexPath.section() < static_cast<int64_t>(dataArray_.size())) openDetail(indexPath.section());
}

CGFloat ZVPostFeedVC::comTableSizeWithNSString(const std::string& text) {
  return ZVNewDynamicsTableViewCell::comTableSizeWithNSString(text);
}

// ---- Rows and the detail ----------------------------------------------------

std::shared_ptr<UINavigationController> ZVPostFeedVC::pushingNavigation() {
  // The feeds are pages of the community home and push on its stack.
  if (auto navigation = navigationController()) return navigation;
  if (auto home = parentViewController()) return home->navigationController();
  return nullptr;
}

void ZVPostFeedVC::pushControllerWithZfansUID(const std::string& uid) {
  ZVCommunityEntries::pushUserPage(pushingNavigation(), uid);
}

// Passes -1 as the section, so a record without an "id" changes no post here.
void ZVPostFeedVC::rereshControllerWithCell(ZVNewDynamicsTableViewCell*, const nlohmann::json& record) {
  takeBack(record, false, -1);
  tableView_->reloadData();
}

void ZVPostFeedVC::pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell) {
  auto indexPath = tableView_->indexPathForCell(cell);
  // The table gives no index path for a cell it isn't showing, and then nothing opens.
  if (!indexPath) return;
  openDetail(indexPath->section());
}

// The passed info is ignored; the detail gets the record held in dataArray_.
void ZVPostFeedVC::pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell, const nlohmann::json&) {
  pushDetailVCWithWithCell(cell);
}

// Does nothing for an index outside the posts or without a navigation controller to push on. The
// record is set before the push so that the detail has it when its view loads or appears.
void ZVPostFeedVC::openDetail(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(dataArray_.size())) return;
  auto navigation = pushingNavigation();
  if (!navigation) return;
  DetailVC_->dataDic = dataArray_[static_cast<size_t>(index)];
  navigation->pushViewController(DetailVC_, true);
  comeIntoZFANSVCWithRefreshBlockIndexPath(index);
}

// Replaces the block at each opening, because the one detail screen is reused and the block must
// carry the section of the post now open. The weak capture avoids a cycle, as the feed owns
// DetailVC_.
void ZVPostFeedVC::comeIntoZFANSVCWithRefreshBlockIndexPath(int64_t section) {
  std::weak_ptr<ZVPostFeedVC> weak = std::static_pointer_cast<ZVPostFeedVC>(self());
  DetailVC_->block = [weak, section](const nlohmann::json& record, bool removed) {
    auto feed = weak.lock();
    if (!feed) return;
    feed->takeBack(record, removed, section);
    dispatch_async(dispatch_get_main_queue(), [weak] {
      if (auto feed = weak.lock()) feed->tableView_->reloadData();
    });
  };
}

// If a post opened at section 4 has moved to 6 after a reload, entry 6 is the one replaced or
// erased. The opened section is used only for a record with no "id" and only while it is in range;
// a record with an unknown "id" is dropped, so it can't overwrite another post. The caller must
// reload the table afterwards.
void ZVPostFeedVC::takeBack(const nlohmann::json& record, bool removed, int64_t openedSection) {
  // Found by "id": the list may have been reloaded since the post was opened.
  int64_t index = ZVPostRecord::indexOfId(dataArray_, ZVPostRecord::text(record, "id"));
  if (index < 0 && openedSection >= 0 && openedSection < static_cast<int64_t>(dataArray_.size()) &&
      ZVPostRecord::text(record, "id").empty()) {
    index = openedSection;
  }
  if (index < 0) return;
  if (removed) dataArray_.erase(dataArray_.begin() + index);
  else dataArray_[static_cast<size_t>(index)] = record;
}

// Reloads from page 1 instead of removing the post locally, as the call doesn't say which post is
// gone.
void ZVPostFeedVC::pushControllerIfDynamicDeleted() { beginRefreshing(); }
