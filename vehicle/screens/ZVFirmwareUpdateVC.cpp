/*
 * Takes the rider from a check for new board firmware to the programming of the boards.
 * checkUpdate fetches the catalogue into versionModel_ and goes on to willUpdate or
 * dontNeedtoUpdate; an accepted offer leads to startUpdate, which fetches it again with the
 * download flag set, has the vehicle locked and hands over to updateFirm. There the model works on
 * a background queue while a timer here reads its progress, until updateSuccess or updateFail
 * closes the run. state_ decides what the button does and which calls are turned away, and gone_
 * keeps a fetched catalogue from being used once the screen is left.
 */
#include "vehicle/screens/ZVFirmwareUpdateVC.h"

#include <algorithm>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVFirmwareNotesVC.h"
#include "vehicle/screens/ZVProgressUpdateView.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {

// Used twice in removeTip: as the user defaults key and as the name of the notification.
constexpr const char* kFirmNewVersion = "Notification_FirmNewVersion";
constexpr CGFloat kRingSide = 150;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kRowHeight = 56;

using ZVStyle::rgb;

// "main controller" -> "Main controller" for the start of a row.
std::string capitalised(std::string text) {
  // Only a first byte from a to z changes, so a name that starts with a digit or a multi-byte
  // UTF-8 character passes through whole.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

ZVFirmwareUpdateVC::~ZVFirmwareUpdateVC() {
  // A repeating timer runs on until it is invalidated, whether or not the screen still exists; its
  // block holds the screen weakly and so does not keep it alive.
  if (IAPupdateUITimer_) IAPupdateUITimer_->invalidate();
}

std::string ZVFirmwareUpdateVC::firmwareNotesURL() {
  // The connected vehicle's tag picks the page: a tag "x" gives files/firmware_x.html. No slash is
  // put before "files", so the base address has to end in one.
  return zv::apiBaseAddress() + "files/firmware_" + ZVRobotAdaptor::robotTag() + ".html";
}

// ---- building ----------------------------------------------------------------

void ZVFirmwareUpdateVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("UpdateFirmware"));
  view()->setBackgroundColor(rgb(246, 246, 246));
  leftItem_ = navigationItem()->leftBarButtonItem();

  // Weak, because the bar items and the button belong to this screen and store these blocks; a
  // strong pointer in them would form a cycle and the screen would never be freed.
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  infoItem_ = std::make_shared<UIBarButtonItem>(UIImage::imageNamed("ic_firmware_info"), UIBarButtonItemStylePlain,
                                                [weak] {
                                                  if (auto me = weak.lock()) me->BtnFrimInforAction();
                                                });
  backToOfficialItem_ = std::make_shared<UIBarButtonItem>(UIImage::imageNamed("ic_firmware_official"),
                                                          UIBarButtonItemStylePlain, [weak] {
                                                            if (auto me = weak.lock()) me->checkUpdateToOfficial();
                                                          });

  const CGFloat width = view()->bounds().size.width;
  progressView_ = std::make_shared<ZVProgressUpdateView>(CGRectMake((width - kRingSide) / 2, 84, kRingSide, kRingSide));
  view()->addSubview(progressView_);

  labVerson_ = std::make_shared<UILabel>(CGRectZero);
  labVerson_->setFont(UIFont::systemFontOfSize(17));
  labVerson_->setTextColor(rgb(0, 120, 151));
  labVerson_->setTextAlignment(NSTextAlignmentCenter);
  labVerson_->setNumberOfLines(0);
  view()->addSubview(labVerson_);

  labIntro_ = std::make_shared<UILabel>(CGRectZero);
  labIntro_->setFont(UIFont::systemFontOfSize(15));
  labIntro_->setTextColor(rgb(88, 113, 132));
  labIntro_->setTextAlignment(NSTextAlignmentCenter);
  labIntro_->setNumberOfLines(0);
  view()->addSubview(labIntro_);

  tableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  auto me = self();
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  tableView_->setSeparatorColor(rgb(233, 233, 233));
  // An empty footer keeps a plain table from drawing separators for rows that do not exist.
  tableView_->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  view()->addSubview(tableView_);

  updateButton_ = zv::tutorial::primaryButton(CGRectMake(30, 0, width - 60, kButtonHeight),
                                              NSLocalizedString("UpdateNow"));
  updateButton_->addTarget(this, [weak](UIControl*) {
    auto me = weak.lock();
    if (!me) return;
    // After a failed check the button repeats the check. In the other states it goes to
    // willUpdate, which asks the rider again before anything starts. markBackToOfficial_ carries
    // over which kind of catalogue the last attempt was about.
    if (me->state_ == State::unchecked) {
      me->checkUpdate(me->markBackToOfficial_);
    } else {
      me->willUpdate(me->markBackToOfficial_);
    }
  }, UIControlEventTouchUpInside);
  updateButton_->setHidden(true);
  view()->addSubview(updateButton_);
  layoutContent();
}

void ZVFirmwareUpdateVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  gone_ = false;
  // viewWillDisappear stops the timer even when the screen is only covered, so a run that is still
  // going gets its timer back here.
  if (state_ == State::updating && !IAPupdateUITimer_ && versionModel_ && versionModel_->isUpdating()) {
    startIAPupDateUITimer();
  }
  // Checks once per screen: coming back from the notes page must not start a second check over an
  // offer already made.
  if (!checked_) {
    checked_ = true;
    checkUpdate();
  }
}

void ZVFirmwareUpdateVC::layoutContent() {
  const CGRect b = view()->bounds();
  const CGFloat width = b.size.width;
  // Stacks everything downward from the ring, so it has to run again after a label's text or the
  // button's visibility changes. With the ring's bottom at 234 and both labels empty, the table
  // starts at 234 + 12 + 4 + 12 = 262; in a view 568 high with the button shown it ends at 568 -
  // 24 - 44 - 12 = 488.
  CGFloat y = CGRectGetMaxY(progressView_->frame()) + 12;
  const CGFloat versionHeight = labVerson_->text().empty() ? 0 : labHeightWithStr(labVerson_->text());
  labVerson_->setFrame(CGRectMake(20, y, width - 40, versionHeight));
  y += versionHeight + 4;
  const CGFloat introHeight = labIntro_->text().empty() ? 0 : labHeightWithStr(labIntro_->text());
  labIntro_->setFrame(CGRectMake(20, y, width - 40, introHeight));
  y += introHeight + 12;
  const CGFloat buttonTop = b.size.height - 24 - kButtonHeight;
  updateButton_->setFrame(CGRectMake(30, buttonTop, width - 60, kButtonHeight));
  const CGFloat tableBottom = updateButton_->isHidden() ? b.size.height : buttonTop - 12;
  // Long label texts can push y past the table's bottom edge; the height then stays at 0 instead
  // of going negative.
  tableView_->setFrame(CGRectMake(0, y, width, std::max<CGFloat>(0, tableBottom - y)));
}

void ZVFirmwareUpdateVC::setLabel(const std::shared_ptr<UILabel>& label, const std::string& text) {
  label->setText(text);
  layoutContent();
}

CGFloat ZVFirmwareUpdateVC::labHeightWithStr(const std::string& text) {
  const double height = ZVHelper::labelHeightForString(text, UIScreen::mainScreen()->bounds().size.width, 17);
  // At least 20 points even for a short text. layoutContent therefore does not ask for an empty
  // one, which would otherwise take up a blank line.
  return std::max(20.0, height);
}

// ---- the rows ------------------------------------------------------------------

int64_t ZVFirmwareUpdateVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  // No rows before a catalogue has arrived. After that the count follows the boards of the
  // connected line, not the catalogue, so boards with nothing to update are listed too.
  return versionModel_ ? static_cast<int64_t>(zv::firmware::boardsOfLine(static_cast<int>(gRobotType.load())).size())
                       : 0;
}

