/*
 * Programs the boards of simulated vehicles over the simulated link: open, blocks, check, restart.
 * Each answer is compared as a pair of command and result, where 7, 8, 9 and 10 answer those four
 * steps in that order and result 0 means accepted. The fixture remembers how many replies it has
 * handed out, so a test sees only the new ones, and a test that replaces the app must set that
 * count back to 0. Time passes only through Clock::advance, so every step needs one before its
 * answer is looked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/VehicleTestApp.h"
#include "vehicle/link/FirmwareBoards.h"

using namespace zv::test;
namespace fw = zv::firmware;

namespace {

// Low byte first: 0x0140 becomes 0x40, 0x01.
Bytes u16le(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An image as the server makes them: the header line, then filler.
std::string imageFor(int line, int channel, uint16_t version, size_t size) {
  std::string image = fw::imageHeader(line, channel, version);
  // The letters make the blocks differ from one another in most places. A size below the header's
  // length cuts the header itself in the next step.
  for (size_t i = 0; image.size() < size; ++i) image.push_back(static_cast<char>('A' + i % 26));
  image.resize(size);
  return image;
}

class BootLoaderTest : public VehicleTest {
 protected:
  // The answers (command, result) that arrived since the last call.
  std::vector<std::pair<int, int>> answers() {
    std::vector<std::pair<int, int>> out;
    // In these answers the index field carries the result.
    for (size_t i = seen_; i < app->replies.size(); ++i) out.push_back({app->replies[i].command, app->replies[i].index});
    seen_ = app->replies.size();
    return out;
  }
  // Announces the image without sending any of it: length, check code and block size, with the
  // channel as the index. The block size is a parameter so that a test can send a bad one.
  void open(uint8_t board, int channel, const std::string& image, int32_t code, uint16_t blockSize = fw::kBlockSize) {
    app->send(board, fw::kOpen, static_cast<uint8_t>(channel),
              join(join(u32le(static_cast<uint32_t>(image.size())), u32le(static_cast<uint32_t>(code))),
                   u16le(blockSize)));
  }
  // Sends block `number` of the image as the app does: frames of 248 bytes.
  void block(uint8_t board, const std::string& image, int number) {
    // The last block ends with the image, so it may be short: an image of 100 bytes is one block
    // of one frame.
    const size_t start = number * fw::kBlockSize;
    const size_t end = std::min(image.size(), start + fw::kBlockSize);
    uint8_t frame = 0;
    for (size_t at = start; at < end; at += fw::kFrameImageBytes, ++frame) {
      const size_t n = std::min(fw::kFrameImageBytes, end - at);
      // Frame numbers start at 0 again in each block, and each frame repeats the block number
      // ahead of its image bytes.
      app->send(board, fw::kBlock, frame, join(u16le(number), Bytes(image.begin() + at, image.begin() + at + n)));
    }
  }
  void verify(uint8_t board, int channel, int32_t code) {
    app->send(board, fw::kVerify, static_cast<uint8_t>(channel), u32le(static_cast<uint32_t>(code)));
  }
  // The whole programming of one board; the answers to each step.
  std::vector<std::pair<int, int>> program(const fw::Board& board, const std::string& image) {
    // The same code goes into the open and the check. No answer is looked at on the way, so the
    // later steps are sent even after a refusal, which the test of forced results depends on.
    const int32_t code = fw::checkCode(board.channel, image);
    open(board.boardId, board.channel, image, code);
    Clock::advance(0.1);
    // Comparing the block's start with the image size includes a short last block but adds no
    // empty one when the size is an exact multiple.
    for (size_t b = 0; b * fw::kBlockSize < image.size(); ++b) {
      block(board.boardId, image, static_cast<int>(b));
      Clock::advance(1.0);
    }
    verify(board.boardId, board.channel, code);
    Clock::advance(0.1);
    app->send(board.boardId, fw::kRestart, 0, {});
    Clock::advance(0.1);
    return answers();
  }

  // Replies of the current app already returned by answers(). Kept over a change of app, it would
  // hide the new app's first replies.
  size_t seen_ = 0;
};

}  // namespace

TEST_F(BootLoaderTest, EveryBoardOfEveryLineTakesAnImageAndRunsItsVersionAfterTheRestart) {
  for (int line = 0; line < 5; ++line) {
    // Odd lines get one serial module and even lines the other, so both carry whole images.
    auto vehicle = vehicleOf(line, line % 2 ? SerialModule::nordicUart : SerialModule::ffe0);
    app = std::make_shared<App>();
    app->start();
    seen_ = 0;
    app->connect(vehicle);
    for (const auto& board : fw::boardsOfLine(line)) {
      SCOPED_TRACE(std::to_string(line) + " " + fw::keyOfChannel(board.channel));
      // A version of its own for each channel shows up an image that ends on the wrong board.
      const uint16_t version = static_cast<uint16_t>(0x0130 + board.channel);
      const auto image = imageFor(line, board.channel, version, 5000);  // three blocks, the last one short
      const auto steps = program(board, image);
      EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{7, 0}, {8, 0}, {8, 0}, {8, 0}, {9, 0}, {10, 0}}));
      EXPECT_EQ(vehicle->firmwareImage(board.boardId), Bytes(image.begin(), image.end()));
      EXPECT_EQ(vehicle->mainBoard().word(board.versionRegister), version);
      // Not every board has registers of its own in the simulation. For those without, only the
      // main board's copy of the version is checked.
      if (auto* own = vehicle->board(board.boardId)) {
        EXPECT_EQ(own->word(26), version);
      }
      Clock::advance(0.3);  // restarted
    }
    vehicle->uninstall();
    Clock::advance(1.5);
  }
}

TEST_F(BootLoaderTest, ARestartingBoardAnswersNothingForAMoment) {
  auto vehicle = vehicleOf(2);
  app->connect(vehicle);
  const auto board = *fw::boardOf(2, fw::kCtrl);
  // program() returns 0.1 s after the restart command and has taken its own answers, so the read
  // below falls into the start-up and answers() can only show a reply to that read.
  program(board, imageFor(2, fw::kCtrl, 0x0140, 100));
  app->read(board.boardId, 26, 2);
  Clock::advance(0.1);
  EXPECT_TRUE(answers().empty()) << "the controller is starting up";
  Clock::advance(zv::sim::SimulatedVehicle::kRestartTime);
  app->read(board.boardId, 26, 2);
  Clock::advance(0.1);
  // Exactly one new reply: the read sent during the start-up is dropped, not answered late.
  ASSERT_EQ(app->replies.size(), seen_ + 1);
  EXPECT_EQ(app->replies.back().data, u16le(0x0140));
}

TEST_F(BootLoaderTest, StepsThatDoNotFollowAreRefusedWithTheirResult) {
  auto vehicle = vehicleOf(3);
  app->connect(vehicle);
  const auto dash = *fw::boardOf(3, fw::kDash);
  const uint8_t id = dash.boardId;
  const auto image = imageFor(3, fw::kDash, 0x0120, 3000);
  const int32_t code = fw::checkCode(fw::kDash, image);
  const auto wrongBoard = imageFor(3, fw::kBms, 0x0120, 3000);  // a battery image with a right code for the dash
  // Computed for the dash over the battery image, so length, order and code are all right and only
  // the header can give the wrong board away.
  const int32_t wrongBoardCode = fw::checkCode(fw::kDash, wrongBoard);

  struct Case {
    const char* what;
    std::function<void()> steps;
    std::vector<std::pair<int, int>> answers;
    uint16_t versionAfterRestart = 0x0101;  // a restart without a checked image keeps what the board ran
  };
  // The cases run in this order on one vehicle. The one that succeeds stands last, because its
  // version would stay on the board and spoil the 0x0101 expected of the others.
  const std::vector<Case> cases = {
      {"block before an open", [&] { block(id, image, 0); }, {{8, fw::kResultNotOpen}}},
      {"open on another board's channel", [&] { open(id, fw::kBms, image, code); }, {{7, fw::kResultWrongBoard}}},
      {"open of nothing", [&] { open(id, fw::kDash, "", code); }, {{7, fw::kResultBadLength}}},
      {"open of too much", [&] { open(id, fw::kDash, std::string(fw::kMaxImageBytes + 1, 'x'), code); },
       {{7, fw::kResultBadLength}}},
      {"open with a block size of 0", [&] { open(id, fw::kDash, image, code, 0); }, {{7, fw::kResultBadRequest}}},
      {"a block skipped",
       [&] {
         open(id, fw::kDash, image, code);
         block(id, image, 1);
       },
       {{7, 0}, {8, fw::kResultOutOfOrder}}},
      {"a frame of a block lost",
       [&] {
         open(id, fw::kDash, image, code);
         // Frames 0 and 2 arrive and frame 1 is missing. Two frames bring a single answer, since a
         // block is answered as a whole or at its first error.
         app->send(id, fw::kBlock, 0, join(u16le(0), Bytes(248, 'a')));
         app->send(id, fw::kBlock, 2, join(u16le(0), Bytes(248, 'a')));
       },
       {{7, 0}, {8, fw::kResultOutOfOrder}}},
      {"a check before the last block",
       [&] {
         open(id, fw::kDash, image, code);
         // 3000 bytes take two blocks, so the check comes with one still due.
         block(id, image, 0);
         verify(id, fw::kDash, code);
       },
       {{7, 0}, {8, 0}, {9, fw::kResultIncomplete}}},
      {"a check with another code",
       [&] {
         open(id, fw::kDash, image, code);
         block(id, image, 0);
         block(id, image, 1);
         verify(id, fw::kDash, code + 1);
       },
       {{7, 0}, {8, 0}, {8, 0}, {9, fw::kResultCodeMismatch}}},
      {"an image of another board",
       [&] {
         open(id, fw::kDash, wrongBoard, wrongBoardCode);
         block(id, wrongBoard, 0);
         block(id, wrongBoard, 1);
         verify(id, fw::kDash, wrongBoardCode);
       },
       {{7, 0}, {8, 0}, {8, 0}, {9, fw::kResultNotForBoard}}},
      {"a block sent again, then the rest",
       [&] {
         open(id, fw::kDash, image, code);
         block(id, image, 0);
         // The repeat is answered with 0 like the first time and must not count as the next block,
         // or block 1 would then be refused.
         block(id, image, 0);
         block(id, image, 1);
         verify(id, fw::kDash, code);
       },
       {{7, 0}, {8, 0}, {8, 0}, {8, 0}, {9, 0}},
       0x0120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.steps();
    Clock::advance(3.0);
    EXPECT_EQ(answers(), c.answers);
    // A restart is accepted after a refused image too; the version register then tells whether the
    // board took anything over.
    app->send(id, fw::kRestart, 0, {});
    Clock::advance(0.5);
    EXPECT_EQ(answers(), (std::vector<std::pair<int, int>>{{10, 0}}));
    EXPECT_EQ(vehicle->mainBoard().word(dash.versionRegister), c.versionAfterRestart);
  }
}

TEST_F(BootLoaderTest, ALostLinkAbandonsTheImageAndAFreshConnectionStartsOver) {
  auto vehicle = vehicleOf(4);
  app->connect(vehicle);
  const auto bms = *fw::boardOf(4, fw::kBms);
  const auto image = imageFor(4, fw::kBms, 0x0150, 4096);
  const int32_t code = fw::checkCode(fw::kBms, image);
  open(bms.boardId, fw::kBms, image, code);
  block(bms.boardId, image, 0);
  Clock::advance(1.0);
  EXPECT_EQ(vehicle->bootLoader(bms.boardId)->blocksReceived(), 1);
  vehicle->dropLink();
  Clock::advance(0.5);
  EXPECT_FALSE(vehicle->bootLoader(bms.boardId)->isOpen());

  app = std::make_shared<App>();
  app->start();
  seen_ = 0;
  app->connect(vehicle);
  // Block 1 would be the right one to follow if the image had survived the lost link, so the "not
  // open" answer shows that it was dropped.
  block(bms.boardId, image, 1);
  Clock::advance(1.0);
  EXPECT_EQ(answers(), (std::vector<std::pair<int, int>>{{8, fw::kResultNotOpen}}));
  // Only the restart's answer is compared here; the version below shows that the steps before it
  // succeeded.
  EXPECT_EQ(program(bms, image).back(), (std::pair<int, int>{10, 0}));
  EXPECT_EQ(vehicle->mainBoard().word(bms.versionRegister), 0x0150);
}

TEST_F(BootLoaderTest, AForcedResultIsAnsweredOncePerStepAndChangesNothing) {
  auto vehicle = vehicleOf(0);
  app->connect(vehicle);
  const auto driv = *fw::boardOf(0, fw::kDriv);
  const auto image = imageFor(0, fw::kDriv, 0x0160, 3000);
  // Forces the result of the block step only. The check is judged as usual and finds the image
  // incomplete, as the blocks answered with 3 were not taken.
  vehicle->setFirmwareResult(fw::kBlock, 3);
  const auto steps = program(driv, image);
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{7, 0}, {8, 3}, {8, 3}, {9, fw::kResultIncomplete}, {10, 0}}));
  // The version the board had before, since no checked image was there to run.
  EXPECT_EQ(vehicle->mainBoard().word(driv.versionRegister), 0x0112);
  // Boards that take no images stay silent, as boards the vehicle lacks do.
  app->send(15, fw::kOpen, 0, Bytes(10, 0));
  Clock::advance(0.5);
  EXPECT_TRUE(answers().empty());
}
