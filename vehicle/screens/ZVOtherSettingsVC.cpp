/*
 * Builds a settings table whose rows depend on the vehicle line and turns taps, switch changes and
 * entered values into register writes. Values on screen come from the register mirror ZVCmdMap:
 * reads are sent out, and the vehicle's replies refresh the page through an observer that lives
 * from viewWillAppear to viewWillDisappear. Risky actions pass through an alert first, and reboot
 * and shutdown also need a fresh run-state word. The name, code and mileage go through a pushed
 * input form that calls back into this page as its delegate. Delayed and background blocks hold
 * the page weakly, so leaving the screen does not keep it alive.
 */
#include "vehicle/screens/ZVOtherSettingsVC.h"

#include <cmath>
#include <limits>

#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UISwitch.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/BlackBoxBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {

constexpr int kReboot = 0x78, kShutdown = 0x79, kReset = 0x9B, kTransMode = 0x9D, kGetOff = 0xA4, kRunState = 0xB3;
// The length is in bytes and a register holds two of them, so the name fills the ten registers
// 0xC0 to 0xC9.
constexpr int kNameRegister = 0xC0, kNameBytes = 20;
// All in milliseconds. kGuardWaitMs serves twice: as the wait for the run-state word and as the
// wait for a new name to be read back.
constexpr int64_t kGuardWaitMs = 500, kInputDelayMs = 500, kRepeatMs = 300, kTransModeReloadMs = 20;
constexpr const char* kMileageAction = "ConnectMedal/syncmileage";

using Row = ZVOtherSettingsVC::Row;

// The product is in nanoseconds, as dispatch_time expects: 500 ms becomes 500,000,000.
dispatch_time_t after(int64_t ms) { return dispatch_time(DISPATCH_TIME_NOW, ms * NSEC_PER_MSEC); }

// The switch has no default, so a compiler that checks enum switches can point out a new Row
// without a title. The empty string after it only covers values outside the enum.
const char* titleKey(Row row) {
  switch (row) {
    case Row::pairCode: return "s_blePairCode";
    case Row::bleName: return "s_bleName";
    case Row::syncMileage: return "s_syncMileage";
    case Row::getOff: return "s_getOff";
    case Row::transMode: return "s_transMode";
    case Row::resetSettings: return "s_resetSettings";
    case Row::backgroundRun: return "s_backgroundRun";
    case Row::reboot: return "s_reboot";
    case Row::shutdown: return "s_shutDown";
    case Row::blackBox: return "s_blackbox";
  }
  return "";
}

