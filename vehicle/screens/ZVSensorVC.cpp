/*
 * Shows a handful of vehicle registers as switches and sliders in a grouped table and writes the
 * rider's changes back. ZVCmdMap is the shared state: ZVSensorReadInfor copies it into the
 * controls, first when the page is about to appear and then on vehicle replies. A changed control
 * passes isOkAction, then write updates the map, sends the value and asks for a fresh read. A
 * refused change is undone by redrawing from the map, which still holds the old value. The table
 * methods all take their sections from sensorGroup_, chosen once in viewDidLoad.
 */
#include "vehicle/screens/ZVSensorVC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVWorkModeStep.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {
constexpr int kSteeringReg = 0xA1, kResponseReg = 0xA2, kBalanceReg = 0xA3, kFootReg = 0xA4;
// Indexed by a slider's tag, so the order must match the tags given in viewDidLoad: tag 2 is the
// balance slider and gives 0xA3.
constexpr int kSliderRegs[] = {kSteeringReg, kResponseReg, kBalanceReg, kFootReg};
// A switch turned on starts from the middle of the range.
constexpr int kSwitchedOnValue = 50;
// The slider and its value beside the row's title; the value takes the
// longest of its words ("Standard").
constexpr CGFloat kSliderWidth = 140, kValueWidth = 76, kValueGap = 6;
// A footer's tip in the grouped table's footer font, with room around it.
constexpr CGFloat kFooterFont = 13, kFooterInset = 15, kFooterPadding = 14;

std::string decimalText(int value) { return std::to_string(value); }

// The register counts tenths of a degree: -15 reads "-1.5°".
std::string balanceText(int tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f°", tenths / 10.0);
  return text;
}
}  // namespace

ZVSensorVC::ZVSensorVC() : workMode_(std::make_shared<ZVWorkModeStep>()) {}

// The observer is registered under this page's pointer, so it is removed here too, in case the
// page goes away without viewWillDisappear.
ZVSensorVC::~ZVSensorVC() { ZVStopObservingVehicleReplies(this); }

// The work mode step holds the timer and the lock; this and the next calls only pass through to
// it.
std::shared_ptr<NSTimer> ZVSensorVC::timer() const { return workMode_->timer(); }
void ZVSensorVC::startTimer() { workMode_->startTimer(); }
void ZVSensorVC::stopTimer() { workMode_->stopTimer(); }
void ZVSensorVC::lockState() { workMode_->lockState(); }
void ZVSensorVC::workmode_cmd() { workMode_->begin(); }

void ZVSensorVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  // A title set before the view loads is kept.
  if (title().empty()) setTitle(NSLocalizedString("s_sensorSetting"));
  // The Tessar keeps its handle calibration in 0xA0 to 0xA3: it offers the
  // foot sensor (0xA4) only.
  if (gRobotType.load() == 3) {
    sensorGroup_ = {kFootSensor, kWorkMode};
  } else {
    // The order here is the order on screen. Rows, footers and taps look the section up in this
    // list, so a section can be added or moved without touching index arithmetic.
    sensorGroup_ = {kSteering, kResponse, kBalance, kWorkMode};
  }

  tableView_ = ZVSettingsTable(this, UITableViewStyleGrouped);
  auto makeSwitch = [this](int64_t tag) {
    auto s = ZVSettingSwitch(this, &ZVSensorVC::switchChangedsensor);
    s->setTag(tag);
    return s;
  };
  auto makeSlider = [this](float minimum, float maximum, int64_t tag) {
    auto s = ZVSettingSlider(this, &ZVSensorVC::valueChangedsensor, CGRectMake(0, 0, kSliderWidth, 30), minimum, maximum);
    s->setTag(tag);
    return s;
  };
  // All the controls are made whatever the vehicle, because ZVSensorReadInfor sets every one of
  // them, even those whose section is not in the table.
  steeringsSensorSwitch_ = makeSwitch(0);
  sorftandhardSwitch_ = makeSwitch(1);
  // Starts at 1 because 0 means off, and only the switch above it writes that.
  steeringSensorSlider_ = makeSlider(1, 100, 0);
  sorftandHardSlider_ = makeSlider(1, 100, 1);
  // Tenths of a degree, so the thumb runs from -5.0 to 5.0.
  blanceSlider_ = makeSlider(-50, 50, 2);
  // This section has no switch, so the slider itself must reach 0, which shows as off.
  footSensorSlider_ = makeSlider(0, 100, 3);
  steeringSensorValueLabel_ = ZVSliderValueLabel(kValueWidth);
  sorftandHardValueLabel_ = ZVSliderValueLabel(kValueWidth);
  blanceValueLabel_ = ZVSliderValueLabel(kValueWidth);
  footSensorValueLabel_ = ZVSliderValueLabel(kValueWidth);
  view()->addSubview(tableView_);
}

void ZVSensorVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Fills the controls from the values already in the map, so the page is not blank until the
  // vehicle answers.
  ZVSensorReadInfor();
}

void ZVSensorVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // The delayed block may run after the page is gone; a weak pointer lets it notice and does not
  // keep the page alive.
  std::weak_ptr<ZVSensorVC> weak = std::dynamic_pointer_cast<ZVSensorVC>(self());
  // Observing starts before the reads are sent, so their replies cannot slip by unseen.
  ZVObserveVehicleReplies(this, &ZVSensorVC::ZVSensorReadInfor);
  ZVRobotAdaptor::robotSendReadCmd(kSteeringReg, 8);
  ZVRobotAdaptor::readCmd();  // the status word that isOkAction asks
  // Scheduled, not slept: replies keep arriving meanwhile.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 500 * NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
    if (weak.lock()) ZVRobotAdaptor::robotSendReadCmd(kResponseReg, 4);
  });
}

void ZVSensorVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  workMode_->abandon();
  // A page out of sight no longer redraws on replies; viewDidAppear registers it again.
  ZVStopObservingVehicleReplies(this);
}

void ZVSensorVC::ZVSensorReadInfor() {
  // The table and the controls are made together in viewDidLoad, so without a table there is
  // nothing to fill yet.
  if (!tableView_) return;
  const int steering = ZVCmdMap[kSteeringReg];
  const int response = ZVCmdMap[kResponseReg];
  const int balance = ZVCmdMap[kBalanceReg];
  const int foot = ZVCmdMap[kFootReg];
  steeringsSensorSwitch_->setOn(steering != 0);
  sorftandhardSwitch_->setOn(response != 0);
  auto show = [](const std::shared_ptr<UISlider>& slider, int value) {
    // A slider under the finger keeps its position, or a reply arriving in mid-drag would pull the
    // thumb away.
    if (!slider->isTracking()) slider->setValue(static_cast<float>(value));
  };
  show(steeringSensorSlider_, steering);
  show(sorftandHardSlider_, response);
  show(blanceSlider_, balance);
  show(footSensorSlider_, foot);
  // At 0 the feature is off and its slider is locked, so the only way back is the switch, which
  // writes 50 and so unlocks it on the next redraw.
  steeringSensorSlider_->setEnabled(steering != 0);
  sorftandHardSlider_->setEnabled(response != 0);
  steeringSensorValueLabel_->setText(steering ? decimalText(steering) : NSLocalizedString("s_off"));
  sorftandHardValueLabel_->setText(response ? decimalText(response) : NSLocalizedString("s_standard"));
  blanceValueLabel_->setText(balanceText(balance));
  footSensorValueLabel_->setText(foot ? decimalText(foot) : NSLocalizedString("s_off"));
  // A reload would take a slider from under the finger.
  for (const auto& slider : {steeringSensorSlider_, sorftandHardSlider_, blanceSlider_, footSensorSlider_}) {
    if (slider->isTracking()) return;
  }
  // The cells themselves are kept, so the reload mainly serves the work mode row, whose text is
  // fetched again each time its cell is asked for.
  tableView_->reloadData();
}

// The map is set first so that the redraw which follows in the callers shows the new value instead
// of jumping back to the old one. The read at the end asks the vehicle for what it now holds.
// Callers must have passed isOkAction, since nothing is checked here.
void ZVSensorVC::write(int reg, int value) {
  ZVCmdMap.set(reg, static_cast<int16_t>(value));
  ZVRobotAdaptor::robotSendWriteSingleCmd(reg, static_cast<short>(value));
  ZVRobotAdaptor::robotSendReadCmd(kSteeringReg, 8);
}

