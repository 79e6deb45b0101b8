/*
 * Shows the speed settings as a table of rows and turns the user's choices into register writes. A
 * tap on a list row goes through ZVIndexPath, which remembers the row and opens a sheet, and the
 * choice comes back to didSelectIndex. A change is put into the mirror, ZVCmdMap, before it is
 * sent, so the page shows it at once, and a later read replaces it with the vehicle's own value.
 * ZVSpeedReadInfor is the common refresh: it rebuilds the shown texts from the mirror and reloads
 * the table. Ride feel and back-fast share one register, so each is changed by altering its own
 * bits in the mirrored word.
 */
#include "vehicle/screens/ZVSpeedVC.h"

#include <algorithm>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UISwitch.h"
#include "ui/YxActionView.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVSettingChoices.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {
constexpr int kNormalSpeedReg = zv::vehicle::kNormalSpeedRegister, kLimitSpeedReg = zv::vehicle::kSpeedLimitRegister,
              kSettingsWord = 0xD3;
// In the settings word bit 1 is back-fast and bits 2 and 3 are the ride feel. A word of 0x0A
// therefore means back-fast on and ride feel 2.
constexpr uint16_t kBackFastBit = 1 << 1;
constexpr int kRideFeelShift = 2;
constexpr uint16_t kRideFeelMask = 3 << kRideFeelShift;
constexpr CGFloat kRowHeight = 65;

// The mirror must be updated along with the send. The next change starts from the mirrored word,
// and an old copy there would undo this one. The casts keep the bit pattern even when the top bit
// is set.
void writeSettingsWord(uint16_t value) {
  ZVCmdMap.set(kSettingsWord, static_cast<int16_t>(value));
  ZVRobotAdaptor::robotSendWriteSingleCmd(kSettingsWord, static_cast<short>(value));
}
}  // namespace

// The index of a text is the two-bit value stored in the settings word, so the order must not
// change.
std::vector<std::string> ZVSpeedVC::rideFeelList() {
  return {NSLocalizedString("s_rideFeel_soft"), NSLocalizedString("s_rideFeel_standard"),
          NSLocalizedString("s_rideFeel_hard")};
}

void ZVSpeedVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  // A title set before the page was loaded is kept.
  if (title().empty()) setTitle(NSLocalizedString("s_speedSetting"));
  speedArray_ = ZVRobotAdaptor::speedArray();
  speedList_ = rideFeelList();
  limitSpeedArray_ = ZVRobotAdaptor::limitSpeedArray();
  normalSpeedArray_ = ZVRobotAdaptor::normalSpeedArray();
  tableView_ = ZVSettingsTable(this, UITableViewStyleGrouped);
  backFastSwitch_ = ZVSettingSwitch(this, &ZVSpeedVC::switchBackFastAction);
  view()->addSubview(tableView_);
}

// Fills the page from what the mirror already holds, before any reply to the reads sent in
// viewDidAppear.
void ZVSpeedVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  ZVSpeedReadInfor();
}

void ZVSpeedVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // The settings word, then the two speed words. The pause is scheduled,
  // not slept, so replies keep arriving.
  ZVRobotAdaptor::robotSendReadCmd(kSettingsWord, 2);
  std::weak_ptr<ZVSpeedVC> weak = std::dynamic_pointer_cast<ZVSpeedVC>(self());
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
    // Four bytes cover the normal and the limit speed registers, which are neighbours. Nothing is
    // sent if the page has gone during the pause.
    if (weak.lock()) ZVRobotAdaptor::robotSendReadCmd(kNormalSpeedReg, 4);
  });
  ZVObserveVehicleReplies(this, &ZVSpeedVC::ZVSpeedReadInfor);
}

void ZVSpeedVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
}

