// Kind 6: the vehicle's black box. The rider confirms, the vehicle is locked,
// every board of the line is read record by record on a global queue (one
// command-5 request per record, the reply polled in the link's store), the
// records go into a CSV file, and the rider may upload it with a problem
// text. The unlock prompt always follows the read.
#include <climits>

#include "account/ZVBlackBoxFile.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVDateHelper.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/BlackBoxBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using namespace zv::vehicle;

// Only one read at a time: the link's store and frame header are shared.
std::atomic<bool> g_readingBlackBox{false};

// One record gets up to 5 requests, each followed by 500 polls 1 ms apart, so a silent board is
// given up after at least 2.5 seconds.
constexpr int kTries = 5;
constexpr int kPolls = 500;
constexpr double kPollInterval = 0.001;
// Seconds given to the vehicle after a status read, a lock or an unlock before the next step
// relies on the result.
constexpr double kLockSettle = 0.2;

// The name key of a board's records.
const char* boardNameKey(uint8_t board) {
  // The results are keys for NSLocalizedString, not display text. Boards not listed give "", which
  // leaves the record's source column empty.
  switch (board) {
    case 6:
    case 9:
    case 10:
    case 17: return "主控";
    case 254: return "驱动";
    case 4: return "AHRS";
    default: return "";
  }
}

// Runs the work on the main queue, where the alerts and the HUD belong; 0.2 seconds becomes
// 200,000,000 nanoseconds.
void blackBoxAfter(double seconds, std::function<void()> work) {
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(seconds * NSEC_PER_SEC)), dispatch_get_main_queue(),
                 std::move(work));
}

std::string defaultText(const char* key) { return NSUserDefaults::standardUserDefaults()->stringForKey(key); }

// Pops the form when it is on top of its stack.
void popForm(const std::weak_ptr<UIViewController>& weak) {
  auto form = weak.lock();
  auto nav = form ? form->navigationController() : nullptr;
  // Alert buttons can be tapped late. The test keeps a tap from popping some other screen that has
  // come to the top since.
  if (nav && nav->topViewController() == form) nav->popViewControllerAnimated(true);
}

}  // namespace

// The flag belongs to the process, not to one form, so a second form sees a read that another one
// started.
bool ZVTextFieldCollectionVC::isReadingBlackBox() { return g_readingBlackBox.load(); }

// Returns a copy made under the lock, because the reading queue may be appending at the same time.
std::vector<ZVBlackItem> ZVTextFieldCollectionVC::arrDateSource() const {
  std::lock_guard<std::mutex> hold(recordsMutex_);
  return records_;
}

// Builds the whole page at once, but the result panel and the upload button start transparent;
// showCSV reveals them when a file exists. login_, the submit button of the code forms, serves as
// the upload button here.
void ZVTextFieldCollectionVC::buildBlackBoxForm() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  auto intro = std::make_shared<UILabel>(CGRectMake(15, 12, width - 30, 48));
  intro->setText(NSLocalizedString("s_blackbox_intro"));
  intro->setFont(UIFont::systemFontOfSize(13));
  intro->setTextColor(ZVStyle::secondaryText());
  intro->setNumberOfLines(3);
  scroll_->addSubview(intro);
  btn_ = submitButton(CGRectMake(10, 66, width - 20, 40), NSLocalizedString("s_blackbox_read"), 0);

  view_ = std::make_shared<UIView>(CGRectMake(10, 118, width - 20, 130));
  view_->setBackgroundColor(UIColor::whiteColor());
  view_->layer()->setCornerRadius(8);
  view_->setAlpha(0);
  scroll_->addSubview(view_);
  labName_ = std::make_shared<UILabel>(CGRectMake(12, 10, width - 44, 22));
  labName_->setFont(UIFont::systemFontOfSize(14));
  labName_->setTextColor(ZVStyle::brandTeal());
  view_->addSubview(labName_);
  tvRecv_ = std::make_shared<UITextView>(CGRectMake(12, 40, width - 44, 80));
  tvRecv_->setFont(UIFont::systemFontOfSize(14));
  tvRecv_->layer()->setBorderColor(ZVStyle::separator()->CGColor());
  tvRecv_->layer()->setBorderWidth(1);
  tvRecv_->layer()->setCornerRadius(6);
  // This shared_ptr shares its count with self() but points at the form's UITextViewDelegate part,
  // so no second owner with a count of its own arises.
  tvRecv_->setDelegate(std::shared_ptr<UITextViewDelegate>(self(), this));
  view_->addSubview(tvRecv_);
  // Lies over the text view, 6 points in from its corner, and plays the part of a placeholder.
  question_ = std::make_shared<UILabel>(CGRectMake(18, 46, width - 56, 20));
  question_->setText(NSLocalizedString("s_blackbox_problem_hint"));
  question_->setFont(UIFont::systemFontOfSize(14));
  question_->setTextColor(UIColor::lightGrayColor());
  // Lets taps on the hint pass to the text view beneath, so editing starts there too.
  question_->setUserInteractionEnabled(false);
  view_->addSubview(question_);

  login_ = submitButton(CGRectMake(10, 260, width - 20, 40), NSLocalizedString("s_blackbox_upload"), 0);
  login_->setAlpha(0);
  login_->setEnabled(false);
  scroll_->setContentSize(CGSizeMake(width, 260 + 40 + 64 + 40));
}