std::shared_ptr<UITableViewCell> ZVFirmwareUpdateVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                   NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("board");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "board");
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  const auto& boards = zv::firmware::boardsOfLine(static_cast<int>(gRobotType.load()));
  // The line is read afresh here and may differ from the one the rows were counted for, so the
  // index is checked against the present list and a row outside it stays a bare cell.
  if (!versionModel_ || indexPath.row() < 0 || indexPath.row() >= static_cast<int64_t>(boards.size())) return cell;
  const int channel = boards[static_cast<size_t>(indexPath.row())].channel;
  cell->textLabel()->setText(capitalised(NSLocalizedString(ZVFirmwareCheckModel::boardNameKey(channel))));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  // One bit per channel: a mask of 5 (binary 101) means channels 0 and 2 are programmed. After a
  // failed run these keep their tick while the remaining planned boards still show as offered.
  const bool done = versionModel_->programmedMask() & (1 << channel);
  const bool offered = versionModel_->updatesBoard(channel) && state_ != State::finished && !done;
  // A board going from 1.2.2 to 1.2.3 reads "V1.2.2 → V1.2.3" while offered and "V1.2.3  ✓" once
  // programmed; a board not in the update shows its current version alone. The programmed one
  // takes its number from the catalogue, not from the vehicle's reported version.
  std::string detail = "V" + (done ? versionModel_->latestVersion(channel) : ZVFirmwareCheckModel::currentVersion(channel));
  if (offered) detail += " → V" + versionModel_->latestVersion(channel);
  if (done) detail += "  ✓";
  cell->detailTextLabel()->setText(detail);
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(13));
  cell->detailTextLabel()->setTextColor(done ? rgb(43, 170, 47) : offered ? rgb(0, 120, 151) : rgb(141, 145, 147));
  return cell;
}

CGFloat ZVFirmwareUpdateVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

// ---- checking ------------------------------------------------------------------

void ZVFirmwareUpdateVC::setBarItems() {
  if (!versionModel_) return;
  // The way back to the official firmware appears only when the catalogue marks the vehicle as a
  // test device, so this runs again for each new model.
  if (versionModel_->isTestDevice) {
    navigationItem()->setRightBarButtonItems({infoItem_, backToOfficialItem_});
  } else {
    navigationItem()->setRightBarButtonItems({infoItem_});
  }
}

void ZVFirmwareUpdateVC::checkUpdate(bool rebackToOfficial) {
  ZVProgressHUD::show();
  state_ = State::checking;
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  requestCatalogue(rebackToOfficial, false, [weak, rebackToOfficial](const std::shared_ptr<ZVFirmwareCheckModel>& model) {
    auto me = weak.lock();
    if (!me || me->gone_ || !model) return;
    me->versionModel_ = model;
    me->setBarItems();
    if (model->isNeedToUpdate()) {
      me->willUpdate(rebackToOfficial);
    } else {
      me->dontNeedtoUpdate();
    }
  }, [weak, rebackToOfficial](const NSError& error) {
    auto me = weak.lock();
    // An error counts only while the check is still open; a late one must not replace an offer or
    // a running update with the offline picture.
    if (me && !me->gone_ && me->state_ == State::checking) me->checkFailed(error, rebackToOfficial);
  });
}

void ZVFirmwareUpdateVC::checkFailed(const NSError& error, bool rebackToOfficial) {
  // Kept for the button, whose next tap repeats the check for the same kind of catalogue.
  markBackToOfficial_ = rebackToOfficial;
  state_ = State::unchecked;
  ZVAvailable();
  progressView_->setProgress(0);
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_offline"));
  // Errors of the URL domain get a text that describes the network fault; those of other domains
  // share one general text.
  labVerson_->setText(error.domain() == NSURLErrorDomain ? ZVHelper::networkError(error)
                                                         : NSLocalizedString("UpdateCheckFailed"));
  labIntro_->setText(NSLocalizedString("UpdateCheckAgainTip"));
  updateButton_->setTitle(NSLocalizedString("UpdateCheckAgain"), UIControlStateNormal);
  updateButton_->setHidden(false);
  layoutContent();
  tableView_->reloadData();
}