// The unit and speed texts are set before the reload because the cells read these fields. The null
// checks allow a call before viewDidLoad has built the controls.
void ZVSpeedVC::ZVSpeedReadInfor() {
  const bool mile = ZVRobotAdaptor::isMile();
  unitStr_ = ZVSpeedText::unit(mile);
  normalSpeed_ = ZVRobotAdaptor::normalSpeed();
  limitSpeed_ = ZVSpeedText::limitText(ZVCmdMap[kLimitSpeedReg], mile);
  if (backFastSwitch_) backFastSwitch_->setOn(ZVCmdMap.u16(kSettingsWord) & kBackFastBit);
  if (tableView_) tableView_->reloadData();
}

void ZVSpeedVC::ZVIndexPath(NSIndexPath indexPath) {
  std::vector<std::string> entries;
  int64_t selected = -1;
  const char* marker = "1";
  switch (indexPath.row()) {
    case kNormalSpeedRow:
      entries = ZVSettingChoices::entries(normalSpeedArray_, unitStr_);
      // The start value used here to find the current entry is the one didSelectIndex uses to
      // compute the written speed. Both must stay the same, or the marked entry and the written
      // speed drift apart.
      selected = ZVSettingChoices::selectedIndex(ZVCmdMap[kNormalSpeedReg], ZVSettingChoices::kFirstNormalKmh,
                                                 entries.size());
      break;
    case kLimitSpeedRow:
      entries = ZVSettingChoices::entries(limitSpeedArray_, unitStr_);
      selected = ZVSettingChoices::selectedIndex(ZVCmdMap[kLimitSpeedReg], ZVSettingChoices::kFirstLimitKmh,
                                                 entries.size());
      break;
    case kRideFeelRow:
      entries = speedList_;
      // For a word of 0x0A, masking leaves 8 and the shift gives 2, the third entry.
      selected = (ZVCmdMap.u16(kSettingsWord) & kRideFeelMask) >> kRideFeelShift;
      marker = "0";
      break;
    default:
      return;
  }
  // Both speed lists carry marker "1", so only this field tells didSelectIndex which register is
  // meant.
  openRow_ = indexPath.row();
  std::weak_ptr<ZVSpeedVC> weak = std::dynamic_pointer_cast<ZVSpeedVC>(self());
  const auto title = indexPath.row() < static_cast<int64_t>(speedArray_.size()) ? speedArray_[indexPath.row()] : "";
  YxActionView::showSheetWithTitle(title, entries, selected, [weak, marker = std::string(marker)](uint64_t index) {
    if (auto page = weak.lock()) page->didSelectIndex(static_cast<int64_t>(index), marker);
  });
}

void ZVSpeedVC::didSelectIndex(int64_t index, const std::string& item) {
  if (index < 0) return;
  if (item == "0") {
    if (index >= static_cast<int64_t>(speedList_.size())) return;
    // Only the two ride-feel bits are replaced. Choosing index 1 with a word of 0x0A clears them
    // to 0x02 and gives 0x06, so back-fast stays on.
    const uint16_t word = static_cast<uint16_t>((ZVCmdMap.u16(kSettingsWord) & ~kRideFeelMask) |
                                                (static_cast<uint16_t>(index) << kRideFeelShift));
    writeSettingsWord(word);
  } else if (openRow_ == kNormalSpeedRow) {
    // The index is checked against the list it was chosen from, and one outside it writes nothing.
    if (index >= static_cast<int64_t>(normalSpeedArray_.size())) return;
    // The list holds whole km/h, whatever unit it is shown in.
    const short value = ZVSettingChoices::metresPerHour(ZVSettingChoices::kFirstNormalKmh, index);
    // Set before the refresh below, which would otherwise show the old speed again.
    ZVCmdMap.set(kNormalSpeedReg, value);
    ZVRobotAdaptor::robotSendWriteSingleCmd(kNormalSpeedReg, value);
  } else if (openRow_ == kLimitSpeedRow) {
    if (index >= static_cast<int64_t>(limitSpeedArray_.size())) return;
    const short value = ZVSettingChoices::metresPerHour(ZVSettingChoices::kFirstLimitKmh, index);
    ZVCmdMap.set(kLimitSpeedReg, value);
    ZVRobotAdaptor::robotSendWriteSingleCmd(kLimitSpeedReg, value);
  } else {
    // No speed list has been opened, so there is no register to write and nothing to read back.
    return;
  }
  ZVSpeedReadInfor();
  // What the vehicle now holds comes back through the mirror.
  std::weak_ptr<ZVSpeedVC> weak = std::dynamic_pointer_cast<ZVSpeedVC>(self());
  // Until this read is answered the rows show the chosen value. If the vehicle holds another one,
  // its reply corrects the mirror and the observer redraws the page.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
    if (!weak.lock()) return;
    ZVRobotAdaptor::robotSendReadCmd(kSettingsWord, 2);
    ZVRobotAdaptor::robotSendReadCmd(kNormalSpeedReg, 4);
  });
}

