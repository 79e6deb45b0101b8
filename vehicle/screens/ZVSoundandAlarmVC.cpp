/*
 * Shows the sound and alarm settings as a grouped table and sends the user's changes to the
 * vehicle. The rows are drawn from ZVCmdMap, the register mirror, so a change travels as a write
 * command, then a read of the sound block, then a redraw when the reply arrives. The two sliders,
 * their number labels and the alarm switch are built once in viewDidLoad and placed into cells as
 * the table asks for them. The sound code takes a longer path: it goes through a pushed form and a
 * background queue, with writingCode_ blocking a second write until the first has finished.
 */
#include "vehicle/screens/ZVSoundandAlarmVC.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {

// Finds the title label again in a reused slider cell, so that a second one is not stacked on top
// of it.
constexpr int kTitleTag = 301;
// Tall enough for the slider rows: the title takes 8 to 30 and the slider 34 to 64.
constexpr CGFloat kRowHeight = 70;

std::shared_ptr<UIColor> lightGrey() { return UIColor::colorWithWhite(0.6, 1); }

}  // namespace

void ZVSoundandAlarmVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("s_sound_title"));
  // The position in this list is the section number, and the row counts, cells and taps test for
  // 0, 1 and 2 directly. Adding or moving a group means changing those places too.
  soundGroup_ = {NSLocalizedString("s_sound_group_power"), NSLocalizedString("s_sound_group_tips"),
                 NSLocalizedString("s_sound_group_alarm")};
  offOnArray_ = {NSLocalizedString("s_sound_code"), NSLocalizedString("s_sound_power_volume")};
  tipArray_ = {NSLocalizedString("s_sound_tip_volume"), NSLocalizedString("s_sound_mode")};
  alarmArray_ = {NSLocalizedString("s_sound_alarm")};
  // The order is binding: an entry's index is the very value written to and read from the sound
  // mode register.
  soundModeArray_ = {NSLocalizedString("s_sound_mode_standard"), NSLocalizedString("s_sound_mode_soft"),
                     NSLocalizedString("s_sound_mode_silent")};

  tableView_ = ZVSettingsTable(this, UITableViewStyle::Grouped);
  view()->addSubview(tableView_);

  const CGFloat width = view()->bounds().size.width;
  // The slider ends at width - 70 and the value label starts at width - 60. On a page 375 points
  // wide the slider runs from 15 to 305 and the number from 315 to 360.
  offOnSoundVolumeSlider_ =
      ZVSettingSlider(this, &ZVSoundandAlarmVC::valueChangedSound, CGRectMake(15, 34, width - 85, 30), 0, kVolumeMax);
  tipsSoundVolumeSlider_ =
      ZVSettingSlider(this, &ZVSoundandAlarmVC::valueChangedSound, CGRectMake(15, 34, width - 85, 30), 0, kVolumeMax);
  offonValueLabel_ = makeValueLabel();
  tipsValueLabel_ = makeValueLabel();
  arlarmSwitch_ = ZVSettingSwitch(this, &ZVSoundandAlarmVC::switchChangedAlarm);
}

std::shared_ptr<UILabel> ZVSoundandAlarmVC::makeValueLabel() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  auto label = std::make_shared<UILabel>(CGRectMake(width - 60, 34, 45, 30));
  label->setTextAlignment(NSTextAlignmentRight);
  label->setFont(UIFont::fontWithName("Helvetica-Bold", 14));
  label->setTextColor(lightGrey());
  return label;
}

// Runs again when the code form is popped, so the block is also read afresh on the way back. The
// observing begun here is ended in viewWillDisappear, and the two must stay paired.
void ZVSoundandAlarmVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  ZVReadAndObserveVehicle(this, &ZVSoundandAlarmVC::readBlock, &ZVSoundandAlarmVC::ZVSoundandRlarmReadInfor);
}

void ZVSoundandAlarmVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
}

// Nine registers, 0x80 to 0x88, of two bytes each make the 18 bytes asked for.
void ZVSoundandAlarmVC::readBlock() { ZVRobotAdaptor::robotSendReadCmd(kBlock, 18); }

// Called on vehicle replies. It takes no values itself, because the cells look them up in the
// mirror while the table reloads.
void ZVSoundandAlarmVC::ZVSoundandRlarmReadInfor() {
  if (tableView_) tableView_->reloadData();
}

// ---- table -------------------------------------------------------------------

int64_t ZVSoundandAlarmVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(soundGroup_.size()); }

int64_t ZVSoundandAlarmVC::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
  switch (section) {
    case 0: return static_cast<int64_t>(offOnArray_.size());
    case 1: return static_cast<int64_t>(tipArray_.size());
    case 2: return static_cast<int64_t>(alarmArray_.size());
    default: return 0;
  }
}