// The request carries the boards' versions as the vehicle reports them, so
// they are read from it first.
void ZVFirmwareUpdateVC::requestCatalogue(bool rebackToOfficial, bool download,
                                          std::function<void(const std::shared_ptr<ZVFirmwareCheckModel>&)> success,
                                          std::function<void(const NSError&)> failure) {
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  ZVRobotAdaptor::readBoardVersions([weak, rebackToOfficial, download, success, failure] {
    auto me = weak.lock();
    // If the screen has gone by the time the versions are read, neither block runs, so a caller
    // cannot count on one of them for its cleanup.
    if (!me || me->gone_) return;
    me->request_.checkFirmwareWithType(static_cast<uint64_t>(gRobotType.load()), rebackToOfficial, download, success,
                                       failure);
  });
}

void ZVFirmwareUpdateVC::dontNeedtoUpdate() {
  // startUpdate also ends here when its second catalogue leaves nothing to program, and it had
  // turned the controls off.
  ZVAvailable();
  state_ = State::upToDate;
  progressView_->setProgress(0);
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_ok"));
  // The version sits in the low 12 bits, four to a number with the highest first: 0x123 gives
  // 1.2.3. Higher bits are ignored.
  const int word = ZVCmdMap.get(0x1A);
  labVerson_->setText(NSString::stringWithFormat("V%@\n", NSString::stringWithFormat("%d.%d.%d", (word >> 8) & 0xF,
                                                                                      (word >> 4) & 0xF, word & 0xF)
                                                              .c_str()));
  labIntro_->setText(NSLocalizedString("UpdateFWTip"));
  updateButton_->setHidden(true);
  layoutContent();
  tableView_->reloadData();
}

void ZVFirmwareUpdateVC::willUpdate(bool rebackToOfficial) {
  if (!versionModel_ || state_ == State::updating) return;
  markBackToOfficial_ = rebackToOfficial;
  state_ = State::offering;
  ZVAvailable();
  // Called for the update flags it fills, not for its result: the retry button returns here with
  // the same catalogue after some boards may already have been programmed.
  versionModel_->isNeedToUpdate();
  progressView_->setProgress(0);
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_new"));
  std::string list;
  for (int channel : versionModel_->plannedChannels()) {
    // Each entry begins with its line break, so the list can follow straight after the sentence of
    // the alert.
    list += NSString::stringWithFormat("\n%@  V%@ → V%@",
                                       capitalised(NSLocalizedString(ZVFirmwareCheckModel::boardNameKey(channel))).c_str(),
                                       ZVFirmwareCheckModel::currentVersion(channel).c_str(),
                                       versionModel_->latestVersion(channel).c_str());
  }
  labVerson_->setText(NSLocalizedString(rebackToOfficial ? "UpdateOfficialTitle" : "UpdateNewTitle"));
  labIntro_->setText(NSLocalizedString("UpdateKeepStill"));
  updateButton_->setTitle(NSLocalizedString("UpdateNow"), UIControlStateNormal);
  updateButton_->setHidden(false);
  layoutContent();
  tableView_->reloadData();

  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  // Cancelling needs no block: the state stays at offering, and the button on the screen asks the
  // same question again.
  showAlert(NSString::stringWithFormat(NSLocalizedString(rebackToOfficial ? "UpdateOfferOfficial" : "UpdateOffer"),
                                       list.c_str()),
            NSLocalizedString("Cancel"), NSLocalizedString("UpdateNow"),
            [weak, rebackToOfficial] {
              if (auto me = weak.lock()) me->startUpdate(rebackToOfficial);
            },
            {});
}

// ---- updating ------------------------------------------------------------------

