/*
 * Shows a two-row table: one row leads to the handle calibration, the other carries a switch for
 * the handle mode. What the mode row shows is read from ZVCmdMap whenever the table reloads, and
 * vehicle replies trigger such reloads, so the register mirror and not the switch is the source of
 * truth. Both actions ask for confirmation first. A confirmed calibration goes through lockWait_,
 * whose callback either reports failure or pushes the calibration screen; a confirmed mode change
 * is written and then read back.
 */
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"

#include <cfloat>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVLockWait.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVTessarHandleCalibrateVC.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {
// Shared by the footer's height calculation and its label frame; if the two used different insets,
// the text would be measured for a width it does not get.
constexpr CGFloat kFooterInset = 15;
}

// Polls 0.2 seconds apart, 25 of them, give a limit of 5 seconds.
ZVTessarHandleSettingsVC::ZVTessarHandleSettingsVC()
    : lockWait_(std::make_shared<ZVLockWait>(kLockPollInterval, kLockPollInterval * kLockPollTicks)) {}

ZVTessarHandleSettingsVC::~ZVTessarHandleSettingsVC() { lockWait_->cancel(); }

std::shared_ptr<NSTimer> ZVTessarHandleSettingsVC::lockstateTimer() const { return lockWait_->timer(); }

void ZVTessarHandleSettingsVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("zv_robot_settings_handler_settings_tessar"));
  // The order matters: the cell and selection code treat row 0 as calibration and the other row as
  // the mode switch.
  handArray_ = {NSLocalizedString("zv_robot_settings_handler_calibration_tessar"),
                NSLocalizedString("zv_robot_settings_handler_mode_switch_tessar")};
  tableView_ = ZVMenuTable(this);
  // UIKit replaces a zero header height in a grouped table with its default spacing; DBL_MIN is
  // positive yet too small to see.
  tableView_->setTableHeaderView(std::make_shared<UIView>(CGRectMake(0, 0, 0, DBL_MIN)));
  view()->addSubview(tableView_);

  carrySwitch_ = ZVSettingSwitch(this, &ZVTessarHandleSettingsVC::switchAction);
  speedLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 120, 20));
  speedLabel->setFont(UIFont::systemFontOfSize(13));
  speedLabel->setTextColor(ZVStyle::secondaryText());
}

void ZVTessarHandleSettingsVC::viewWillAppear(bool animated) { ZVSecondLevelBaseVC::viewWillAppear(animated); }

void ZVTessarHandleSettingsVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // Draws from the values already mirrored, so the page has content before the replies to the
  // reads below arrive.
  tableView_->reloadData();
  ZVRobotAdaptor::robotSendReadCmd(kHandleMode, 2);
  // The status word second, after the link's usual short pause.
  std::weak_ptr<ZVTessarHandleSettingsVC> weak = std::static_pointer_cast<ZVTessarHandleSettingsVC>(self());
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
    if (weak.lock()) ZVRobotAdaptor::readCmd();
  });
  ZVObserveVehicleReplies(this, &ZVTessarHandleSettingsVC::ZVHandReadFunction);
}

// Also runs when the calibration screen is pushed over this one, so neither the observer nor the
// lock wait goes on behind it.
void ZVTessarHandleSettingsVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
  stopChecklockStateTimer();
}

// Redraws from the mirror; the null check covers a call before viewDidLoad() has made the table.
void ZVTessarHandleSettingsVC::ZVHandReadFunction() {
  if (tableView_) tableView_->reloadData();
}

// ---- table -------------------------------------------------------------------

int64_t ZVTessarHandleSettingsVC::numberOfSectionsInTableView(UITableView*) { return 1; }

int64_t ZVTessarHandleSettingsVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(handArray_.size());
}

CGFloat ZVTessarHandleSettingsVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 65; }

CGFloat ZVTessarHandleSettingsVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return DBL_MIN; }

std::string ZVTessarHandleSettingsVC::tableViewTitleForFooterInSection(UITableView*, int64_t) {
  return NSLocalizedString("zv_robot_settings_handler_mode_tips_tessar");
}

// The 16 is the label's 8 points above and 8 below. For a table 320 wide the text is measured at
// 290, and a text height of 32 gives a footer of 48. The font size 13 must match the label's.
CGFloat ZVTessarHandleSettingsVC::tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) {
  const CGFloat width = tableView->bounds().size.width - 2 * kFooterInset;
  return 16 + ZVHelper::labelHeightForString(tableViewTitleForFooterInSection(tableView, section), width, 13);
}

std::shared_ptr<UIView> ZVTessarHandleSettingsVC::tableViewViewForFooterInSection(UITableView* tableView,
                                                                                 int64_t section) {
  const CGFloat width = tableView->bounds().size.width;
  const CGFloat height = tableViewHeightForFooterInSection(tableView, section);
  auto footer = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
  auto label = std::make_shared<UILabel>(CGRectMake(kFooterInset, 8, width - 2 * kFooterInset, height - 16));
  label->setNumberOfLines(0);
  label->setFont(UIFont::systemFontOfSize(13));
  label->setTextColor(ZVStyle::secondaryText());
  label->setText(tableViewTitleForFooterInSection(tableView, section));
  footer->addSubview(label);
  return footer;
}

