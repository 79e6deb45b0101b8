// The black box read from a simulated vehicle of every line and uploaded to
// the stand-in server, on the virtual clock: the form is reached from the
// other-settings page as a rider reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/ZVAccountScreens.h"
#include "account/ZVBlackBoxFile.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BlackBoxBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVOtherSettingsVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace {

using namespace zv::test;
using zv::sim::BlackBoxLog;
using zv::vehicle::blackBoxBoards;

// Looks the text up in the localization table, so an expectation follows the language in use
// instead of a fixed wording. The Chinese board names of boardName() go through it as keys too.
std::string T(const char* key) { return NSLocalizedString(key); }

// Steps build on each other: connect() sets the vehicle, openForm() picks its route by the
// connected line and sets the form, and read() needs both. signIn() is called only by the tests
// that upload. Helpers that use ASSERT_ macros return void, because such a macro leaves its
// function with a plain return.
class BlackBox : public AppWindowTest {
 protected:
  void SetUp() override {
    // The upload button's expected width, 375 - 20, depends on this screen width.
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    window->setFrame(CGRectMake(0, 0, 375, 667));
    AppWindowTest::SetUp();
    ZVRegisterVehicleScreens();
    ZVRegisterAccountScreens();
    // The address is read only once the server runs, and it must be set before the first request
    // goes out.
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    ZVHelper::setRootVC(root);
    Clock::advance(0.1);
  }

  // Installs and connects a simulated vehicle of the given line. The vehicle is kept so that tests
  // can change its logs and look at the frames it received. An empty serial number fails here,
  // since the file name and the upload are checked against it.
  void connect(int line) {
    zv::sim::VehicleConfig config;
    config.line = line;
    config.number = 5;
    const auto connected = installAndConnect(config);
    vehicle = connected.vehicle;
    ASSERT_TRUE(connected.device);
    ASSERT_FALSE(ZVRobotAdaptor::robotSerialNumber().empty());
  }

  // The rider signs in through the request layer, as the login screen does.
  void signIn() {
    bool done = false;
    // Both callbacks set the flag, so the wait ends on success and on error alike.
    ZVHttpRequest().loginWithUsername(
        std::string("sample_rider"), std::string("ride-along-1"),
        [&](const std::shared_ptr<ZVLoginModel>&) { done = true; }, [&](const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    Clock::advance(1.0);
  }

  // From the other-settings page, its black-box row.
  void openForm() {
    auto page = std::dynamic_pointer_cast<ZVOtherSettingsVC>(ZVScreenMakers::make(ZVScreenKind::OtherSettings));
    ASSERT_TRUE(page);
    nav()->pushViewController(page, false);
    Clock::advance(0.6);
    const auto& rows = page->rows();
    // The position in rows() serves below as the table row in section 0, so rows() and the table
    // must keep the same order.
    const auto at = std::find(rows.begin(), rows.end(), ZVOtherSettingsVC::Row::blackBox);
    if (blackBoxBoards(static_cast<int>(gRobotType.load())).empty()) {
      // A line without a black box has no row; the form itself reads nothing.
      ASSERT_EQ(at, rows.end());
      // With no row to tap, the form is made directly and pushed, which still lets read() run on
      // such a line.
      form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(ZVScreenMakers::make(ZVScreenKind::BlackBoxForm));
      ASSERT_TRUE(form);
      nav()->pushViewController(form, false);
      Clock::advance(0.6);
      return;
    }
    ASSERT_NE(at, rows.end());
    const NSIndexPath path = NSIndexPath::indexPathForRow(at - rows.begin(), 0);
    // The touch below goes to a point in the window, so the row has to be scrolled on screen
    // before its rectangle is taken.
    page->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
    Clock::advance(0.05);
    // A null target view converts to window coordinates, which sendTouch() expects.
    const CGRect r = page->tableView()->convertRectToView(page->tableView()->rectForRowAtIndexPath(path), nullptr);
    tapAt(CGPointMake(r.origin.x + 40, CGRectGetMidY(r)));
    Clock::advance(0.6);
    form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(nav()->topViewController());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->type(), ZVTextFieldCollectionVC::kTypeBlackBox);
  }

  // Sends a press and a release with 0.05 s of virtual time after each, so the screen can react
  // between them.
  void tapAt(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.05);
  }