// The hint inside the problem text shows while it is empty and not edited.
void ZVTextFieldCollectionVC::textViewDidBeginEditing(UITextView*) {
  if (question_) question_->setHidden(true);
}

void ZVTextFieldCollectionVC::textViewDidEndEditing(UITextView* textView) {
  if (question_ && textView) question_->setHidden(!textView->text().empty());
}

void ZVTextFieldCollectionVC::textViewDidChange(UITextView* textView) {
  // Clearing the text while still editing keeps the hint hidden; it comes back in
  // textViewDidEndEditing.
  if (question_ && textView) question_->setHidden(!textView->text().empty() || textView->isFirstResponder());
}

// Goes from the question to the read in timed steps on the main queue: status, lock if needed,
// status again, then ZVReadBlackBoxInfor. Each step looks the form up again through the weak
// pointer. Cancel closes the form.
void ZVTextFieldCollectionVC::confirmBlackBoxRead() {
  if (!BLEComunicationManager::sharedManager()->isConnect()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("NotConnectedTips"));
    return;
  }
  if (isReadingBlackBox()) return;
  std::weak_ptr<UIViewController> weak = self();
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_blackbox_confirm"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
        // Asked a second time because the alert may have stood open while another read began.
        if (!me || isReadingBlackBox()) return;
        me->btn_->setEnabled(false);
        ZVProgressHUD::showWithStatus(NSLocalizedString("s_blackbox_reading"));
        // A fresh status word first: a vehicle already locked is read without
        // locking again.
        ZVRobotAdaptor::robotSendReadCmd(178, 2);
        blackBoxAfter(kLockSettle, [weak] {
          auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
          // With the form gone no read will follow, so the HUD has to be taken down here.
          if (!form) return ZVProgressHUD::dismiss();
          // isLock reflects the status word requested above, which is why the wait comes before
          // this test.
          if (ZVRobotAdaptor::isLock()) return form->ZVReadBlackBoxInfor();
          ZVRobotAdaptor::lock();
          blackBoxAfter(kLockSettle, [weak] {
            auto locked = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
            if (!locked) return ZVProgressHUD::dismiss();
            ZVRobotAdaptor::robotSendReadCmd(178, 2);  // the screens learn the new state
            locked->ZVReadBlackBoxInfor();
          });
        });
      },
      [weak] { popForm(weak); });
}

// Starts the background read and finishes on the main queue. The button disabled by
// confirmBlackBoxRead is enabled again there, whether the read succeeded or not.
void ZVTextFieldCollectionVC::ZVReadBlackBoxInfor() {
  // exchange tests and claims the flag in one atomic step, so two callers cannot both get through,
  // as they could with a separate load and store.
  if (g_readingBlackBox.exchange(true)) return;
  {
    std::lock_guard<std::mutex> hold(recordsMutex_);
    records_.clear();
  }
  // A strong pointer on purpose: the form must outlive the read, since the worker uses its members
  // throughout.
  auto me = std::static_pointer_cast<ZVTextFieldCollectionVC>(self());
  // Taken once before the dispatch, so the board list stays the same for the whole read.
  const int type = static_cast<int>(gRobotType.load());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [me, type] {
    const auto& boards = blackBoxBoards(type);
    bool all = true;
    for (uint8_t board : boards) {
      // A board that fails ends the read: the later ones are not read.
      if (!me->isReadBlackBox(board)) {
        all = false;
        break;
      }
    }
    // An empty board list leaves all true: no file is made, yet the HUD still goes and the unlock
    // question comes. The file is written before the flag drops, so a new read cannot clear the
    // records under it.
    if (all && !boards.empty()) me->showCSV();
    g_readingBlackBox.store(false);
    dispatch_async(dispatch_get_main_queue(), [me, all] {
      // After a failure blackBoxAlert has dismissed the HUD already. Its block was put on the main
      // queue earlier, so the error alert comes before the unlock question.
      if (all) ZVProgressHUD::dismiss();
      if (me->btn_) me->btn_->setEnabled(true);
      me->offerUnlock();
    });
  });
}

