/*
 * Shows the points balance in a coloured band with a table of point changes below it. viewDidLoad
 * prepares empty data and builds the views, then every appearance requests the records again. An
 * accepted reply fills the row array and the balance, after which the table reloads and pulls its
 * rows from that array through the data source methods. The band's height is shared by the
 * heading, the coin's position and the table's top, so these move together. A bar button opens the
 * rules page.
 */
#include "mall/ZVExchangeRecordVC.h"

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "mall/ZVExchangeRecordCell.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVMallWebPages.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"

namespace {

constexpr const char* kExchangeRecordVCCell = "ZVExchangeRecordCell";

// 286 units when the screen is 540 wide, and in proportion otherwise.
CGFloat bandHeight() { return ZVMallStyle::screenWidth() * 286 / 540; }

}  // namespace

void ZVExchangeRecordVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  setTitle(NSLocalizedString("m_my_Zpoints"));
  // The button's handler holds the controller weakly, because a strong hold would let the
  // controller keep itself alive through its own navigation item.
  std::weak_ptr<ZVExchangeRecordVC> weak = std::static_pointer_cast<ZVExchangeRecordVC>(self());
  navigationItem()->setRightBarButtonItem(ZVHelper::sharedManager()->UIBarLeft(UIImage::imageNamed("question"), [weak] {
    if (auto me = weak.lock()) me->grtMoneyRule();
  }));
  // Both containers are set before the views are built: the heading looks up its balance in dic_,
  // which is still empty at that point, so it starts at "0".
  dataArry_ = nlohmann::json::array();
  dic_ = nlohmann::json::object();
  createHeadView();
  // Built before the table, so the section header exists by the time the table asks for it.
  createTableHeadView();
  createTableView();
}

void ZVExchangeRecordVC::createHeadView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat band = bandHeight();
  headView_ = std::make_shared<UIView>(CGRectMake(0, 64, W, band));
  headView_->setBackgroundColor(UIColor::colorWithRed(0, 119 / 255.0, 155 / 255.0, 1));
  view()->addSubview(headView_);
  zpointsLabel_ = std::make_shared<UILabel>(CGRectMake(0, band / 3, W, band / 3));
  zpointsLabel_->setFont(UIFont::fontWithName("DINCond-Medium", 75));
  zpointsLabel_->setTextColor(UIColor::whiteColor());
  zpointsLabel_->setTextAlignment(NSTextAlignment::Center);
  headView_->addSubview(zpointsLabel_);
  zpointView_ = std::make_shared<UIImageView>(CGRectMake(0, band / 3 + 5, W * 24 / 540, W * 24 / 540));
  zpointView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  headView_->addSubview(zpointView_);
  const auto balance = dic_.find("my_zpoints");
  showBalance(balance != dic_.end() && balance->is_string() ? balance->get<std::string>() : "0");
}

void ZVExchangeRecordVC::showBalance(const std::string& balance) {
  zpointsLabel_->setText(balance);
  // The coin follows the centred number.
  const CGFloat band = bandHeight();
  // The width limit is far larger than any screen so that the number is measured on one line and
  // does not wrap.
  const CGSize text = NSAttributedString(balance, {{NSFontAttributeName, zpointsLabel_->font()}})
                          .boundingRectWithSize(CGSizeMake(100000, band / 3), NSStringDrawingUsesLineFragmentOrigin)
                          .size;
  CGRect coin = zpointView_->frame();
  // Text of width t centred on a screen of width W ends at (W + t) / 2. With W 540 and t 100 the
  // coin's left edge is at 320, just where the number stops.
  coin.origin = CGPointMake((text.width + ZVMallStyle::screenWidth()) / 2, band / 3 + 5);
  zpointView_->setFrame(coin);
}

void ZVExchangeRecordVC::createTableHeadView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  tableHeadView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, W * 81 / 540));
  tableHeadView_->setBackgroundColor(UIColor::whiteColor());
  auto label = std::make_shared<UILabel>(CGRectMake(0, W * 28 / 540, W, W * 21 / 540));
  label->setTextAlignment(NSTextAlignment::Center);
  label->setTextColor(UIColor::colorWithWhite(124 / 255.0, 1));
  label->setText(NSLocalizedString("m_Zpoints_Details"));
  tableHeadView_->addSubview(label);
}