  // Alerts can lie on top of each other, as the unlock prompt does over the time-out alert. The
  // last visible one counts as the top; null means that none shows.
  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }
  // The marker "(no alert)" keeps a missing alert apart from one whose message is empty, which
  // error byte 7 produces. read() also waits on this marker.
  std::string alertMessage() {
    auto alert = topAlert();
    return alert ? alert->message() : "(no alert)";
  }
  // Finds the button by its title, not its index, and then lets the fade finish, so that the next
  // topAlert() finds the alert underneath.
  void tapAlertButton(const std::string& title) {
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == title) {
        alert->tapButtonAtIndex(i);
        Clock::advance(UIAlertView::kFadeDuration + 0.05);
        return;
      }
    }
    FAIL() << "no button " << title;
  }

  // Taps Read and confirms; runs the clock until the read has ended and the
  // unlock prompt shows. Answers the virtual seconds it took.
  double read() {
    // Forgetting earlier frames makes requests() and lockWrites() count this read alone.
    vehicle->clearReceivedFrames();
    tap(form->btn());
    EXPECT_EQ(alertMessage(), T("s_blackbox_confirm"));
    tapAlertButton(T("Sure"));
    // The clock is noted after the confirmation has faded, so that fade is not part of the result.
    // The 0.3 s of settling at the end is.
    const double start = Clock::now();
    // Both conditions must hold to stop: the read is over and an alert is up. The bound of 20000
    // steps of 0.05 s gives up after 1000 virtual seconds, so a read that hangs cannot block the
    // run.
    for (int i = 0; i < 20000 && (ZVTextFieldCollectionVC::isReadingBlackBox() || alertMessage() == "(no alert)"); ++i) {
      Clock::advance(0.05);
    }
    Clock::advance(0.3);
    return Clock::now() - start;
  }

  // The command-5 frames the vehicle heard, in order.
  std::vector<zv::frames::Frame> requests() const {
    std::vector<zv::frames::Frame> out;
    for (const auto& f : vehicle->receivedFrames()) {
      if (f.command == 5) out.push_back(f);
    }
    return out;
  }
  // Puts the address together from the low byte in the index and the high byte in the first data
  // byte. For 0x404 the index is 4 and the data byte 4: 4 | 4 << 8 = 1028. A frame without data
  // counts as high byte 0.
  static int addressOf(const zv::frames::Frame& f) { return f.index | (f.data.size() > 0 ? f.data[0] << 8 : 0); }
  int lockWrites() const {
    int n = 0;
    // Only writes whose first data byte is 1 count as locking. The unlock clears the same
    // register, so it is left out.
    for (const auto& f : vehicle->receivedFrames()) n += f.command == 3 && f.index == 112 && f.data.size() >= 2 && f.data[0] == 1;
    return n;
  }

  // Here login() is the upload button. The result view and the button must both be fully opaque,
  // and the button enabled as well.
  bool fileShown() { return form->resultView()->alpha() == 1 && form->login()->alpha() == 1 && form->login()->isEnabled(); }

  // The texts a record of the log has in the file.
  static std::string csvLine(const char* board, const BlackBoxLog::Record& r) {
    // The running time is in seconds, split over two words with the low one first. With r[0] = 10
    // and r[1] = 1 it is 65546 s, written "18h 12m 26s". The text is joined without quoting, so it
    // matches the file only while no part holds a comma or a quote.
    const uint32_t time = r[1] * 65536u + r[0];
    return T(board) + "," + std::to_string(time / 3600) + "h " + std::to_string(time % 3600 / 60) + "m " +
           std::to_string(time % 60) + "s," + std::to_string(r[2]) + "," + std::to_string(r[3]);
  }

  std::shared_ptr<TopScreen> root = std::make_shared<TopScreen>();
  // Null until openForm() has run.
  std::shared_ptr<ZVTextFieldCollectionVC> form;
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
  // Each test has its own server, so reports and uploads of one test do not show up in another.
  zv::sim::ApiServer server;
};

// Board numbers other than 254 and 4 share the last name. csvLine() passes the result through T(),
// so these are keys and not the final texts.
const char* boardName(uint8_t board) { return board == 254 ? "驱动" : board == 4 ? "AHRS" : "主控"; }

// The parameter is the line number given to connect().
class BlackBoxLines : public BlackBox, public testing::WithParamInterface<int> {};