// Reads one board's records in address order and appends them to records_. True means that the
// log's end or the last address was reached; false means a timeout or refusal whose alert is
// already queued. It sleeps between polls, so it must not run on the main thread.
bool ZVTextFieldCollectionVC::isReadBlackBox(unsigned char board) {
  auto link = BLEComunicationManager::sharedManager();
  std::weak_ptr<UIViewController> weak = self();
  for (int address = kBlackBoxFirstAddress; address <= kBlackBoxLastAddress; address += kBlackBoxStep) {
    // Empties the store before each address, so the previous record's answer cannot be taken for
    // this one. It is not emptied between tries, so a late answer to an earlier try still counts.
    link->clearBlackBox();
    link->ZVCleargFrameBuf();
    mAddr_.store(address);
    ZVBlackBoxStore::Reading reading;
    bool arrived = false;
    for (int attempt = 0; attempt < kTries && !arrived; ++attempt) {
      // The address travels in two parts: for 0x1234 the low byte 0x34 goes as the frame's own
      // argument and the high byte 0x12 as the first data byte, followed by the number of bytes
      // wanted.
      const char data[2] = {static_cast<char>(address >> 8), static_cast<char>(kBlackBoxRequestBytes)};
      link->PushFrameWith(board, 2, 5, static_cast<unsigned char>(address & 0xFF), data);
      for (int poll = 0; poll < kPolls; ++poll) {
        // A reading with fewer than kBlackBoxWords words is still arriving and is polled again.
        reading = link->getBlackBoxReading();
        // A refusal carries no address; a record must be the one asked for.
        if (reading.command == 5 &&
            (reading.error != 0 || (reading.count >= kBlackBoxWords && reading.address >= address &&
                                    reading.address < address + kBlackBoxStep))) {
          arrived = true;
          // Leaves the poll loop only; arrived then ends the loop over the tries.
          break;
        }
        NSThread::sleepForTimeInterval(kPollInterval);
      }
    }
    if (!arrived) {
      ZVLog("black box: board %d did not answer for 0x%04X", board, address);
      // The read runs on a background queue, so the alert is handed to the main one.
      dispatch_async(dispatch_get_main_queue(), [this, weak] {
        if (weak.lock()) blackBoxAlert(NSLocalizedString("s_read_outtime"));
      });
      return false;
    }
    if (reading.error != 0) {
      ZVLog("black box: board %d refused 0x%04X with %d", board, address, reading.error);
      const std::string message = reading.error == 1 ? NSLocalizedString("s_b2")
                                  : reading.error == 4 ? NSLocalizedString("s_b3")
                                                       : std::string();
      dispatch_async(dispatch_get_main_queue(), [this, weak, message] {
        if (weak.lock()) blackBoxAlert(message);
      });
      return false;
    }
    // The cast keeps the words unsigned, which both the 32-bit time and the comparison with 0xFFFF
    // depend on.
    const auto w = [&reading](int i) { return static_cast<uint16_t>(reading.words[static_cast<size_t>(i)]); };
    // The low word comes first: w(0) = 0x5678 and w(1) = 0x1234 give 0x12345678.
    const uint32_t time = static_cast<uint32_t>(w(1)) * 65536u + w(0);
    ZVLog("address: 0x%04X\ntimeL: 0x%04X\ntimeH: 0x%04X\ntime: 0x%04X\nerrCode: 0x%04X\nextra: 0x%04X", address, w(0),
          w(1), time, w(2), w(3));
    // All four words must be 0xFFFF; a record with just some of them so is kept. Returning true
    // lets the read go on to the next board.
    if (w(0) == 0xFFFF && w(1) == 0xFFFF && w(2) == 0xFFFF && w(3) == 0xFFFF) return true;  // the log's end
    ZVBlackItem item;
    const std::string key = boardNameKey(board);
    item.zvfrom = key.empty() ? "" : NSLocalizedString(key);
    // formatDate gets an int, so times above 2147483647 are held at that value instead of turning
    // negative.
    item.zvtime = ZVDateHelper::formatDate(static_cast<int>(std::min<uint32_t>(time, INT_MAX)));
    item.zvblackcode = std::to_string(w(2));
    item.zvadditionInfor = std::to_string(w(3));
    // Locked for the append alone and released at the end of each pass, so arrDateSource does not
    // wait while the vehicle is being polled.
    std::lock_guard<std::mutex> hold(recordsMutex_);
    records_.push_back(std::move(item));
  }
  return true;
}