// By the time this runs the control has already moved, so every refusal must also lead to
// ZVSensorReadInfor, which puts it back to the map's value. The feet check redraws at once; the
// first-time rider check redraws when its alert is answered. The feet check comes first, so only
// one alert is raised per change.
bool ZVSensorVC::isOkAction() {
  std::weak_ptr<ZVSensorVC> weak = std::dynamic_pointer_cast<ZVSensorVC>(self());
  if (ZVRobotAdaptor::isBothFeetOn()) {
    // Nobody may stand on the vehicle while it changes how it balances.
    ZVSensorReadInfor();
    ZVUIAlertView::initWithTitle("", NSLocalizedString("s_sensor_getOffFirst"), NSLocalizedString("Sure"), "",
                                 nullptr, nullptr);
    return false;
  }
  if (ZVRobotAdaptor::isReadNewFirstState()) {
    // A first-time rider learns to ride before tuning the vehicle.
    ZVUIAlertView::initWithTitle(
        "", NSLocalizedString("s_sensor_newhandTip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
        [weak] {
          // The alert can outlast the page, so the page is looked up again when the rider answers.
          auto page = weak.lock();
          if (!page) return;
          page->ZVSensorReadInfor();
          if (auto navigation = page->navigationController()) {
            navigation->pushViewController(std::make_shared<ZVNewHandVC>(), true);
          }
        },
        [weak] {
          if (auto page = weak.lock()) page->ZVSensorReadInfor();
        });
    return false;
  }
  return true;
}

void ZVSensorVC::switchChangedsensor(UISwitch* sender) {
  if (!sender) return;
  std::weak_ptr<ZVSensorVC> weak = std::dynamic_pointer_cast<ZVSensorVC>(self());
  // Only the low 12 bits are compared: 0x2105 counts as 0x105 and is refused, while 0x1110 counts
  // as 0x110 and passes. This comes before isOkAction, so old firmware raises the update alert
  // alone.
  if ((ZVCmdMap.u16(26) & 0xFFF) < kSwitchFirmware) {
    ZVUIAlertView::initWithTitle(
        "", NSLocalizedString("s_sensor_needUpdate"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
        [weak] {
          auto page = weak.lock();
          if (!page) return;
          // Puts the switch back before leaving for the update, as nothing was written.
          page->ZVSensorReadInfor();
          ZVRobotAdaptor::settingRobot_UpdateVC(page->navigationController());
        },
        [weak] {
          if (auto page = weak.lock()) page->ZVSensorReadInfor();
        });
    return;
  }
  if (!isOkAction()) return;
  const int reg = sender->tag() == 0 ? kSteeringReg : kResponseReg;
  // Turning off writes 0, so the earlier strength is not remembered: a slider at 80 switched off
  // and on again returns at 50.
  write(reg, sender->isOn() ? kSwitchedOnValue : 0);
  ZVSensorReadInfor();
}

void ZVSensorVC::valueChangedsensor(UISlider* sender) {
  // The tag indexes kSliderRegs below, so anything outside it is dropped first; the cast keeps the
  // comparison signed.
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int64_t>(std::size(kSliderRegs))) return;
  if (!isOkAction()) return;
  // Rounds to the nearest whole step, halves away from zero: 12.6 is written as 13 and -3.5 as -4.
  write(kSliderRegs[sender->tag()], static_cast<int>(std::lround(sender->value())));
  ZVSensorReadInfor();
}

int64_t ZVSensorVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(sensorGroup_.size()); }

int64_t ZVSensorVC::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(sensorGroup_.size())) return 0;
  const Section s = sensorGroup_[static_cast<size_t>(section)];
  // Steering and response have a switch row with a slider row under it; the other sections are a
  // single row.
  return s == kSteering || s == kResponse ? 2 : 1;
}