void ZVExchangeRecordVC::createTableView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat band = bandHeight();
  // Fills what is left under the band. On a 540 by 960 screen the band is 286, so the table starts
  // at 350 and is 610 high.
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64 + band, W, ZVMallStyle::screenHeight() - band - 64),
                                             UITableViewStyle::Grouped);
  tableView_->setBackgroundColor(UIColor::whiteColor());
  tableView_->registerClass(
      [](const std::string& id) { return std::make_shared<ZVExchangeRecordCell>(UITableViewCellStyle::Value1, id); },
      kExchangeRecordVCCell);
  auto me = std::static_pointer_cast<ZVExchangeRecordVC>(self());
  // These pointers share ownership with me but point at the interface part of this object, which
  // the cast selects.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
}

void ZVExchangeRecordVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  requestData();
}

void ZVExchangeRecordVC::requestData() {
  // The reply handler owns the controller, so the labels and table it touches still exist if the
  // screen is closed before the answer comes.
  auto me = std::static_pointer_cast<ZVExchangeRecordVC>(self());
  ZVHttpRequest().getUserMoneyExchangeRecordSuccess(
      [me](const nlohmann::json& reply) {
        // Emptied before the code is checked, so a refused reply leaves no rows, while the balance
        // and dic_ keep their earlier values.
        me->dataArry_ = nlohmann::json::array();
        if (reply.is_object() && reply.value("code", nlohmann::json()) == "01") {
          const auto data = reply.find("data");
          if (data != reply.end() && data->is_array()) me->dataArry_ = *data;
          me->dic_ = reply;
          const auto balance = reply.find("my_zpoints");
          // Only a JSON string counts as a balance; a missing or numeric one shows "0".
          me->showBalance(balance != reply.end() && balance->is_string() ? balance->get<std::string>() : "0");
        }
        // Runs for refused replies too, since the array has changed and the table's row count must
        // agree with it.
        me->tableView_->reloadData();
      },
      nullptr);
}

std::string ZVExchangeRecordVC::rulesPageAddress() { return ZVMallWebPages::address(ZVMallWebPages::kPointsRules); }

void ZVExchangeRecordVC::grtMoneyRule() {
  ZVMallWebPages::open(navigationController(), rulesPageAddress(), NSLocalizedString("m_Zpoints_Rule"));
}

int64_t ZVExchangeRecordVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  // size() also counts the members of an object and gives 1 for a plain value, so only an array
  // may supply rows.
  return dataArry_.is_array() ? static_cast<int64_t>(dataArry_.size()) : 0;
}

std::shared_ptr<UITableViewCell> ZVExchangeRecordVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                    NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVExchangeRecordCell>(tableView->dequeueReusableCellWithIdentifier(kExchangeRecordVCCell, indexPath));
  if (!cell) return nullptr;
  const auto row = static_cast<size_t>(indexPath.row());
  // Indexing a JSON array past its end would grow it with nulls, so the bound is tested first. The
  // empty object makes the cell clear its labels.
  cell->initWithData(row < dataArry_.size() ? dataArry_[row] : nlohmann::json::object());
  return cell;
}

CGFloat ZVExchangeRecordVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) {
  return ZVMallStyle::screenWidth() * 93 / 540;
}

CGFloat ZVExchangeRecordVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) {
  // Must stay equal to the height given to tableHeadView_ in createTableHeadView.
  return ZVMallStyle::screenWidth() * 81 / 540;
}

std::shared_ptr<UIView> ZVExchangeRecordVC::tableViewViewForHeaderInSection(UITableView*, int64_t) {
  // The same view is returned whatever the section. A view has one parent at a time, so a second
  // section would need a header of its own.
  return tableHeadView_;
}

CGFloat ZVExchangeRecordVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0; }