// A name the vehicle can advertise: 1 to 20 printable ASCII characters.
bool isBLEName(const std::string& name) {
  // The size counts bytes, which equals characters here because the loop admits ASCII alone. The
  // limit matches the register block, so an accepted name fits the write buffer.
  if (name.empty() || name.size() > kNameBytes) return false;
  // Read as unsigned, the bytes of an accented letter or an emoji are 0x80 and up and fail the
  // upper bound.
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

// The rows are settled once, from the line known at construction. The tap handlers index this same
// list, so it has to stay in step with what the table shows.
ZVOtherSettingsVC::ZVOtherSettingsVC() : rows_(rowsForLine(static_cast<int>(gRobotType.load()))) {}

// Stops the observer again in case the page is destroyed without having disappeared first.
ZVOtherSettingsVC::~ZVOtherSettingsVC() { ZVStopObservingVehicleReplies(this); }

// Blocks capture this instead of `this`, then lock it when they run; a failed lock means the page
// is gone.
std::weak_ptr<ZVOtherSettingsVC> ZVOtherSettingsVC::weakSelf() {
  return std::dynamic_pointer_cast<ZVOtherSettingsVC>(self());
}

std::vector<Row> ZVOtherSettingsVC::rowsForLine(int line) {
  std::vector<Row> rows = settingRowsForLine(line);
  // Appended last, so the positions of the line's other rows do not shift.
  if (!zv::vehicle::blackBoxBoards(line).empty()) rows.push_back(Row::blackBox);
  return rows;
}

std::vector<Row> ZVOtherSettingsVC::settingRowsForLine(int line) {
  // Registers 0x9B and 0x9D belong to the colour light on the lines that
  // have one; the options on them are the Bexa's and the Pivlo's.
  switch (line) {
    case 0:  // Keld
      return {Row::pairCode, Row::bleName, Row::getOff, Row::backgroundRun, Row::reboot, Row::shutdown};
    case 1:  // Uvar
      return {Row::pairCode, Row::bleName, Row::getOff, Row::backgroundRun};
    case 2:  // Bexa
      return {Row::pairCode,      Row::bleName,       Row::syncMileage, Row::transMode,
              Row::resetSettings, Row::backgroundRun, Row::shutdown};
    case 4:  // Pivlo: takes the mileage write too
      return {Row::pairCode, Row::bleName, Row::syncMileage, Row::transMode, Row::backgroundRun, Row::shutdown};
    default:  // Tessar
      return {Row::pairCode, Row::bleName, Row::backgroundRun, Row::shutdown};
  }
}

std::shared_ptr<UISwitch> ZVOtherSettingsVC::switchOf(Row row) const {
  // A null result tells the cell code that the row opens or does something on a tap instead of
  // carrying a switch. The switches themselves exist only after viewDidLoad.
  switch (row) {
    case Row::getOff: return getOffSwitch_;
    case Row::transMode: return transModeSwitch_;
    case Row::backgroundRun: return backgroundRunnSwitch_;
    default: return nullptr;
  }
}

void ZVOtherSettingsVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  // A title set before the view loaded is kept.
  if (title().empty()) setTitle(NSLocalizedString("s_otherSetting"));
  tableView_ = ZVSettingsTable(this, UITableViewStylePlain);
  // All three switches are made whatever the line shows, so ZVOtherSetingReadInfor can set them
  // without null checks. The first two share one handler, which tells them apart by address.
  getOffSwitch_ = ZVSettingSwitch(this, &ZVOtherSettingsVC::switchAction);
  transModeSwitch_ = ZVSettingSwitch(this, &ZVOtherSettingsVC::switchAction);
  backgroundRunnSwitch_ = ZVSettingSwitch(this, &ZVOtherSettingsVC::backgroundRunnSwitch);
  view()->addSubview(tableView_);
  // The options, the name and the code as the vehicle holds them.
  ZVRobotAdaptor::robotSendReadCmd(kTransMode, 2);
  ZVRobotAdaptor::robotSendReadCmd(kGetOff, 2);
  ZVRobotAdaptor::robotSendReadCmd(kNameRegister, kNameBytes);
  // This word is the firmware version that firmwareTooOld compares before a switch may write.
  ZVRobotAdaptor::robotSendReadCmd(0x1A, 2);
}

void ZVOtherSettingsVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  ZVObserveVehicleReplies(this, &ZVOtherSettingsVC::ZVOtherSetingReadInfor);
  // Fills the page from the mirror at once; replies that arrive later come through the observer
  // just registered.
  ZVOtherSetingReadInfor();
}

void ZVOtherSettingsVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
}

void ZVOtherSettingsVC::ZVOtherSetingReadInfor() {
  // The table and switches are created in viewDidLoad, so an earlier call has nothing to refresh.
  if (!tableView_) return;
  // The switches are set from the mirror, not from the last tap. This is why the alerts below call
  // this method on cancel: a switch the user moved goes back to the value last read.
  getOffSwitch_->setOn(ZVCmdMap[kGetOff] != 0);
  transModeSwitch_->setOn(ZVCmdMap[kTransMode] != 0);
  // This option lives in the user defaults, not in the vehicle. Only the exact text "11" counts as
  // on, so an unset key shows as off.
  backgroundRunnSwitch_->setOn(NSUserDefaults::standardUserDefaults()->stringForKey(kBackgroundSwitchKey) == "11");
  tableView_->reloadData();
}