// Cells are recycled, so a cell that last showed the mode row may come back for row 0; that branch
// therefore clears the accessory view and the detail text.
std::shared_ptr<UITableViewCell> ZVTessarHandleSettingsVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                         NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("cell");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "cell");
  const auto row = indexPath.row();
  // Guards the index into handArray_; a row out of range gets the cell without new content.
  if (row < 0 || row >= static_cast<int64_t>(handArray_.size())) return cell;
  cell->textLabel()->setText(handArray_[static_cast<size_t>(row)]);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(13));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  if (row == 0) {
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    cell->detailTextLabel()->setText("");
  } else {
    // Any nonzero register value counts as carrying.
    const bool carrying = ZVCmdMap[kHandleMode] != 0;
    // In UIKit, setting the switch from code does not fire its action, so a reload does not bring
    // up the confirmation alert.
    carrySwitch_->setOn(carrying);
    cell->setAccessoryView(carrySwitch_);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // The text reaches the screen through the cell's detail label, which copies it from
    // speedLabel.
    speedLabel->setText(NSLocalizedString(carrying ? "zv_robot_settings_handler_mode_carry"
                                                   : "zv_robot_settings_handler_mode_ride"));
    cell->detailTextLabel()->setText(speedLabel->text());
  }
  return cell;
}

void ZVTessarHandleSettingsVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  // The mode row reacts through its switch, not through a tap on the row.
  if (indexPath.row() != 0) return;
  std::weak_ptr<ZVTessarHandleSettingsVC> weak = std::static_pointer_cast<ZVTessarHandleSettingsVC>(self());
  showAlert(NSLocalizedString("zv_robot_settings_handler_calibration_confirm"), [weak] {
    if (auto me = weak.lock()) me->startCalibration();
  }, nullptr);
}

// alertView_ refers to the latest alert; another call replaces it.
void ZVTessarHandleSettingsVC::showAlert(const std::string& message, std::function<void()> ok,
                                         std::function<void()> cancel) {
  alertView_ = ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
                                            std::move(ok), std::move(cancel));
}

// ---- calibration -------------------------------------------------------------

void ZVTessarHandleSettingsVC::startCalibration() {
  if (lockWait_->isWaiting()) return;  // already on its way
  // Without a link the user is told at once and no wait begins.
  if (!BLEComunicationManager::sharedManager()->isConnect()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("zv_robot_settings_handler_no_link"));
    return;
  }
  // This progress display stays up until the wait's callback replaces it with an error or
  // dismisses it.
  ZVProgressHUD::showWithStatus(NSLocalizedString("zv_robot_settings_handler_locking"));
  startChecklockStateTimer();
}

// Begins the lock wait and handles its outcome. The callback holds the page weakly, so a pending
// wait does not keep it alive.
void ZVTessarHandleSettingsVC::startChecklockStateTimer() {
  std::weak_ptr<ZVTessarHandleSettingsVC> weak = std::static_pointer_cast<ZVTessarHandleSettingsVC>(self());
  lockWait_->start([weak](bool locked) {
    if (!locked) {
      ZVProgressHUD::showErrorWithStatus(NSLocalizedString("zv_robot_settings_handler_lock_failed"));
      return;
    }
    // Comes before the check on the page, so the progress display goes away even if the page no
    // longer exists.
    ZVProgressHUD::dismiss();
    auto me = weak.lock();
    auto navigation = me ? me->navigationController() : nullptr;
    if (!navigation) return;
    // The wait has stopped: no later tick pushes a second calibration screen.
    auto calibrate = std::make_shared<ZVTessarHandleCalibrateVC>();
    // A vehicle that was locked beforehand stays locked after calibration. The value is read
    // before the push, because the push makes viewWillDisappear() cancel the wait.
    calibrate->setUnlockWhenLeaving(!me->lockWait_->wasLocked());
    navigation->pushViewController(calibrate, true);
  });
}

void ZVTessarHandleSettingsVC::stopChecklockStateTimer() { lockWait_->cancel(); }

// Advances the wait by one tick by hand, outside its timer.
void ZVTessarHandleSettingsVC::lockStateFunction() { lockWait_->tick(); }

// ---- mode --------------------------------------------------------------------

void ZVTessarHandleSettingsVC::switchAction(UISwitch* sender) {
  if (!sender) return;
  // Taken now and captured by value: a vehicle reply may reload the table while the alert is open
  // and set the switch back, yet the user's choice must survive.
  const bool on = sender->isOn();
  std::weak_ptr<ZVTessarHandleSettingsVC> weak = std::static_pointer_cast<ZVTessarHandleSettingsVC>(self());
  showAlert(NSLocalizedString(on ? "zv_robot_settings_handler_mode_carry_confirm"
                                 : "zv_robot_settings_handler_mode_ride_confirm"),
            [weak, on] {
              if (!weak.lock()) return;
              ZVRobotAdaptor::robotSendWriteSingleCmd(kHandleMode, on ? 1 : 0);
              // The read-back refreshes the mirror, and the reply then redraws the row with the
              // mode the vehicle reports.
              ZVRobotAdaptor::robotSendReadCmd(kHandleMode, 2);
            },
            [weak] {
              // Puts the switch back after a cancel. With the register at 0, a flip to on followed
              // by Cancel reloads the row, reads 0 and turns the switch off.
              if (auto me = weak.lock()) me->tableView_->reloadData();
            });
}
