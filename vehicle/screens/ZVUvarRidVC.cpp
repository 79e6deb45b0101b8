/*
 * Builds the riding settings table and keeps it in step with the register mirror ZVCmdMap.
 * Appearing draws from the mirror first and then asks the vehicle for fresh values; each parsed
 * reply comes back through ZVRIDMODEReadInfor, which refreshes the cached texts, the controls and
 * the table. Changes to the slider, a switch or the limit go the other way: mirror first, then the
 * write command, then a read back. The work mode is handed to ZVWorkModeStep. viewDidLoad must
 * have run before cells are built, since they take the slider and switches made there.
 */
#include "vehicle/screens/ZVUvarRidVC.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "ui/UILabel+quicksetting.h"
#include "ui/YxActionView.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVSettingChoices.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVWorkModeStep.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {
// In decimal these are registers 210, 211 and 116.
constexpr int kRideSetting = 0xD2, kSettingsWord = 0xD3, kLimitSpeedReg = 0x74;
// The sensor options' bits of the settings word, in row order.
constexpr uint16_t kOptionBits[] = {1 << 0, 1 << 1};
// The controls and the row that lays them out share these widths, so both must change together.
// The slider row takes 150 + 8 + 40 = 198 points.
constexpr CGFloat kSliderWidth = 150, kValueWidth = 40, kValueGap = 8;
}  // namespace

// The step has to be owned by a shared_ptr: its begin() uses weak_from_this(), which is empty on
// an object without one, and the confirmed question would then do nothing.
ZVUvarRidVC::ZVUvarRidVC() : workMode_(std::make_shared<ZVWorkModeStep>()) {}

// Observers are keyed by the page's address, so they must go before that address can be reused.
// This also covers a page destroyed without disappearing first.
ZVUvarRidVC::~ZVUvarRidVC() { ZVStopObservingVehicleReplies(this); }

// Gives null for an index past the end, which is every index until viewDidLoad has made the
// switches.
std::shared_ptr<UISwitch> ZVUvarRidVC::sensorSwitch(size_t index) const {
  return index < sensorSwitches_.size() ? sensorSwitches_[index] : nullptr;
}

void ZVUvarRidVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  // A title set before the view loads is kept.
  if (title().empty()) setTitle(NSLocalizedString("s_ridSetting"));
  itemGroupTitle_ = {NSLocalizedString("s_rideMode"), NSLocalizedString("s_speedSetting"),
                     NSLocalizedString("s_sensorOptions")};
  itemGroup1_ = {NSLocalizedString("s_workMode"), NSLocalizedString("s_rideFeel")};
  itemGroup2_ = {NSLocalizedString("s_limitSpeed")};
  itemGroup3_ = {NSLocalizedString("s_footSensor"), NSLocalizedString("s_backFast")};
  limitSpeedArray_ = ZVRobotAdaptor::limitSpeedArray();

  zvMoreTableView_ = ZVSettingsTable(this, UITableViewStylePlain);
  ridSlider_ = ZVSettingSlider(this, &ZVUvarRidVC::ridvalueChanged, CGRectMake(0, 0, kSliderWidth, 30), 0, 100);
  ridValueLabel_ = ZVSliderValueLabel(kValueWidth);
  // The tag ties a switch to its row and to its entry in kOptionBits. A new title in itemGroup3_
  // therefore needs a bit at the same position: ZVRIDMODEReadInfor indexes kOptionBits by the
  // number of switches.
  for (size_t i = 0; i < itemGroup3_.size(); ++i) {
    auto s = ZVSettingSwitch(this, &ZVUvarRidVC::swichAction);
    s->setTag(static_cast<int64_t>(i));
    sensorSwitches_.push_back(s);
  }
  view()->addSubview(zvMoreTableView_);
}

void ZVUvarRidVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Shows what the mirror already holds, so the page has values before the vehicle answers the
  // reads sent in viewDidAppear.
  ZVRIDMODEReadInfor();
}

void ZVUvarRidVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  ZVRobotAdaptor::robotSendReadCmd(kRideSetting, 4);
  std::weak_ptr<ZVUvarRidVC> weak = std::dynamic_pointer_cast<ZVUvarRidVC>(self());
  // The other reads follow 30 ms after the first instead of going out with it. The weak pointer
  // keeps the delay from prolonging the page's life; if the page is gone, nothing is sent.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
    if (weak.lock()) {
      ZVRobotAdaptor::robotSendReadCmd(kLimitSpeedReg, 2);
      ZVRobotAdaptor::robotSendReadCmd(0x1F, 2);  // the work mode the first row shows
    }
  });
  ZVObserveVehicleReplies(this, &ZVUvarRidVC::ZVRIDMODEReadInfor);
}

void ZVUvarRidVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  // Only this page's own hold on the link manager is let go.
  auto manager = BLEComunicationManager::sharedManager();
  // The cast yields the address of the page's delegate base, which can differ from the page's own
  // address when a class has several bases.
  if (manager->delegate().get() == static_cast<BLEComunicationManagerDelegate*>(this)) manager->setDelegate({});
  ZVStopObservingVehicleReplies(this);
  workMode_->abandon();
}

// Runs on appearing, on each reply and after a limit is chosen. It only reads the mirror and sends
// nothing, so a reply cannot set off another request. The null checks let it run before
// viewDidLoad.
void ZVUvarRidVC::ZVRIDMODEReadInfor() {
  const bool mile = ZVRobotAdaptor::isMile();
  unitStr_ = ZVSpeedText::unit(mile);
  limitSpeed_ = ZVSpeedText::limitText(ZVCmdMap[kLimitSpeedReg], mile);
  // The feel is the low byte, capped at the slider's maximum: a word of 0x1E46 gives 0x46 = 70,
  // and a low byte of 0xFF gives 100 instead of 255.
  ridValue_ = std::min<uint64_t>(ZVCmdMap.u16(kRideSetting) & 0xFF, 100);
  // A knob being dragged stays where the finger holds it, while ridValue_ and the label still take
  // the mirror's value.
  if (ridSlider_ && !ridSlider_->isTracking()) ridSlider_->setValue(static_cast<float>(ridValue_));
  if (ridValueLabel_) ridValueLabel_->setText(std::to_string(ridValue_));
  // A non-zero mask result means on: with the word at 2, switch 0 is off and switch 1 is on.
  for (size_t i = 0; i < sensorSwitches_.size(); ++i) sensorSwitches_[i]->setOn(ZVCmdMap.u16(kSettingsWord) & kOptionBits[i]);
  // A reload would take the slider from under the finger.
  if (zvMoreTableView_ && !(ridSlider_ && ridSlider_->isTracking())) zvMoreTableView_->reloadData();
}

void ZVUvarRidVC::zv_workmode_cmd() { workMode_->begin(); }

void ZVUvarRidVC::swichAction(UISwitch* sender) {
  // The tag becomes an array index below, so a switch with a tag outside the option bits is
  // ignored.
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int64_t>(std::size(kOptionBits))) return;
  const uint16_t bit = kOptionBits[sender->tag()];
  const uint16_t old = ZVCmdMap.u16(kSettingsWord);
  // Changes one bit and keeps the rest of the word. From 0x0005, turning switch 1 on gives 0x0007;
  // turning switch 0 off gives 0x0004.
  const auto word = static_cast<uint16_t>(sender->isOn() ? old | bit : old & ~bit);
  // Updating the mirror before the reply lets a second switch flipped straight away build on this
  // word; otherwise its write would undo this one.
  ZVCmdMap.set(kSettingsWord, static_cast<int16_t>(word));
  ZVRobotAdaptor::robotSendWriteSingleCmd(kSettingsWord, static_cast<short>(word));
  ZVRobotAdaptor::robotSendReadCmd(kSettingsWord, 2);
}

void ZVUvarRidVC::ridvalueChanged(UISlider* sender) {
  if (!sender) return;
  // Rounds to the nearest whole step, so 49.6 becomes 50, and keeps the result in 0 to 100 so that
  // it fits the low byte.
  const auto value = static_cast<uint16_t>(std::clamp(std::lround(sender->value()), 0L, 100L));
  // The high byte is carried over from the mirror: 0x1E46 with a new value of 50 becomes 0x1E32.
  const auto word = static_cast<uint16_t>((ZVCmdMap.u16(kRideSetting) & 0xFF00) | value);
  ZVCmdMap.set(kRideSetting, static_cast<int16_t>(word));
  // Only the number and label are updated here; a full redraw could reload the table during the
  // drag.
  ridValue_ = value;
  if (ridValueLabel_) ridValueLabel_->setText(std::to_string(value));
  ZVRobotAdaptor::robotSendWriteSingleCmd(kRideSetting, static_cast<short>(word));
  ZVRobotAdaptor::robotSendReadCmd(kRideSetting, 4);
}

void ZVUvarRidVC::didSelectIndex(int64_t index, const std::string& item) {
  // "1" is the marker the limit sheet's callback passes; other markers and indexes outside the
  // list are dropped.
  if (item != "1" || index < 0 || index >= static_cast<int64_t>(limitSpeedArray_.size())) return;
  // The value comes from the position in the list, not from its text, so the order of
  // limitSpeedArray_ matters. selectedIndex gets the same kFirstLimitKmh when the sheet opens.
  const short value = ZVSettingChoices::metresPerHour(ZVSettingChoices::kFirstLimitKmh, index);
  ZVCmdMap.set(kLimitSpeedReg, value);
  ZVRobotAdaptor::robotSendWriteSingleCmd(kLimitSpeedReg, value);
  ZVRobotAdaptor::robotSendReadCmd(kLimitSpeedReg, 2);
  // Shows the new limit from the mirror at once, without waiting for the read back.
  ZVRIDMODEReadInfor();
}