// ---- table ------------------------------------------------------------------

int64_t ZVOtherSettingsVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(rows_.size());
}

CGFloat ZVOtherSettingsVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 50; }

std::shared_ptr<UITableViewCell> ZVOtherSettingsVC::tableViewCellForRowAtIndexPath(UITableView*,
                                                                                   NSIndexPath indexPath) {
  // Cells are kept by row number instead of being reused between rows, since a switch is a single
  // view and can sit in one cell only.
  auto& kept = cells_[indexPath.row()];
  if (!kept) kept = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "");
  auto cell = kept;
  const auto index = static_cast<size_t>(indexPath.row());
  // The cast turns a negative row into a huge index, so this one test covers both ends and hands
  // back a blank cell.
  if (index >= rows_.size()) return cell;
  const Row row = rows_[index];
  cell->textLabel()->setText(NSLocalizedString(titleKey(row)));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  if (auto s = switchOf(row)) {
    // Reloads come with each vehicle reply, so the switch is attached only when it is not already
    // there.
    if (cell->accessoryView() != s) cell->setAccessoryView(s);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
  }
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  if (row == Row::bleName) {
    const std::string name = ZVCmdMap.text(kNameRegister, kNameBytes);
    // Until the mirror holds a name, the one in gRobotName stands in.
    cell->detailTextLabel()->setText(name.empty() ? gRobotName : name);
  } else if (row == Row::pairCode && !ZVRobotAdaptor::blePairingCode().empty()) {
    cell->detailTextLabel()->setText("••••••");  // a secret is never shown
  }
  return cell;
}

void ZVOtherSettingsVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  switch (gRobotType.load()) {
    case 0:
      ZVSelectKelddidSelectRowAtIndexPath(indexPath);
      break;
    case 1:
      ZVSelectUvardidSelectRowAtIndexPath(indexPath);
      break;
    // Takes Bexa, Pivlo, Tessar and any other line. Its handler adds the confirmation for
    // resetSettings, a row only Bexa lists; the rest goes to handleRow as on the other lines.
    default:
      ZVSelectBexadidSelectRowAtIndexPath(indexPath);
      break;
  }
}

void ZVOtherSettingsVC::ZVSelectKelddidSelectRowAtIndexPath(NSIndexPath indexPath) {
  if (static_cast<size_t>(indexPath.row()) < rows_.size()) handleRow(rows_[static_cast<size_t>(indexPath.row())]);
}

void ZVOtherSettingsVC::ZVSelectUvardidSelectRowAtIndexPath(NSIndexPath indexPath) {
  if (static_cast<size_t>(indexPath.row()) < rows_.size()) handleRow(rows_[static_cast<size_t>(indexPath.row())]);
}

void ZVOtherSettingsVC::ZVSelectBexadidSelectRowAtIndexPath(NSIndexPath indexPath) {
  if (static_cast<size_t>(indexPath.row()) >= rows_.size()) return;
  const Row row = rows_[static_cast<size_t>(indexPath.row())];
  // Only the reset is handled here, because handleRow ignores that row.
  if (row != Row::resetSettings) {
    handleRow(row);
    return;
  }
  // The factory settings: written twice, as the controller asks for it.
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_resetSettings_tip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [] {
        // Neither block refers to the page, so the second write, 300 ms later, goes out even if
        // the user has left. The transport mode is read after it, so the mirror can pick up what
        // the reset did to that register.
        ZVRobotAdaptor::robotSendWriteSingleCmd(kReset, 1);
        dispatch_after(after(kRepeatMs), dispatch_get_main_queue(), [] {
          ZVRobotAdaptor::robotSendWriteSingleCmd(kReset, 1);
          ZVRobotAdaptor::robotSendReadCmd(kTransMode, 2);
        });
      },
      nullptr);
}