void ZVFirmwareUpdateVC::startUpdate(bool rebackToOfficial) {
  if (state_ == State::updating) return;
  ZVProgressHUD::show();
  disZVAvailable();
  // Set before the request goes out, so a second start and the back button are turned away during
  // the download and the lock waits too, not only while boards are being programmed.
  state_ = State::updating;
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  requestCatalogue(
      rebackToOfficial, true,
      [weak](const std::shared_ptr<ZVFirmwareCheckModel>& model) {
        auto me = weak.lock();
        if (!me || me->gone_ || !model) return;
        // This model takes the place of the one the offer was made from, and the need is worked
        // out again, because the boards' versions were read anew for this request.
        me->versionModel_ = model;
        me->setBarItems();
        if (!model->isNeedToUpdate()) {
          me->dontNeedtoUpdate();
          return;
        }
        // The status word comes back before the lock bit is looked at: the
        // waits are scheduled, so the main thread parses the reply meanwhile.
        ZVRobotAdaptor::robotSendReadCmd(0xB2, 2);
        auto later = [](NSTimeInterval seconds, std::function<void()> block) {
          dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(seconds)), dispatch_get_main_queue(), std::move(block));
        };
        later(kLockWait, [weak, model, later] {
          auto me = weak.lock();
          // A different model by now means this chain is out of date. No lock has been sent yet,
          // so there is nothing to undo.
          if (!me || me->gone_ || me->versionModel_ != model) return;
          if (ZVRobotAdaptor::isLock()) {
            // The vehicle is locked already, so no command is sent and the second wait is skipped;
            // the model still takes charge of the lock and releases it at the end.
            model->lockForUpdate(false);
            me->updateFirm();
            return;
          }
          model->lockForUpdate(true);
          later(kLockWait, [weak, model] {
            auto me = weak.lock();
            if (!me || me->gone_ || me->versionModel_ != model) {
              // The lock command has gone out by now, so giving up must also give the lock back.
              // That goes through the captured model, since the screen may no longer exist.
              model->releaseAndUnlock();
              return;
            }
            me->updateFirm();
          });
        });
      },
      [weak](const NSError&) {
        // The request layer has told the rider; the offer stands.
        auto me = weak.lock();
        if (!me) return;
        // Left at updating, the state would keep the back button and any new offer shut off.
        me->state_ = State::offering;
        me->ZVAvailable();
      });
}

void ZVFirmwareUpdateVC::updateFirm() {
  startIAPupDateUITimer();
  disZVAvailable();
  state_ = State::updating;
  updateButton_->setHidden(true);
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_new"));
  layoutContent();
  // The background block holds the model strongly and the screen only weakly: a run can outlive
  // the screen, and the model must last until it has stopped and dealt with the lock.
  auto model = versionModel_;
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, model] {
    model->checkBinSuccess(
        [weak, model] {
          model->updateFirmwareProgressBlock(
              [weak](const std::string& text) {
                auto me = weak.lock();
                if (!me) return;
                // Set without a layout of its own, as setLabel on the next line lays out both
                // labels. The timer's next tick writes the percentage here.
                me->labVerson_->setText("");
                me->setLabel(me->labIntro_, text);
                me->tableView_->reloadData();
              },
              [weak](const std::string& text) {
                if (auto me = weak.lock()) me->updateSuccess(text);
              },
              [weak](const std::optional<std::string>& text) {
                auto me = weak.lock();
                if (!me) return;
                // Has to come first: without a text it empties the intro label and raises no
                // alert, and the lines below then fill in the request to stand still. In the
                // reverse order that request would be wiped.
                me->updateFail(text);
                if (!text) {
                  // Not a fault of a board: the vehicle must stand still first.
                  me->setLabel(me->labIntro_, NSLocalizedString("StopFirst"));
                  me->showAlert(NSLocalizedString("StopFirst"), NSLocalizedString("Sure"), "", {}, {});
                  me->stopIAPupDateUITimer();
                }
              });
        },
        [weak](const std::optional<std::string>& text) {
          // An image that fails its check ends the run here, before updateFirmwareProgressBlock is
          // ever called.
          if (auto me = weak.lock()) me->updateFail(text);
        });
  });
}