// Each line reads its boards in order, one request a record (target, two
// data bytes, command 5, the address's low byte, [high byte, 8]), writes the
// file, offers the upload and the unlock; the server keeps the file it got.
TEST_P(BlackBoxLines, ReadsEveryBoardOfTheLineAndTheServerKeepsTheFile) {
  const int line = GetParam();
  connect(line);
  signIn();
  openForm();
  const auto& boards = blackBoxBoards(line);
  std::vector<std::string> expected;
  for (uint8_t board : boards) {
    // The expected lines come from the simulator's own records, in the order of the boards,
    // because the file lists one board after another.
    for (const auto& r : vehicle->blackBox(board)->records()) expected.push_back(csvLine(boardName(board), r));
  }
  read();
  // Every frame asks for one record of a board of the line, in address order,
  // the boards one after another.
  size_t next = 0;
  int lastAddress = 0;
  // Starting from 0, which must not be a board's number, sends the first frame into the new-board
  // branch.
  uint8_t lastBoard = 0;
  for (const auto& f : requests()) {
    ASSERT_EQ(f.data.size(), 2u);
    EXPECT_EQ(f.data[1], 8);
    const int address = addressOf(f);
    EXPECT_EQ(f.index, address & 0xFF);
    // A changed target means the next board has begun: it must be the next in the list and start
    // again at 0x400. Within a board the addresses run 0x400, 0x404, 0x408 and so on, so a
    // repeated or skipped request fails.
    if (f.target != lastBoard) {
      ASSERT_LT(next, boards.size());
      EXPECT_EQ(f.target, boards[next++]);
      EXPECT_EQ(address, 0x400);
    } else {
      EXPECT_EQ(address, lastAddress + 4);
    }
    lastBoard = f.target;
    lastAddress = address;
  }
  // Catches boards at the end of the list that were not asked at all.
  EXPECT_EQ(next, boards.size());
  // The lock and the unlock prompt are expected on a line without boards too, which is why they
  // are checked before the early return.
  EXPECT_EQ(lockWrites(), 1);
  EXPECT_EQ(alertMessage(), T("s_blackbox_unlock"));
  const auto records = form->arrDateSource();
  ASSERT_EQ(records.size(), expected.size());

  if (boards.empty()) {
    EXPECT_FALSE(fileShown());
    return;
  }
  ASSERT_TRUE(fileShown());
  const std::string name = ZVBlackBoxFile::safeSerial(ZVRobotAdaptor::robotSerialNumber()) + "_BlackData_";
  // rfind() with position 0 matches only at the start of the text. The date after the prefix is
  // left open here; the BlackBoxFile test covers it.
  EXPECT_EQ(form->strName().rfind(name, 0), 0u) << form->strName();
  EXPECT_EQ(form->labName()->attributedText()->string(), form->strName());
  const CGRect upload = form->login()->frame();
  EXPECT_EQ(upload.origin.x, 10);
  EXPECT_EQ(upload.origin.y, 260);
  EXPECT_EQ(upload.size.width, 375 - 20);
  EXPECT_EQ(upload.size.height, 40);

  // The unlock: register 112 cleared, then 178 read 200 ms later.
  vehicle->clearReceivedFrames();
  tapAlertButton(T("Sure"));
  Clock::advance(0.5);
  bool unlocked = false, statusRead = false;
  for (const auto& f : vehicle->receivedFrames()) {
    unlocked = unlocked || (f.command == 3 && f.index == 112);
    // The status read counts only once the write to 112 has been seen, so the loop checks the
    // order as well as the presence of the two frames.
    statusRead = statusRead || (unlocked && f.command == 1 && f.index == 178);
  }
  EXPECT_TRUE(unlocked && statusRead);
  EXPECT_FALSE(ZVRobotAdaptor::isLock());

  tap(form->login());
  ASSERT_TRUE(waitFor([&] { return alertMessage() == T("s_black_upload_success"); }));
  std::string kept;
  // The bytes are copied out and compared after the callback. An ASSERT_ in here leaves only the
  // lambda, but kept then stays empty and the comparison below fails as well.
  server.withState([&](zv::sim::ServerState& state) {
    const auto reports = state.reports.all();
    ASSERT_FALSE(reports.empty());
    ASSERT_EQ(reports.back().storedNames.size(), 1u);
    EXPECT_EQ(reports.back().fileNames.front(), form->strName());
    EXPECT_EQ(reports.back().fields.at("wnumber"), ZVRobotAdaptor::robotSerialNumber());
    // A report holds the name the phone sent and the name the server stored the file under; the
    // bytes are found by the stored one.
    const auto bytes = state.uploads.find(reports.back().storedNames.front());
    ASSERT_TRUE(bytes);
    kept.assign(bytes->begin(), bytes->end());
  });
  // The whole file is compared, header and final line break included.
  std::string want = "board,running time,error code,extra\n";
  for (const auto& e : expected) want += e + "\n";
  EXPECT_EQ(kept, want);
  tapAlertButton(T("Sure"));
  Clock::advance(0.6);
  EXPECT_NE(nav()->topViewController(), form) << "the form goes after the upload";
}