void ZVOtherSettingsVC::handleRow(Row row) {
  switch (row) {
    case Row::pairCode:
      ZVtype(ZVInputKind::kTypePairCode, NSLocalizedString("s_blePairCode"));
      break;
    case Row::bleName:
      ZVtype(ZVInputKind::kTypeBLEName, NSLocalizedString("s_bleName"));
      break;
    case Row::syncMileage:
      ZVtype(ZVInputKind::kTypeSynMileage, NSLocalizedString("s_syncMileage"));
      break;
    case Row::reboot:
      ZVReload();
      break;
    case Row::shutdown:
      ZVClose();
      break;
    case Row::blackBox:
      // The form comes from a maker that may return none; it is pushed only if there is also a
      // navigation controller to take it.
      if (auto form = ZVScreenMakers::make(ZVScreenKind::BlackBoxForm); form && navigationController()) {
        navigationController()->pushViewController(form, true);
      }
      break;
    // Switch rows end here: they act through their switch, and a tap on the row itself does
    // nothing.
    default:
      break;
  }
}

// ---- reboot and shutdown --------------------------------------------------------

void ZVOtherSettingsVC::guardedPower(const char* question, std::function<void()> confirmed) {
  // A fresh answer only: the old word is cleared first, and silence refuses.
  ZVCmdMap.set(kRunState, 0);
  // Sent after the mirror entry was zeroed, so whatever nonzero value is found 500 ms later must
  // have been stored since this request. Without the clearing, an old word could let the action
  // through on a silent link.
  ZVRobotAdaptor::robotSendReadCmd(kRunState, 2);
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  // Turned into an owned string now, so the delayed block does not depend on the caller's pointer.
  const std::string message = NSLocalizedString(question);
  dispatch_after(after(kGuardWaitMs), dispatch_get_main_queue(), [weak, message, confirmed] {
    auto page = weak.lock();
    if (!page) return;
    // Three outcomes: 0 means no answer came and the action is refused, 2 refuses with the
    // StandOffTips alert, and another value, such as 1, leads to the question. Only "Sure" then
    // runs `confirmed`.
    const int state = ZVCmdMap[kRunState];
    if (state == 0) {
      ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_vehicleNoReply"));
      return;
    }
    if (state == 2) {
      page->ZVAlertViewShow(NSLocalizedString("StandOffTips"));
      return;
    }
    page->alertView_ = ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Cancel"),
                                                    NSLocalizedString("Sure"), confirmed, nullptr);
  });
}

void ZVOtherSettingsVC::ZVReload() {
  // The block captures nothing, so the write does not depend on the page still being there.
  guardedPower("RebootTips", [] { ZVRobotAdaptor::robotSendWriteSingleCmd(kReboot, 1); });
}

void ZVOtherSettingsVC::ZVClose() {
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  // Shutdown is written twice, 300 ms apart. The page is needed only for the return to the root
  // screen, hence the weak capture.
  guardedPower("ShutDownTips", [weak] {
    ZVRobotAdaptor::robotSendWriteSingleCmd(kShutdown, 1);
    // The second write follows on the clock; the main thread keeps running.
    dispatch_after(after(kRepeatMs), dispatch_get_main_queue(), [weak] {
      ZVRobotAdaptor::robotSendWriteSingleCmd(kShutdown, 1);
      // Locked after the write, so a closed page skips the navigation but not the second shutdown
      // command.
      auto page = weak.lock();
      if (auto navigation = page ? page->navigationController() : nullptr) navigation->popToRootViewControllerAnimated(true);
    });
  });
}

void ZVOtherSettingsVC::ZVAlertViewShow(const std::string& message) {
  alertView_ = ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Sure"), "", nullptr, nullptr);
}

// ---- switches ----------------------------------------------------------------

bool ZVOtherSettingsVC::firmwareTooOld() const { return (ZVCmdMap.u16(0x1A) & 0xFFF) < kSwitchFirmware; }

// Both answers refresh the page first, because the user has already moved the switch and nothing
// was written: it must show the vehicle's value again.
void ZVOtherSettingsVC::offerFirmwareUpdate() {
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  alertView_ = ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_option_needUpdate"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->ZVOtherSetingReadInfor();
        ZVRobotAdaptor::settingRobot_UpdateVC(page->navigationController());
      },
      [weak] {
        if (auto page = weak.lock()) page->ZVOtherSetingReadInfor();
      });
}