void ZVFirmwareUpdateVC::startIAPupDateUITimer() {
  // Overwriting the pointer of a running timer would leave that timer repeating with no way to
  // stop it from here.
  stopIAPupDateUITimer();
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  IAPupdateUITimer_ = NSTimer::scheduledTimerWithTimeInterval(kUITimerInterval, true, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->IAP_UpdateUI();
  });
}

void ZVFirmwareUpdateVC::stopIAPupDateUITimer() {
  if (IAPupdateUITimer_) IAPupdateUITimer_->invalidate();
  // Cleared as well as stopped, because viewWillAppear takes a null pointer as the sign that a
  // running update needs a new timer.
  IAPupdateUITimer_.reset();
}

void ZVFirmwareUpdateVC::IAP_UpdateUI() {
  // Takes down the HUD that startUpdate put up; from the first tick on, the ring and the
  // percentage show the progress.
  ZVProgressHUD::dismiss();
  if (!versionModel_) return;
  const float p = versionModel_->fPrg2.load();
  progressView_->setProgress(p);
  const float percent = p * 100.0f;
  // The cast cuts off the fraction: 0.426 shows as 42% and 0.999 as 99%, so 100% appears only when
  // the progress is full.
  labVerson_->setText(NSLocalizedString("s_progress") + NSString::stringWithFormat(" %d%%", static_cast<int>(percent)));
  layoutContent();
}

void ZVFirmwareUpdateVC::updateSuccess(const std::string& text) {
  // One last reading before the timer stops; the label would otherwise stay at the value of the
  // last tick.
  IAP_UpdateUI();
  stopIAPupDateUITimer();
  // Set before the table reloads, as the rows stop showing offers once the state is finished.
  state_ = State::finished;
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_ok"));
  setLabel(labIntro_, text);
  tableView_->reloadData();
  if (versionModel_) {
    // Reports the versions after the update first and those before it second. No blocks are
    // passed, so the outcome of this report does not affect the screen.
    request_.firmwareUploadWithNewVersion(versionModel_->updatedVersions(true), versionModel_->updatedVersions(false),
                                          nullptr, nullptr);
  }
  std::weak_ptr<ZVFirmwareUpdateVC> weak = std::static_pointer_cast<ZVFirmwareUpdateVC>(self());
  showAlert(text, NSLocalizedString("Sure"), "", {}, [weak] {
    auto me = weak.lock();
    auto navigation = me ? me->navigationController() : nullptr;
    if (!navigation) return;
    // Goes back one screen if the rider came by way of the More screen, otherwise to the root of
    // the stack.
    if (ZVHelper::fromMoreVC()) {
      navigation->popViewControllerAnimated(true);
    } else {
      navigation->popToRootViewControllerAnimated(true);
    }
  });
}

void ZVFirmwareUpdateVC::updateFail(const std::optional<std::string>& text) {
  stopIAPupDateUITimer();
  ZVAvailable();
  state_ = State::failed;
  progressView_->updateImg()->setImage(UIImage::imageNamed("ic_update_fail"));
  labVerson_->setText(NSLocalizedString("UpdateFailedTitle"));
  labIntro_->setText(text.value_or(""));
  updateButton_->setTitle(NSLocalizedString("UpdateRetry"), UIControlStateNormal);
  // Without a catalogue a retry could do nothing, since willUpdate returns at once when
  // versionModel_ is null.
  updateButton_->setHidden(!versionModel_);
  layoutContent();
  tableView_->reloadData();
  // A missing text raises no alert here; the caller in updateFirm shows its own for that case.
  if (text && !text->empty()) showAlert(*text, NSLocalizedString("Sure"), "", {}, {});
}