int64_t ZVUvarRidVC::numberOfSectionsInTableView(UITableView*) {
  // No titles exist before viewDidLoad, so the table then has no sections. The cases of the row
  // count below must match the titles' order.
  return static_cast<int64_t>(itemGroupTitle_.size());
}

int64_t ZVUvarRidVC::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
  switch (section) {
    case 0:
      return static_cast<int64_t>(itemGroup1_.size());
    case 1:
      return static_cast<int64_t>(itemGroup2_.size());
    case 2:
      return static_cast<int64_t>(itemGroup3_.size());
    default:
      return 0;
  }
}

CGFloat ZVUvarRidVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 40; }
CGFloat ZVUvarRidVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 60; }

std::shared_ptr<UIView> ZVUvarRidVC::tableViewViewForHeaderInSection(UITableView*, int64_t section) {
  auto header = std::make_shared<UIView>(CGRectMake(20, 0, 300, 40));
  const std::string text =
      section >= 0 && section < static_cast<int64_t>(itemGroupTitle_.size()) ? itemGroupTitle_[section] : "";
  auto label = UILabelQuicksetting::labelWithFrame(CGRectMake(20, 5, 300, 40), 0, 0, text,
                                                   UIColor::lightGrayColor(), std::nullopt, 12);
  label->setOpaque(false);
  header->addSubview(label);
  return header;
}

std::shared_ptr<UITableViewCell> ZVUvarRidVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                             NSIndexPath indexPath) {
  // Indexing the map creates an empty slot on the first request. Map references stay valid, so the
  // new cell is stored through this one below.
  auto& kept = cells_[{indexPath.section(), indexPath.row()}];
  // A kept cell needs only its changing text renewed, the work mode or the limit. The slider, its
  // label and the switches were already updated by ZVRIDMODEReadInfor.
  if (kept) {
    if (indexPath.section() == 0 && indexPath.row() == 0) {
      kept->detailTextLabel()->setText(NSLocalizedString(ZVRobotAdaptor::robotCurrentWorkMode()));
    } else if (indexPath.section() == 1) {
      kept->detailTextLabel()->setText(ZVSpeedText::withUnit(limitSpeed_, unitStr_));
    }
    return kept;
  }
  auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "");
  kept = cell;
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  (void)tableView;
  // A negative row turns into a huge unsigned number, fails the size checks below and yields a
  // blank cell.
  const auto row = static_cast<size_t>(indexPath.row());
  if (indexPath.section() == 0 && row < itemGroup1_.size()) {
    cell->textLabel()->setText(itemGroup1_[row]);
    if (row == 0) {
      cell->detailTextLabel()->setText(NSLocalizedString(ZVRobotAdaptor::robotCurrentWorkMode()));
      cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
      cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    } else {
      // The slider with its value beside it.
      cell->setAccessoryView(ZVSliderRow(ridSlider_, kSliderWidth, ridValueLabel_, kValueWidth, kValueGap));
    }
  } else if (indexPath.section() == 1 && row < itemGroup2_.size()) {
    cell->textLabel()->setText(itemGroup2_[row]);
    cell->detailTextLabel()->setText(ZVSpeedText::withUnit(limitSpeed_, unitStr_));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  } else if (indexPath.section() == 2 && row < itemGroup3_.size()) {
    cell->textLabel()->setText(itemGroup3_[row]);
    cell->setAccessoryView(sensorSwitches_[row]);
  }
  return cell;
}

void ZVUvarRidVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section() == 0 && indexPath.row() == 0) {
    zv_workmode_cmd();
    return;
  }
  // The ride feel and sensor rows are worked by their own controls, so a tap on them does nothing
  // more.
  if (indexPath.section() != 1) return;
  const auto entries = ZVSettingChoices::entries(limitSpeedArray_, unitStr_);
  // The preselected entry is worked out from the register value in the mirror, not from the
  // displayed text.
  const int64_t selected =
      ZVSettingChoices::selectedIndex(ZVCmdMap[kLimitSpeedReg], ZVSettingChoices::kFirstLimitKmh, entries.size());
  // The sheet's callback must not keep the page alive; a choice made after the page is gone is
  // dropped.
  std::weak_ptr<ZVUvarRidVC> weak = std::dynamic_pointer_cast<ZVUvarRidVC>(self());
  YxActionView::showSheetWithTitle(itemGroup2_[0], entries, selected, [weak](uint64_t index) {
    if (auto page = weak.lock()) page->didSelectIndex(static_cast<int64_t>(index), "1");
  });
}
