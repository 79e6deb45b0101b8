// The simulated vehicles' remote mode: the remote word of register 122, the
// movement word of 123, the top speed of 125, driven over the simulated radio
// on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/VehicleTestApp.h"

using namespace zv::test;
using zv::sim::RemoteControl;

namespace {

constexpr int kStatus = 178;
constexpr int kWorkMode = 31;

class RemoteModeTest : public VehicleTest {
 public:
  void SetUp() override {
    VehicleTest::SetUp();
    vehicle = vehicleOf(0);
    vehicle->setRiding(false);  // nobody rides it: it stands until driven
    app->connect(vehicle);
    main = vehicle->line().mainBoard;
  }

  void remoteWord(int16_t word) { app->send(main, 3, 122, {uint8_t(word), uint8_t(uint16_t(word) >> 8)}); }
  // A movement command: the remote word 1, then forward and turn in steps of 100 m/h.
  void movement(int8_t forward, int8_t turn) { app->send(main, 3, 122, {1, 0, uint8_t(forward), uint8_t(turn)}); }
  void topSpeed(int16_t metresPerHour) {
    app->send(main, 3, 125, {uint8_t(metresPerHour), uint8_t(uint16_t(metresPerHour) >> 8)});
  }
  // The wheel speeds as the vehicle answers a read of 39, 4 bytes.
  std::pair<int, int> readWheels() {
    app->replies.clear();
    app->read(main, 39, 4);
    Clock::advance(0.07);
    for (const auto& r : app->replies) {
      if (r.command == 1 && r.index == 39 && r.data.size() == 4) {
        return {int16_t(r.data[0] | r.data[1] << 8), int16_t(r.data[2] | r.data[3] << 8)};
      }
    }
    ADD_FAILURE() << "no answer to the speed read";
    return {0, 0};
  }
  bool statusBit(int bit) { return (vehicle->mainBoard().unsignedWord(kStatus) >> bit) & 1; }

  std::shared_ptr<SimulatedVehicle> vehicle;
  uint8_t main = 0;
};

}  // namespace

TEST_F(RemoteModeTest, RemoteWordAndMovementCommandsSetModeAndWheelsReadBack) {
  struct Step {
    const char* what;
    std::function<void(RemoteModeTest&)> send;
    bool remote;
    int left, right;
  };
  const std::vector<Step> steps = {
      {"a movement before remote mode enters it and drives", [](auto& t) { t.movement(20, 0); }, true, 2000, 2000},
      {"the remote word alone enters and keeps the wheels", [](auto& t) { t.remoteWord(1); }, true, 2000, 2000},
      {"forward", [](auto& t) { t.movement(25, 0); }, true, 2500, 2500},
      {"backward", [](auto& t) { t.movement(-10, 0); }, true, -1000, -1000},
      {"turning right on the spot", [](auto& t) { t.movement(0, 10); }, true, 1000, -1000},
      {"forward and left", [](auto& t) { t.movement(20, -5); }, true, 1500, 2500},
      {"beyond the top speed (3000 m/h) is held to it", [](auto& t) { t.movement(100, 100); }, true, 3000, 0},
      {"the stop word leaves remote mode and stops", [](auto& t) { t.remoteWord(0); }, false, 0, 0},
  };
  for (const auto& step : steps) {
    step.send(*this);
    Clock::advance(0.05);
    EXPECT_EQ(vehicle->isInRemoteMode(), step.remote) << step.what;
    EXPECT_EQ(vehicle->mainBoard().word(kWorkMode), step.remote ? 2 : 0) << step.what;
    EXPECT_EQ(readWheels(), std::make_pair(step.left, step.right)) << step.what;
  }
  EXPECT_EQ(vehicle->remoteControl().movementCommands(), 6);
  EXPECT_EQ(vehicle->remoteControl().stopWords(), 1);
}

TEST_F(RemoteModeTest, ARiderOrTheLockRefusesRemoteModeAndStandLiftAndLockKeepTheWheelsStill) {
  struct Case {
    const char* what;
    int bit;
    bool enters;
  };
  for (const auto& c : std::vector<Case>{{"locked", 0, false}, {"rider's feet on", 6, false},
                                         {"on its stand", 1, true}, {"lifted", 2, true}}) {
    auto& board = vehicle->mainBoard();
    board.setWord(kStatus, int16_t(1 << c.bit));
    movement(20, 0);
    Clock::advance(0.05);
    EXPECT_EQ(vehicle->isInRemoteMode(), c.enters) << c.what;
    EXPECT_EQ(readWheels(), std::make_pair(0, 0)) << c.what;
    remoteWord(0);
    Clock::advance(0.05);
    board.setWord(kStatus, 0);
  }
  // Locking the vehicle later keeps remote mode but stops driving it.
  movement(20, 0);
  app->send(main, 3, 112, {1, 0});
  Clock::advance(0.05);
  movement(20, 0);
  Clock::advance(0.05);
  EXPECT_TRUE(vehicle->isInRemoteMode());
  EXPECT_EQ(readWheels(), std::make_pair(0, 0));

  // A rider who stands on it really refuses: the simulated rider sets the feet bit.
  remoteWord(0);
  app->send(main, 3, 112, {0, 0});
  auto rider = zv::sim::SimulatedRider::attach(vehicle);
  rider->standOn();
  movement(20, 0);
  Clock::advance(0.05);
  EXPECT_FALSE(vehicle->isInRemoteMode());
}