INSTANTIATE_TEST_SUITE_P(EveryLine, BlackBoxLines, testing::Values(0, 1, 2, 3, 4));

TEST_F(BlackBox, AnEmptyLogStillGivesAFileToUploadAndAFullOneStopsAt0xC00) {
  connect(1);
  openForm();
  vehicle->blackBox(9)->setRecords({});
  read();
  EXPECT_TRUE(form->arrDateSource().empty());
  EXPECT_TRUE(fileShown());
  EXPECT_EQ(requests().size(), 1u);
  tapAlertButton(T("Cancel"));

  vehicle->blackBox(9)->fillUp();
  read();
  // Both end addresses are read: (0xC00 - 0x400) / 4 + 1 = 2048 / 4 + 1 = 513. No further request
  // follows to look for an end.
  EXPECT_EQ(form->arrDateSource().size(), 513u);
  const auto asked = requests();
  ASSERT_EQ(asked.size(), 513u);
  EXPECT_EQ(addressOf(asked.back()), 0xC00);
  EXPECT_EQ(lockWrites(), 0) << "still locked from the first read: not locked again";
}

// A late answer for another address is passed over; the record asked for is
// the one kept.
TEST_F(BlackBox, RepliesForAnotherAddressArePassedOver) {
  connect(2);
  openForm();
  auto* log = vehicle->blackBox(10);
  log->setStrayAnswers(true);
  read();
  const auto records = form->arrDateSource();
  ASSERT_EQ(records.size(), log->records().size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].zvblackcode, std::to_string(log->records()[i][2]));
  // One request more than there are records, because the last one meets the end of the log. Stray
  // answers must not cause repeated requests.
  EXPECT_EQ(requests().size(), log->records().size() + 1);
}

// A board that never answers: five tries of 500 polls a millisecond apart,
// then "s_read_outtime"; no file, the unlock prompt still comes.
TEST_F(BlackBox, ASilentBoardTimesOutAfterFiveTries) {
  connect(3);
  openForm();
  vehicle->blackBox(17)->setSilent(true);
  // Only the read is captured, so the size limit below measures the polling. Even two characters
  // for each of the 2500 polls would come to 5000.
  testing::internal::CaptureStderr();
  const double took = read();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(requests().size(), 5u);
  // Five tries of 500 ms make 2.5 s; the upper limit leaves room for the 0.3 s that read() adds
  // and for its 0.05 s steps.
  EXPECT_GT(took, 2.5);
  EXPECT_LT(took, 3.5);
  EXPECT_LT(log.size(), 4000u) << "polls are not logged one by one";
  EXPECT_FALSE(fileShown());
  EXPECT_EQ(alertMessage(), T("s_blackbox_unlock"));
  // The unlock prompt covers the time-out alert, so it has to go before the other message can be
  // read.
  tapAlertButton(T("Cancel"));
  EXPECT_EQ(alertMessage(), T("s_read_outtime"));
  tapAlertButton(T("Sure"));
  Clock::advance(0.6);
  EXPECT_NE(nav()->topViewController(), form) << "the time-out alert takes the form away";
}

TEST_F(BlackBox, BoardErrorsAreToldByTheirByte) {
  connect(1);
  openForm();
  // Byte 7 has no text of its own: an alert still comes, with an empty message.
  const std::pair<uint8_t, std::string> cases[] = {{1, T("s_b2")}, {4, T("s_b3")}, {7, ""}};
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(int(error));
    vehicle->blackBox(9)->setError(error);
    read();
    // An error answer ends the read at once, unlike silence, which is tried five times.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_FALSE(fileShown());
    tapAlertButton(T("Cancel"));  // the unlock prompt
    EXPECT_EQ(alertMessage(), text);
    topAlert()->dismissWithClickedButtonIndex(0, false);  // keeps the form for the next case
    Clock::advance(0.3);
  }
}