void ZVFirmwareUpdateVC::showAlert(const std::string& message, const std::string& cancel, const std::string& ok,
                                   std::function<void()> okBlock, std::function<void()> cancelBlock) {
  // One alert at a time: an older question must not stay open and start something after the state
  // has moved on. The pointer is kept so that leaving the screen can dismiss the alert as well.
  if (alertView_) alertView_->dismissAlertView();
  alertView_ = ZVUIAlertView::initWithTitle("", message, cancel, ok, std::move(okBlock), std::move(cancelBlock));
}

// ---- controls and leaving ----------------------------------------------------------

void ZVFirmwareUpdateVC::ZVAvailable() {
  for (const auto& item : {leftItem_, infoItem_, backToOfficialItem_}) {
    if (!item) continue;
    item->setEnabled(true);
    if (auto custom = item->customView()) {
      custom->setUserInteractionEnabled(true);
      custom->setAlpha(1);
    }
  }
  updateButton_->setEnabled(true);
  if (auto navigation = std::dynamic_pointer_cast<ZVNavigationController>(navigationController())) {
    navigation->setCanDragBack(true);
  }
}

void ZVFirmwareUpdateVC::disZVAvailable() {
  for (const auto& item : {leftItem_, infoItem_, backToOfficialItem_}) {
    if (!item) continue;
    item->setEnabled(false);
    // Disabling a bar item does not by itself fade or block a custom view inside it, so both are
    // set on the view. ZVAvailable has to undo the same settings.
    if (auto custom = item->customView()) {
      custom->setUserInteractionEnabled(false);
      custom->setAlpha(0.4);
    }
  }
  updateButton_->setEnabled(false);
  if (auto navigation = std::dynamic_pointer_cast<ZVNavigationController>(navigationController())) {
    // The swipe back would otherwise get round the disabled back button in the middle of an
    // update.
    navigation->setCanDragBack(false);
  }
}

void ZVFirmwareUpdateVC::goBackAction() { backAction(); }

void ZVFirmwareUpdateVC::backAction() {
  if (state_ == State::updating) return;  // the back item is off meanwhile
  dismissVC();
}

void ZVFirmwareUpdateVC::dismissVC() {
  // The pop leads to viewWillDisappear, which calls this again; the second call relies on the
  // model unlocking only while it still holds the lock.
  if (versionModel_) versionModel_->releaseAndUnlock();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ZVFirmwareUpdateVC::BtnFrimInforAction() {
  if (state_ == State::updating) return;
  auto notes = std::make_shared<ZVFirmwareNotesVC>(firmwareNotesURL());
  if (auto navigation = navigationController()) navigation->pushViewController(notes, true);
}

void ZVFirmwareUpdateVC::removeTip() {
  // Removed before the notification is posted, so an observer that looks up the key finds it gone
  // already.
  NSUserDefaults::standardUserDefaults()->removeObjectForKey(kFirmNewVersion);
  NSNotificationCenter::defaultCenter()->postNotificationName(kFirmNewVersion);
}

bool ZVFirmwareUpdateVC::isLeaving() const {
  if (isMovingFromParentViewController()) return true;
  auto navigation = navigationController();
  if (!navigation) return true;
  const auto& stack = navigation->viewControllers();
  // Pushing the notes page leaves this screen in the stack, which gives false and lets the model
  // and its lock be. A screen that was popped is no longer found, which gives true.
  return std::find_if(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; }) == stack.end();
}

void ZVFirmwareUpdateVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVProgressHUD::dismiss();
  removeTip();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  // Stopped even when the screen is only covered; the update itself goes on, and viewWillAppear
  // starts the timer again.
  stopIAPupDateUITimer();
  if (isLeaving()) {
    // Every way out ends the update and unlocks what it locked.
    gone_ = true;
    if (versionModel_) versionModel_->releaseAndUnlock();
    if (alertView_) alertView_->dismissAlertView();
    // The swipe setting belongs to the navigation controller, which the other screens share, so it
    // must not stay off after this one has left.
    if (auto navigation = std::dynamic_pointer_cast<ZVNavigationController>(navigationController())) {
      navigation->setCanDragBack(true);
    }
  }
}