std::string ZVSoundandAlarmVC::tableViewTitleForHeaderInSection(UITableView*, int64_t section) {
  return section >= 0 && section < static_cast<int64_t>(soundGroup_.size()) ? soundGroup_[static_cast<size_t>(section)]
                                                                            : std::string();
}

CGFloat ZVSoundandAlarmVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 30; }

CGFloat ZVSoundandAlarmVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

std::shared_ptr<UITableViewCell> ZVSoundandAlarmVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath indexPath) {
  const auto section = indexPath.section(), row = indexPath.row();
  // The two volume rows sit at different positions in their groups: last under power, first under
  // tips.
  const bool sliderRow = (section == 0 && row == 1) || (section == 1 && row == 0);
  // Slider cells carry extra subviews that plain cells lack, so the two kinds are kept in separate
  // reuse pools.
  const std::string identifier = sliderRow ? "slider" : "cell";
  auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, identifier);
  // Any section other than 0 or 1 falls through to the alarm titles here. The range check below
  // rejects bad sections and rows before the list is indexed.
  const std::vector<std::string>* titles = section == 0 ? &offOnArray_ : section == 1 ? &tipArray_ : &alarmArray_;
  if (section < 0 || section > 2 || row < 0 || row >= static_cast<int64_t>(titles->size())) return cell;
  const std::string title = (*titles)[static_cast<size_t>(row)];
  // A reused cell may still hold the alarm switch, an arrow or a grey selection style from its
  // former row, so all three are reset before the row sets its own.
  cell->setAccessoryView(nullptr);
  cell->setAccessoryType(UITableViewCellAccessoryType::None);
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);

  if (sliderRow) {
    // The title sits above the slider; the slider and its number below.
    auto titleLabel = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kTitleTag));
    if (!titleLabel) {
      titleLabel = std::make_shared<UILabel>(CGRectMake(15, 8, 250, 22));
      titleLabel->setTag(kTitleTag);
      titleLabel->setFont(UIFont::systemFontOfSize(15));
      cell->contentView()->addSubview(titleLabel);
    }
    titleLabel->setText(title);
    const bool power = section == 0;
    const int16_t volume = ZVCmdMap[power ? kPowerVolume : kTipVolume];
    auto slider = power ? offOnSoundVolumeSlider_ : tipsSoundVolumeSlider_;
    auto label = power ? offonValueLabel_ : tipsValueLabel_;
    // The slider and label are the page's own single instances. Adding them to this cell takes
    // them out of whichever cell held them before.
    slider->setValue(volume);
    label->setText(NSString::stringWithFormat("%d", static_cast<int>(volume)));
    cell->contentView()->addSubview(slider);
    cell->contentView()->addSubview(label);
    return cell;
  }

  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::fontWithName("Helvetica-Bold", 14));
  cell->detailTextLabel()->setTextColor(lightGrey());
  cell->detailTextLabel()->setText("");
  if (section == 0) {  // the sound code
    cell->detailTextLabel()->setText(ZVRobotAdaptor::soundCode());
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  } else if (section == 1) {  // the sound mode
    // The value comes from the vehicle and may lie outside the three known modes. A 1 shows the
    // second name, while a 3 or a negative number shows "?".
    const int16_t mode = ZVCmdMap[kSoundMode];
    cell->detailTextLabel()->setText(mode >= 0 && mode < static_cast<int16_t>(soundModeArray_.size())
                                         ? soundModeArray_[static_cast<size_t>(mode)]
                                         : std::string("?"));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  } else {
    // The register is inverted: 0 means the alarm is on and 1 means it is off. switchChangedAlarm
    // writes it the same way round.
    arlarmSwitch_->setOn(ZVCmdMap[kAlarm] == 0);
    cell->setAccessoryView(arlarmSwitch_);
  }
  return cell;
}

// Only the two rows with an arrow react to a tap. The slider and alarm rows are changed through
// their own controls.
void ZVSoundandAlarmVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section() == 0 && indexPath.row() == 0) {
    openCodeForm();
  } else if (indexPath.section() == 1 && indexPath.row() == 1) {
    // A weak reference, so an open sheet does not keep the page alive, and a choice made after the
    // page is gone does nothing.
    std::weak_ptr<ZVSoundandAlarmVC> weak = std::static_pointer_cast<ZVSoundandAlarmVC>(self());
    YxActionView::showSheetWithTitle(NSLocalizedString("s_sound_mode"), soundModeArray_, ZVCmdMap[kSoundMode],
                                     [weak](uint64_t index) {
                                       if (auto me = weak.lock()) me->didSelectSoundMode(index);
                                     });
  }
}