void ZVSpeedVC::switchBackFastAction(UISwitch* sender) {
  if (!sender) return;
  const uint16_t old = ZVCmdMap.u16(kSettingsWord);
  // Sets or clears bit 1 alone: 0x08 becomes 0x0A when switched on and 0x08 again when switched
  // off, with the ride feel kept at 2.
  writeSettingsWord(static_cast<uint16_t>(sender->isOn() ? old | kBackFastBit : old & ~kBackFastBit));
  ZVRobotAdaptor::robotSendReadCmd(kSettingsWord, 2);
}

// The titles supplied by the adaptor decide how many rows there are, and their order must match
// the Row values.
int64_t ZVSpeedVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(speedArray_.size());
}

// Not zero, because a grouped table takes a zero height as a request for its default header space.
CGFloat ZVSpeedVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 0.000001; }

CGFloat ZVSpeedVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

std::shared_ptr<UITableViewCell> ZVSpeedVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                           NSIndexPath indexPath) {
  static const std::string kId = "ZVSpeedCell";
  auto cell = tableView->dequeueReusableCellWithIdentifier(kId);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, kId);
  const auto row = indexPath.row();
  cell->textLabel()->setText(row < static_cast<int64_t>(speedArray_.size()) ? speedArray_[row] : "");
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  // All rows share one reuse identifier, so the switch and the selection style left by a former
  // row are reset here first.
  cell->setAccessoryView(nullptr);
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  switch (row) {
    case kNormalSpeedRow:
      cell->detailTextLabel()->setText(ZVSpeedText::withUnit(normalSpeed_, unitStr_));
      break;
    case kLimitSpeedRow:
      cell->detailTextLabel()->setText(ZVSpeedText::withUnit(limitSpeed_, unitStr_));
      break;
    case kRideFeelRow: {
      // Two bits can hold 3, but there are only three texts; that value leaves the detail empty.
      const size_t feel = (ZVCmdMap.u16(kSettingsWord) & kRideFeelMask) >> kRideFeelShift;
      cell->detailTextLabel()->setText(feel < speedList_.size() ? speedList_[feel] : "");
      break;
    }
    default:
      cell->detailTextLabel()->setText("");
      // There is a single switch, which can sit in one cell at a time, so only one row may reach
      // this default branch.
      cell->setAccessoryView(backFastSwitch_);
      cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
      break;
  }
  return cell;
}

void ZVSpeedVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  // This row is changed by its switch, so a tap beside it does nothing.
  if (indexPath.row() == kBackFastRow) return;
  // offerTutorial does more than test: it can start the tutorial. The row check must come first so
  // that a tap on ride feel never triggers it.
  if ((indexPath.row() == kNormalSpeedRow || indexPath.row() == kLimitSpeedRow) && offerTutorial()) return;
  ZVIndexPath(indexPath);
}

// Returning false lets the caller open the list as usual, which also happens when no dashboard is
// found.
bool ZVSpeedVC::offerTutorial() {
  // Loaded once so that both comparisons see the same value.
  const int64_t line = gRobotType.load();
  if ((line != 2 && line != 3) || !ZVRobotAdaptor::isReadNewFirstState()) return false;
  // Wherever the dashboard sits on the stack (above the search screen).
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(ZVHelper::mainVC());
  if (!dashboard) return false;
  dashboard->ZVNewHandTeachIsFromSpeedSet(true);
  return true;
}
