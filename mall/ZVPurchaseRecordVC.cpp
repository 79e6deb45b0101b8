/*
 * Loads the rider's exchanges and shows them in a grouped table, one section for each record. The
 * request starts at the end of viewDidLoad; its reply fills dataArray_ and reloads the table.
 * Section numbers index dataArray_ directly, so a change to the array needs a reload. Tapping a
 * cell's detail band changes its record and reloads too, which has the heights worked out again.
 */
#include "mall/ZVPurchaseRecordVC.h"

#include "api/ZVHttpRequest.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVPurchaseRecordCell.h"
#include "mall/ZVRecordModel.h"
#include "mall/ZVRecordTotleModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"

namespace {

constexpr const char* kPurchaseCell = "ZVPurchaseRecordCell";

}  // namespace

void ZVPurchaseRecordVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("兑换记录"));
  view()->setBackgroundColor(UIColor::whiteColor());
  const CGFloat W = ZVMallStyle::screenWidth();
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, W, ZVMallStyle::screenHeight() - 64),
                                             UITableViewStyle::Grouped);
  tableView_->setBackgroundColor(ZVMallStyle::grey(239));
  tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  tableView_->registerClass([](const std::string& id) { return std::make_shared<ZVPurchaseRecordCell>(id); },
                            kPurchaseCell);
  // The pointers below share the controller's ownership count but point at its data source and
  // delegate bases.
  auto me = std::static_pointer_cast<ZVPurchaseRecordVC>(self());
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
  requestRecordData();
}

void ZVPurchaseRecordVC::requestRecordData() {
  // Held weakly so that a reply arriving after the screen has gone is dropped instead of keeping
  // the controller alive.
  std::weak_ptr<ZVPurchaseRecordVC> weak = std::static_pointer_cast<ZVPurchaseRecordVC>(self());
  ZVHttpRequest().integralRecordRequestSuccess(
      [weak](const std::shared_ptr<ZVRecordTotleModel>& model) {
        auto me = weak.lock();
        if (!me) return;
        // Code 1 replaces the whole array. Another code shows the reply's desc and leaves the
        // earlier records in place.
        if (model->code == 1) {
          me->dataArray_ = zv::ModelMapper::objectArrayWithKeyValuesArray<ZVRecordModel>(model->exchange_record);
        } else {
          ZVProgressHUD::showErrorWithStatus(NSString::stringWithFormat("%@", model->desc));
        }
        me->tableView_->reloadData();
      },
      [](const NSError&) {});
}

int64_t ZVPurchaseRecordVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(dataArray_.size()); }

int64_t ZVPurchaseRecordVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> ZVPurchaseRecordVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                    NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVPurchaseRecordCell>(tableView->dequeueReusableCellWithIdentifier(kPurchaseCell, indexPath));
  if (!cell) return nullptr;
  const auto section = static_cast<size_t>(indexPath.section());
  // A reused cell still holds its former record until this call replaces it.
  if (section < dataArray_.size()) cell->cellSetModel(dataArray_[section]);
  // The table holds the cell and the controller holds the table, so a strong pointer in the block
  // would close an ownership cycle.
  std::weak_ptr<ZVPurchaseRecordVC> weak = std::static_pointer_cast<ZVPurchaseRecordVC>(self());
  cell->isShowBlock = [weak] {
    if (auto me = weak.lock()) me->tableView_->reloadData();
  };
  return cell;
}

CGFloat ZVPurchaseRecordVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  // Besides giving the height, this stores the note's height in the record, where cellSetModel
  // later reads it.
  return section < dataArray_.size() ? ZVPurchaseRecordCell::heightFor(*dataArray_[section]) : 0;
}

// Grouped tables take 0 as a request for the default header height, so a tiny positive value is
// used to hide it.
CGFloat ZVPurchaseRecordVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 0.01; }

CGFloat ZVPurchaseRecordVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 10; }

void ZVPurchaseRecordVC::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  if (section >= dataArray_.size() || !navigationController()) return;
  auto detail = std::make_shared<ZVGoodsDetailedVC>();
  detail->setProductID(dataArray_[section]->product_id);
  navigationController()->pushViewController(detail, true);
}