// ---- changes -----------------------------------------------------------------

void ZVSoundandAlarmVC::valueChangedSound(UISlider* slider) {
  if (!slider) return;
  // Both sliders share this handler and are told apart by address. Whatever is not the power
  // slider counts as the tip slider.
  const bool power = slider == offOnSoundVolumeSlider_.get();
  // Rounds to the nearest step: 6.6 becomes 7, the knob moves to 7, and the label and the register
  // get the same number.
  const auto volume = static_cast<int16_t>(std::lround(slider->value()));
  slider->setValue(volume);  // volumes are whole steps
  (power ? offonValueLabel_ : tipsValueLabel_)->setText(NSString::stringWithFormat("%d", static_cast<int>(volume)));
  ZVRobotAdaptor::robotSendWriteSingleCmd(power ? kPowerVolume : kTipVolume, volume);
  // Fetches the block again so that the mirror takes over what the vehicle actually holds.
  readBlock();
}

// The switch has already moved when the question appears, so the wanted state is captured now and
// nothing is sent until the user confirms.
void ZVSoundandAlarmVC::switchChangedAlarm(UISwitch* sender) {
  if (!sender) return;
  const bool on = sender->isOn();
  std::weak_ptr<ZVSoundandAlarmVC> weak = std::static_pointer_cast<ZVSoundandAlarmVC>(self());
  alertView_ = ZVUIAlertView::initWithTitle(
      "", NSLocalizedString(on ? "s_sound_alarm_on_confirm" : "s_sound_alarm_off_confirm"),
      NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak, on] {
        if (!weak.lock()) return;
        // Turning the alarm on writes 0, turning it off writes 1.
        ZVRobotAdaptor::robotSendWriteSingleCmd(kAlarm, on ? 0 : 1);
        ZVRobotAdaptor::robotSendReadCmd(kBlock, 18);
      },
      [weak] {
        // On Cancel the reload sets the switch from the mirror again, which undoes the user's
        // flick.
        if (auto me = weak.lock()) me->tableView_->reloadData();
      });
}

// The index is the register value, so it must name an existing mode; the third entry writes 2. The
// row's text is not changed here but follows the mirror once the block has been read.
void ZVSoundandAlarmVC::didSelectSoundMode(uint64_t index) {
  if (index >= soundModeArray_.size()) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(kSoundMode, static_cast<short>(index));
  readBlock();
}

void ZVSoundandAlarmVC::openCodeForm() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The delegate pointer shares ownership with self() but points at the delegate base of this
  // object, which is the type the form expects.
  auto form = ZVInputVC::initWithType(
      ZVInputVC::kTypeSoundCode,
      std::shared_ptr<InputViewControllerDelegate>(self(), static_cast<InputViewControllerDelegate*>(this)));
  form->setTitle(offOnArray_.empty() ? std::string() : offOnArray_[0]);
  // Kept so that the end of the write can tell whether this form is still the page on top.
  inputVC_ = form;
  navigation->pushViewController(form, true);
}

void ZVSoundandAlarmVC::reloadSelectedCellValue(const std::string& text) {
  // The length is tested first, then each character: "0123456" passes, "123456" and "12a4567" do
  // not. A refused text, or one that comes while a write is running, is dropped without a message.
  bool digits = text.size() == 7;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits || writingCode_) return;
  // Set before the work is queued and cleared in the main queue block below, so a second Save in
  // between finds it set.
  writingCode_ = true;
  ZVProgressHUD::showWithStatus(NSLocalizedString("s_sound_code_writing"));
  std::weak_ptr<ZVSoundandAlarmVC> weak = std::static_pointer_cast<ZVSoundandAlarmVC>(self());
  // The write and the read back happen on a global queue to keep the main thread free. The text is
  // captured by copy because the caller's string may be gone by then.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, text] {
    const bool done = ZVRobotAdaptor::soundCodeFromVehicle(text);
    // The page's members, the navigation stack and the HUD are touched only after returning to the
    // main queue.
    dispatch_async(dispatch_get_main_queue(), [weak, done] {
      auto me = weak.lock();
      if (!me) return;
      me->writingCode_ = false;
      if (me->tableView_) me->tableView_->reloadData();
      // The form takes one Save: it goes either way, and the row shows the
      // code the vehicle holds.
      auto navigation = me->navigationController();
      // Pops only while the form is on top. If the user has already gone back, an unconditional
      // pop would remove another page.
      if (navigation && me->inputVC_ && navigation->topViewController() == me->inputVC_) {
        navigation->popViewControllerAnimated(true);
      }
      // After the pop, which takes the form's HUD away with it.
      if (done) {
        ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("lModifyDone"));
      } else {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_sound_code_failed"));
      }
    });
  });
}