// Must run on the main queue. Closing the alert pops the form, so a failed read leaves the page.
void ZVTextFieldCollectionVC::blackBoxAlert(const std::string& message) {
  ZVProgressHUD::dismiss();
  std::weak_ptr<UIViewController> weak = self();
  ZVUIAlertView::initWithTitle("", message, NSLocalizedString("Sure"), "", {}, [weak] { popForm(weak); });
}

// The vehicle stays locked until the rider says otherwise; the status word
// read after the unlock tells the screens the new state.
void ZVTextFieldCollectionVC::offerUnlock() {
  // The handlers hold nothing of the form, so the unlock still works if the error alert has popped
  // it.
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_blackbox_unlock"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [] {
        ZVRobotAdaptor::unlock();
        blackBoxAfter(kLockSettle, [] { ZVRobotAdaptor::robotSendReadCmd(178, 2); });
      },
      {});
}

// Called on the reading queue: the file is made there, and only the views are touched on the main
// queue. makeCSV comes first because it sets the strName_ shown below.
void ZVTextFieldCollectionVC::showCSV() {
  makeCSV();
  std::weak_ptr<UIViewController> weak = self();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
    if (!me) return;
    me->view_->setAlpha(1);
    me->labName_->setAttributedText(std::make_shared<NSAttributedString>(
        me->strName_, NSAttributes{{NSUnderlineStyleAttributeName, static_cast<double>(NSUnderlineStyleSingle)}}));
    me->login_->setFrame(CGRectMake(10, 260, UIScreen::mainScreen()->bounds().size.width - 20, 40));
    me->login_->setAlpha(1);
    // Enabled only now, when datafile_ and strName_ are filled for uploadBlackBox.
    me->login_->setEnabled(true);
  });
}

void ZVTextFieldCollectionVC::makeCSV() {
  // Kept in a member so that the upload reports the serial number that went into the file name,
  // even if another vehicle is connected by then.
  serial_ = ZVRobotAdaptor::robotSerialNumber();
  strName_ = ZVBlackBoxFile::fileName(serial_, NSDate::date());
  filePath_ = stringByAppendingPathComponent(ZVBlackBoxFile::folder(), strName_);
  datafile_ = dataFromString(ZVBlackBoxFile::csv(arrDateSource()));
  // A failed write is only logged, because the upload sends the bytes in datafile_ and not the
  // file on disk.
  if (!writeToFileAtomically(datafile_, filePath_)) ZVLog("black box: the file could not be written");
}

// Sends the records with the rider's text and account. Success closes the form after its alert; on
// failure the form stays and datafile_ is kept, so the rider can tap upload again without a new
// read.
void ZVTextFieldCollectionVC::uploadBlackBox() {
  if (datafile_.empty() || strName_.empty()) return;
  std::weak_ptr<UIViewController> weak = self();
  // A location never stored goes as the empty text: the report still goes.
  httpRequest_->blackBoxWithUid(
      defaultText("zv_uid"), defaultText("zv_username"), serial_, tvRecv_ ? tvRecv_->text() : std::string(),
      defaultText("countryCode"), defaultText("locality"), std::string("iOS"), std::string("iPhone"),
      ZVHelper::sharedManager()->uuid(), datafile_, strName_,
      [weak](const nlohmann::json&) {
        ZVUIAlertView::initWithTitle("", NSLocalizedString("s_black_upload_success"), NSLocalizedString("Sure"), "", {},
                                     [weak] { popForm(weak); });
      },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}
