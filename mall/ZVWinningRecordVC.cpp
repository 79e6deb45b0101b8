/*
 * Lists the prize records and sends the chosen one to the confirm screen. viewDidLoad builds the
 * table and the request object; each viewWillAppear then asks for the records, and the reply
 * replaces dataArry_ and reloads the table. The table reads section n from dataArry_[n], and its
 * cells call back through blocks into receive or a reload. Those blocks and the reply hold the
 * screen weakly, so a late call finds it gone and does nothing.
 */
#include "mall/ZVWinningRecordVC.h"

#include "api/ZVHttpRequest.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVPrizeRecordModel.h"
#include "mall/ZVTotlePrizeRecordModel.h"
#include "mall/ZVWinningRecordCell.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationController.h"

namespace {

constexpr const char* kWinningCell = "ZVWinningRecordCell";

}  // namespace

void ZVWinningRecordVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("m_winning_records"));
  view()->setBackgroundColor(ZVMallStyle::grey(239));
  httpRequest_ = ZVHttpRequest::init();
  const CGFloat W = ZVMallStyle::screenWidth();
  recordTableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, W, ZVMallStyle::screenHeight() - 64),
                                                   UITableViewStyle::Grouped);
  recordTableView_->setBackgroundColor(ZVMallStyle::grey(239));
  recordTableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  recordTableView_->registerClass([](const std::string& id) { return std::make_shared<ZVWinningRecordCell>(id); },
                                  kWinningCell);
  auto me = std::static_pointer_cast<ZVWinningRecordVC>(self());
  // Aliasing pointers: they share the screen's ownership count but point at its data source or
  // delegate base, which may lie at another address than the screen.
  recordTableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  recordTableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(recordTableView_);
}

void ZVWinningRecordVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  std::weak_ptr<ZVWinningRecordVC> weak = std::static_pointer_cast<ZVWinningRecordVC>(self());
  // A failure is ignored: the list of the last reply stays on screen.
  httpRequest_->prizeRecordsuccess(
      [weak](const std::shared_ptr<ZVTotlePrizeRecordModel>& model) {
        auto me = weak.lock();
        if (!me) return;
        // Replaces the list instead of adding to it, so coming back from the confirm screen does
        // not list the records twice.
        me->dataArry_ = zv::ModelMapper::objectArrayWithKeyValuesArray<ZVPrizeRecordModel>(model->data);
        me->recordTableView_->reloadData();
      },
      [](const NSError&) {});
}

void ZVWinningRecordVC::receive(const std::shared_ptr<ZVPrizeRecordModel>& record) {
  if (!record || !navigationController()) return;
  auto confirm = std::make_shared<ZVConfirmOrderVC>();
  confirm->setRecordType(1);
  confirm->setProductId(record->product_id);
  confirm->setRecordId(record->record_id);
  confirm->setIsFromPrizeVC(true);
  navigationController()->pushViewController(confirm, true);
}

int64_t ZVWinningRecordVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(dataArry_.size()); }

int64_t ZVWinningRecordVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> ZVWinningRecordVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                   NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVWinningRecordCell>(tableView->dequeueReusableCellWithIdentifier(kWinningCell, indexPath));
  if (!cell) return nullptr;
  // Cast to unsigned, a negative section becomes huge and fails the size test too.
  const auto section = static_cast<size_t>(indexPath.section());
  if (section < dataArry_.size()) cell->setModel(dataArry_[section]);
  // Weak: the table's cells must not keep the screen alive.
  std::weak_ptr<ZVWinningRecordVC> weak = std::static_pointer_cast<ZVWinningRecordVC>(self());
  cell->recordBlock = [weak](const std::shared_ptr<ZVPrizeRecordModel>& record) {
    if (auto me = weak.lock()) me->receive(record);
  };
  cell->isShowBlock = [weak] {
    // The reload asks for the heights again, and heightFor works from the isSelected flag that the
    // toggle turned.
    if (auto me = weak.lock()) me->recordTableView_->reloadData();
  };
  return cell;
}

CGFloat ZVWinningRecordVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  return section < dataArry_.size() ? ZVWinningRecordCell::heightFor(*dataArry_[section]) : 0;
}

// With the footer's 5 this leaves 10 points between two records: 5 under one and 5 over the next.
CGFloat ZVWinningRecordVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 5; }

CGFloat ZVWinningRecordVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 5; }