// A grouped table takes 0 as a request for its default header height, so a tiny positive height
// closes the gap instead.
CGFloat ZVSensorVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 0.000001; }
CGFloat ZVSensorVC::tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) {
  // Tall enough for the whole tip, however many lines it wraps to.
  const std::string tip = tableViewTitleForFooterInSection(tableView, section);
  if (tip.empty() || !tableView) return 30;
  // The text is measured inside the side insets: a table 320 wide leaves 290 for the tip.
  const double width = tableView->bounds().size.width - 2 * kFooterInset;
  // Rounding up keeps the last line from being cut. A tip measuring 31.2 gives 32 + 14 = 46, while
  // one of 15 would give 29 and is raised to 30.
  return std::max<CGFloat>(30, std::ceil(ZVHelper::labelHeightForString(tip, width, kFooterFont)) + kFooterPadding);
}
CGFloat ZVSensorVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 65; }

std::string ZVSensorVC::tableViewTitleForFooterInSection(UITableView*, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(sensorGroup_.size())) return "";
  switch (sensorGroup_[static_cast<size_t>(section)]) {
    case kSteering:
      return NSLocalizedString("s_steeringSensor_tip");
    case kResponse:
      return NSLocalizedString("s_sorftandhard_tip");
    case kBalance:
      return NSLocalizedString("s_balancePoint_tip");
    case kFootSensor:
      return NSLocalizedString("s_footSensor_tip");
    case kWorkMode:
      return NSLocalizedString("s_workMode_tip");
  }
  return "";
}

std::shared_ptr<UITableViewCell> ZVSensorVC::tableViewCellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  // Looking up a new row adds an empty slot, and the reference lets the code below fill it. A
  // control can sit in only one cell at a time, so building a second cell for the same row would
  // strip the first.
  auto& kept = cells_[{indexPath.section(), indexPath.row()}];
  if (kept) {
    // The disclosure arrow is set only on the work mode row, so it tells which kept cell needs its
    // text refreshed. The slider values need no such step, as their labels are updated directly.
    if (kept->accessoryType() == UITableViewCellAccessoryDisclosureIndicator) {
      kept->detailTextLabel()->setText(NSLocalizedString(ZVRobotAdaptor::robotCurrentWorkMode()));
    }
    return kept;
  }
  auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "");
  kept = cell;
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  const auto section = static_cast<size_t>(indexPath.section());
  // A negative section turns into a huge number in the cast, so this one test catches both ends
  // and returns a plain cell.
  if (section >= sensorGroup_.size()) return cell;
  const bool first = indexPath.row() == 0;
  auto row = [](const std::shared_ptr<UISlider>& slider, const std::shared_ptr<UILabel>& value) {
    return ZVSliderRow(slider, kSliderWidth, value, kValueWidth, kValueGap);
  };
  switch (sensorGroup_[section]) {
    case kSteering:
      cell->textLabel()->setText(NSLocalizedString(first ? "s_steeringSensor" : "s_sensitivity"));
      // The cast gives both arms of the choice the same type, a shared UIView.
      cell->setAccessoryView(first ? std::static_pointer_cast<UIView>(steeringsSensorSwitch_)
                                   : row(steeringSensorSlider_, steeringSensorValueLabel_));
      break;
    case kResponse:
      cell->textLabel()->setText(NSLocalizedString(first ? "s_sorftandhard" : "s_hardness"));
      cell->setAccessoryView(first ? std::static_pointer_cast<UIView>(sorftandhardSwitch_)
                                   : row(sorftandHardSlider_, sorftandHardValueLabel_));
      break;
    case kBalance:
      cell->textLabel()->setText(NSLocalizedString("s_balancePoint"));
      cell->setAccessoryView(row(blanceSlider_, blanceValueLabel_));
      break;
    case kFootSensor:
      cell->textLabel()->setText(NSLocalizedString("s_footSensor"));
      cell->setAccessoryView(row(footSensorSlider_, footSensorValueLabel_));
      break;
    case kWorkMode:
      cell->textLabel()->setText(NSLocalizedString("s_workMode"));
      cell->detailTextLabel()->setText(NSLocalizedString(ZVRobotAdaptor::robotCurrentWorkMode()));
      cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
      cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
      break;
  }
  return cell;
}

void ZVSensorVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto section = static_cast<size_t>(indexPath.section());
  // Only the work mode row acts on a tap; the other rows are worked through their switches and
  // sliders.
  if (section < sensorGroup_.size() && sensorGroup_[section] == kWorkMode) workmode_cmd();
}