TEST_F(BlackBox, AFailingDriverBoardSkipsTheAttitudeBoard) {
  connect(0);
  openForm();
  vehicle->blackBox(254)->setError(1);
  read();
  std::vector<int> targets;
  for (const auto& f : requests()) {
    // Joins neighbouring requests to the same board: 6, 6, 6, 254 becomes {6, 254}. A request to a
    // third board would add an entry.
    if (targets.empty() || targets.back() != f.target) targets.push_back(f.target);
  }
  EXPECT_EQ(targets, (std::vector<int>{6, 254}));
  // Board 6 was asked before the failure, yet one failing board is enough to withhold the whole
  // file.
  EXPECT_FALSE(fileShown());
  EXPECT_EQ(alertMessage(), T("s_blackbox_unlock"));
}

// Codes 2 to 5 of the upload keep the form for another try; a location never
// stored goes as the empty text.
TEST_F(BlackBox, UploadCodesAndAnUnknownLocation) {
  connect(2);
  signIn();
  // The keys are removed after signing in and before the form opens, so no stored place can reach
  // the upload.
  NSUserDefaults::standardUserDefaults()->removeObjectForKey("countryCode");
  NSUserDefaults::standardUserDefaults()->removeObjectForKey("locality");
  openForm();
  read();
  tapAlertButton(T("Cancel"));
  ASSERT_TRUE(fileShown());
  const std::pair<const char*, const char*> refusals[] = {
      {"02", "z_fans_send_fail"}, {"03", "s_canshu"}, {"04", "s_fail_profile_upload"}, {"05", "s_q_error"}};
  for (const auto& [code, key] : refusals) {
    SCOPED_TRACE(code);
    // The scripted answer holds for the next request only, so each refusal is set up just before
    // its tap.
    server.scriptNextReply("BlackBox/add_csv", server.replyForCode("BlackBox/add_csv", code));
    server.clearReceivedRequests();
    tap(form->login());
    // Waits for the request as well as the notice, since either alone could be seen too early. The
    // pause at the end of the loop removes the notice, so it cannot satisfy the next round.
    ASSERT_TRUE(waitFor([&] {
      return server.lastRequest("BlackBox/add_csv") && ProgressHUDOverlay::kind() == ProgressHUDOverlay::Kind::error;
    }));
    EXPECT_EQ(ProgressHUDOverlay::status(), T(key));
    EXPECT_EQ(nav()->topViewController(), form);
    Clock::advance(6);  // the notice goes
  }
  const auto sent = server.lastRequest("BlackBox/add_csv");
  ASSERT_TRUE(sent);
  // The fallback "(none)" tells a field that was left out from one sent empty; only the empty one
  // passes.
  EXPECT_EQ(sent->field("nationality").value_or("(none)"), "");
  EXPECT_EQ(sent->field("phcity").value_or("(none)"), "");
  // Nothing is scripted this time, so the same form, after four refusals, gets the server's
  // regular answer.
  tap(form->login());
  ASSERT_TRUE(waitFor([&] { return alertMessage() == T("s_black_upload_success"); }));
}

// The year end is where a week-based year differs: 31 December 2025 already lies in ISO week 1 of
// 2026, so a formatter using that year would print 2026.
TEST(BlackBoxFile, NameKeepsTheCalendarYearAndOnlySafeCharacters) {
  // Noon UTC on the last day of 2025 and of 2026.
  EXPECT_EQ(ZVBlackBoxFile::fileName("ZV2A0000000005", NSDate(1767182400)), "ZV2A0000000005_BlackData_2025-12-31.csv");
  EXPECT_EQ(ZVBlackBoxFile::fileName("ZV2A0000000005", NSDate(1798718400)), "ZV2A0000000005_BlackData_2026-12-31.csv");
  // Letters, digits, underscore and hyphen stay; separators, dots, spaces and non-ASCII bytes go.
  // When nothing is left, as for "é" or an empty serial, the name falls back to "vehicle".
  const std::pair<const char*, const char*> serials[] = {
      {"../../etc/x", "etcx"}, {"ZV 1/2\\3", "ZV123"}, {"a_b-C9", "a_b-C9"}, {"", "vehicle"}, {"é", "vehicle"}};
  for (const auto& [serial, kept] : serials) EXPECT_EQ(ZVBlackBoxFile::safeSerial(serial), kept) << serial;
  // A field holding a comma or a quote is wrapped in quotes and its inner quotes are doubled; the
  // plain fields stay bare.
  EXPECT_EQ(ZVBlackBoxFile::csv({{"A,B", "1h 0m 0s", "3", "say \"hi\""}}),
            "board,running time,error code,extra\n\"A,B\",1h 0m 0s,3,\"say \"\"hi\"\"\"\n");
}

}  // namespace