void ZVOtherSettingsVC::switchAction(UISwitch* sender) {
  if (!sender) return;
  // Checked before anything is written. Only the low 12 bits count: 0x1110 gives 0x110 and passes,
  // 0x10F is too old. A version word still at 0 also counts as too old, so the switches stay
  // blocked until the version has been read.
  if (firmwareTooOld()) {
    offerFirmwareUpdate();
    return;
  }
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  auto restore = [weak] {
    if (auto page = weak.lock()) page->ZVOtherSetingReadInfor();
  };
  if (sender == getOffSwitch_.get()) {
    // Taken now and captured by value: a vehicle reply while the alert is open may set the switch
    // back, and the write must still carry what the user chose.
    const bool on = sender->isOn();
    alertView_ = ZVUIAlertView::initWithTitle(
        "", NSLocalizedString(on ? "s_getOff_onTip" : "s_getOff_offTip"), NSLocalizedString("Cancel"),
        NSLocalizedString("Sure"),
        [on] {
          ZVRobotAdaptor::robotSendWriteSingleCmd(kGetOff, on ? 1 : 0);
          // Reading back after the write brings the mirror, and through it the switch, to what the
          // vehicle really holds.
          ZVRobotAdaptor::robotSendReadCmd(kGetOff, 2);
        },
        restore);
    return;
  }
  if (sender == transModeSwitch_.get()) {
    // Turning the mode off needs no confirmation and is written at once; turning it on asks first.
    if (!sender->isOn()) {
      ZVRobotAdaptor::robotSendWriteSingleCmd(kTransMode, 0);
      ZVRobotAdaptor::robotSendReadCmd(kTransMode, 2);
      return;
    }
    alertView_ = ZVUIAlertView::initWithTitle(
        "", NSLocalizedString("s_transMode_tip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
        [restore] {
          ZVRobotAdaptor::robotSendWriteSingleCmd(kTransMode, 1);
          // The read waits 20 ms after the write. The refresh right behind it shows the mirror as
          // it stands at that moment; the reply to this read updates the switch again through the
          // observer.
          dispatch_after(after(kTransModeReloadMs), dispatch_get_main_queue(), [restore] {
            ZVRobotAdaptor::robotSendReadCmd(kTransMode, 2);
            restore();
          });
        },
        [restore] {
          // Cancel writes 0 instead of just moving the switch back, so the vehicle is told
          // explicitly that the mode is off.
          ZVRobotAdaptor::robotSendWriteSingleCmd(kTransMode, 0);
          ZVRobotAdaptor::robotSendReadCmd(kTransMode, 2);
          restore();
        });
  }
}

void ZVOtherSettingsVC::backgroundRunnSwitch(UISwitch* sender) {
  if (!sender) return;
  // Held weakly because the page keeps the alert; the block should not in turn keep the page's
  // control alive.
  std::weak_ptr<UISwitch> control = backgroundRunnSwitch_;
  // Changes the control and the stored text together, so the next refresh, which reads the stored
  // text, agrees with what is on screen.
  auto set = [control](bool on) {
    if (auto s = control.lock()) s->setOn(on, true);
    NSUserDefaults::standardUserDefaults()->setObject(on ? "11" : "00", kBackgroundSwitchKey);
  };
  alertView_ = ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_backgroundRun_tip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [set] { set(true); }, [set] { set(false); });
}

// ---- the value input form --------------------------------------------------------