TEST_F(RemoteModeTest, ACommandHoldsHalfASecondAndMovesTheVehicleAlongItsHeading) {
  movement(36, 0);  // 3600 m/h is held to the top speed of 3000 m/h
  Clock::advance(0.3);
  EXPECT_EQ(readWheels(), std::make_pair(3000, 3000));
  Clock::advance(0.3);  // no newer command: stopped
  EXPECT_EQ(readWheels(), std::make_pair(0, 0));
  auto pose = vehicle->remotePose();
  // 0.5 s at 3000 m/h northwards.
  EXPECT_NEAR(pose.y, 3000 / 3600.0 * 0.5, 0.02);
  EXPECT_NEAR(pose.x, 0, 1e-6);
  EXPECT_NEAR(pose.heading, 0, 1e-6);

  // Commands every 0.1 s keep it going; a right turn turns it clockwise.
  for (int i = 0; i < 10; ++i) {
    movement(10, 5);
    Clock::advance(0.1);
  }
  pose = vehicle->remotePose();
  EXPECT_GT(pose.heading, 30);
  EXPECT_LT(pose.heading, 180);
  EXPECT_GT(pose.x, 0.05);
  // Nothing moves once the last command ran out.
  Clock::advance(1.0);
  const auto still = vehicle->remotePose();
  Clock::advance(1.0);
  EXPECT_EQ(vehicle->remotePose().x, still.x);
  EXPECT_EQ(vehicle->remotePose().y, still.y);
}

TEST_F(RemoteModeTest, TheTopSpeedIsHeldBetweenItsBoundsAndBit12MarksItsMaximum) {
  struct Case {
    int16_t written, stored;
    bool atMax;
  };
  for (const auto& c : std::vector<Case>{{2500, 2500, false}, {500, 1000, false}, {-3, 1000, false},
                                         {6000, 6000, true}, {9000, 6000, true}, {5900, 5900, false}}) {
    topSpeed(c.written);
    Clock::advance(0.05);
    EXPECT_EQ(vehicle->mainBoard().word(RemoteControl::kTopSpeed), c.stored) << c.written;
    EXPECT_EQ(statusBit(RemoteControl::kTopSpeedAtMaxBit), c.atMax) << c.written;
  }
  movement(60, 0);
  Clock::advance(0.05);
  EXPECT_EQ(readWheels(), std::make_pair(5900, 5900));
}

TEST_F(RemoteModeTest, AVehicleThatKeepsRemoteModeHearsTheStopWordButStaysInIt) {
  vehicle->remoteControl().setKeepsRemoteMode(true);
  movement(20, 0);
  Clock::advance(0.05);
  remoteWord(0);
  Clock::advance(0.05);
  EXPECT_TRUE(vehicle->isInRemoteMode());
  EXPECT_EQ(readWheels(), std::make_pair(0, 0));
  EXPECT_EQ(vehicle->remoteControl().stopWords(), 1);
  // Losing the link always ends it.
  vehicle->dropLink();
  Clock::advance(0.2);
  EXPECT_FALSE(vehicle->isInRemoteMode());
  EXPECT_EQ(vehicle->mainBoard().word(kWorkMode), 0);
}

TEST_F(RemoteModeTest, RemoteDrivingCountsDistanceAndRemoteTimeInsteadOfRiding) {
  vehicle->setRiding(true);  // would ride at 15 km/h by itself
  auto& board = vehicle->mainBoard();
  const uint32_t distance = board.u32(183);
  const uint32_t remoteTime = board.u32(56);
  const int rideTime = board.word(59);
  movement(30, 0);
  for (int i = 0; i < 100; ++i) {  // 10 s at 3000 m/h: 8.3 m
    movement(30, 0);
    Clock::advance(0.1);
  }
  EXPECT_NEAR(double(board.u32(183) - distance), 8, 1.5);
  EXPECT_GE(board.u32(56) - remoteTime, 9u);
  EXPECT_EQ(board.word(59), rideTime);
  EXPECT_EQ(readWheels(), std::make_pair(3000, 3000));
}