void ZVOtherSettingsVC::ZVtype(uint64_t kind, const std::string& title) {
  // With taps at 0 and 200 ms, the first block pushes its form at 500 ms; the second runs at 700
  // ms, finds that form on top and returns.
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  dispatch_after(after(kInputDelayMs), dispatch_get_main_queue(), [weak, kind, title] {
    auto page = weak.lock();
    if (!page) return;
    auto navigation = page->navigationController();
    // Only from the top: a second tap within the delay opens one form.
    if (!navigation || navigation->topViewController() != page) return;
    // This shared pointer addresses the delegate base of the page but shares the page's own
    // reference count, so no second owner is created.
    auto form = ZVInputVC::initWithType(
        kind, std::shared_ptr<InputViewControllerDelegate>(page, static_cast<InputViewControllerDelegate*>(page.get())));
    form->setTitle(title);
    navigation->pushViewController(form, true);
  });
}

void ZVOtherSettingsVC::popInput() {
  if (auto navigation = navigationController()) {
    // Pops only while something lies above this page. If the user has already gone back from the
    // form, a pop would remove this page itself.
    if (navigation->topViewController().get() != this) navigation->popViewControllerAnimated(true);
  }
}

void ZVOtherSettingsVC::reloadSelectedCellValue(const std::string& code) {
  // Six digits: anything else is not written.
  if (!ZVRobotAdaptor::isPairingCode(code)) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lModifyFail"));
    return;
  }
  ZVProgressHUD::show();
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  // Read before the background work starts, so the pairing forgotten later belongs to the vehicle
  // the code was meant for, even if the connection changes meanwhile.
  const std::string serial = ZVRobotAdaptor::robotSerialNumber();
  // The write and its read-back report through a return value, so they run off the main thread
  // while the HUD is up; the result returns to the main queue for the interface work.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, code, serial] {
    // Written as three words from register 0x17 and read back.
    const bool held = ZVRobotAdaptor::bleCodePairFromVehicle(code);
    dispatch_async(dispatch_get_main_queue(), [weak, serial, held] {
      // The form goes first: a leaving screen takes the HUD with it.
      if (auto page = weak.lock()) {
        page->popInput();
        page->ZVOtherSetingReadInfor();
      }
      // Does not depend on the page: if it was closed in the meantime, the old pairing is still
      // forgotten and the result still shown.
      if (held) {
        // As after every new code: the next connection asks for it.
        ZVRobotAdaptor::forgetPairing(serial);
        if (gRobotType.load() != 1) {
          ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("lModifyDone"));
        } else {
          ZVProgressHUD::dismiss();
        }
      } else {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lModifyFail"));
      }
    });
  });
}

void ZVOtherSettingsVC::reloadSelectedCellBTNameValue(const std::string& name) {
  if (!isBLEName(name)) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lModifyFail"));
    return;
  }
  // Zero-filled, so a shorter name overwrites the whole old one: "Ride" is sent as 4 letters and
  // 16 zeros. A 20-letter name fills the buffer and has no terminator, so its length must come
  // from kNameBytes.
  char data[kNameBytes] = {};
  for (size_t i = 0; i < name.size(); ++i) data[i] = name[i];
  // Clears the mirrored name first, so the comparison below cannot succeed on text that was there
  // before the write.
  for (int reg = kNameRegister; reg < kNameRegister + kNameBytes / 2; ++reg) ZVCmdMap.set(reg, 0);
  // The write counts registers (10) while the read below counts bytes (20); both cover the same
  // block.
  ZVRobotAdaptor::robotSendWriteMoreCmd(kNameRegister, kNameBytes / 2, data);
  ZVRobotAdaptor::robotSendReadCmd(kNameRegister, kNameBytes);
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  // Success is judged on what the mirror holds after 500 ms. The verdict is shown even if the page
  // has gone.
  dispatch_after(after(kGuardWaitMs), dispatch_get_main_queue(), [weak, name] {
    if (auto page = weak.lock()) {
      page->popInput();
      page->ZVOtherSetingReadInfor();
    }
    // Done only when the vehicle reads the new name back.
    if (ZVCmdMap.text(kNameRegister, kNameBytes) == name) {
      ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("lModifyDone"));
    } else {
      ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lModifyFail"));
    }
  });
}

// Asks the server for the mileage belonging to this serial number. Nothing is written here: a
// usable reply leads to a question, and only "Sure" passes the value on to ZVUpdateMile.
void ZVOtherSettingsVC::ZVSysnMileage() {
  const nlohmann::json params = {{"wnumber", ZVRobotAdaptor::robotSerialNumber()},
                                 {"is_small", static_cast<int64_t>(gRobotType.load())}};
  std::weak_ptr<ZVOtherSettingsVC> weak = weakSelf();
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath(kMileageAction), "POST", params,
      [weak](const nlohmann::json& reply) {
        // The type is tested before get, which throws on a mismatch. A missing or numeric code
        // becomes an empty string and matches none of the branches below.
        const std::string code = reply.is_object() && reply.contains("code") && reply["code"].is_string()
                                     ? reply["code"].get<std::string>()
                                     : "";
        if (code == "01") {
          // Without a "data" key this is a null value, which fails the object test and reports an
          // error. An empty object instead ends the request with no message.
          const auto& data = reply.contains("data") ? reply["data"] : nlohmann::json();
          if (!data.is_object()) {
            ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_sysmile_fail"));
            return;
          }
          if (data.empty()) return;
          // Copied, because the reply may be gone by the time the user answers. A missing mileage
          // becomes null and is turned down by mileageKilometres after "Sure".
          const nlohmann::json mileage = data.contains("mileage") ? data["mileage"] : nlohmann::json();
          auto page = weak.lock();
          if (!page) return;
          page->alertView_ = ZVUIAlertView::initWithTitle(
              "", NSLocalizedString("s_mileage_check"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
              [weak, mileage] {
                if (auto me = weak.lock()) me->ZVUpdateMile(mileage);
              },
              nullptr);
        } else if (code == "03") {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_canshu"));
        } else if (code == "04") {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_no_permissions"));
        }
      },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}

// Accepts a JSON number or a numeric string and drops the fraction: 12.7 and "12.7" both give 12.
// Null, booleans, objects and arrays give no value.
std::optional<int64_t> ZVOtherSettingsVC::mileageKilometres(const nlohmann::json& mileage) {
  double km = -1;
  if (mileage.is_number()) {
    km = mileage.get<double>();
  } else if (mileage.is_string()) {
    // Digits with at most one decimal point, nothing else.
    const std::string text = mileage.get<std::string>();
    bool digit = false, point = false;
    // The text is checked by hand before conversion, so signs, spaces, exponents and units are
    // refused instead of being half read. "1.2.3" fails at its second point, and "-5" at the
    // minus.
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        return std::nullopt;
      }
    }
    // Catches the empty text and a lone ".", which pass the loop without a digit.
    if (!digit) return std::nullopt;
    km = NSString::doubleValue(text);
  } else {
    return std::nullopt;
  }
  // The limit applies to whole kilometres in metres: 4294967 km is 4294967000 m and fits below
  // 4294967295, while 4294968 km does not. Testing this, and finiteness, before the cast keeps the
  // conversion to an integer within range.
  if (!std::isfinite(km) || km < 0 || std::floor(km) * 1000 > double{std::numeric_limits<uint32_t>::max()}) {
    return std::nullopt;
  }
  return static_cast<int64_t>(std::floor(km));
}

void ZVOtherSettingsVC::ZVUpdateMile(const nlohmann::json& mileage) {
  const auto km = mileageKilometres(mileage);
  // Refused before the HUD appears and before any write, so an unusable server value leaves the
  // vehicle's mileage as it was.
  if (!km) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_sysmile_fail"));
    return;
  }
  ZVProgressHUD::show();
  const std::string text = std::to_string(*km);
  // Captures only the text, not the page, so the write finishes and its result is shown even if
  // the user leaves.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [text] {
    const bool written = ZVRobotAdaptor::writeMileageIntoVehicle(text);
    dispatch_async(dispatch_get_main_queue(), [written] {
      if (written) {
        ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("s_sysSuccess"));
      } else {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_sysfail"));
      }
    });
  });
}
