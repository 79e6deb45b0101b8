// The receive side of the frame layer: which mirror a reply lands in, the
// black-box store, firmware answers, the last-header buffer, and the count
// and announcement after every frame.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header-first form the dispatcher reads: L, source, command, index, data.
Bytes parsFrame(uint8_t source, uint8_t command, uint8_t index, const Bytes& data) {
  Bytes f{static_cast<uint8_t>(data.size() + 2), source, command, index};
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

Bytes serialBytes() {
  const std::string s = "ZV2026A0000001";
  return Bytes(s.begin(), s.end());
}

class FrameLayer : public testing::Test {
 protected:
  void SetUp() override {
    gRobotType = 0;  // main controller is board 1
    manager = BLEComunicationManager::sharedManager();
  }
  void pars(const Bytes& frame) { manager->ParsBLE(frame.data(), ZVRobotAdaptor::frameWithCmdID()); }
  std::shared_ptr<BLEComunicationManager> manager;
};

TEST_F(FrameLayer, ReadReplyLandsInTheMirrorOfItsSource) {
  struct Case {
    uint8_t source;
    ZVRegisterMap* filled;  // nullptr: no mirror
  };
  const Case cases[] = {{1, &ZVCmdMap},       {15, &ZVBmsCmdMap},   {19, &ZVBmsCmdMap}, {20, &ZVBmsCmdMap},
                        {37, &ZVBmsCmdMap},   {14, &ZVExtraCmdMap}, {36, &ZVExtraCmdMap}, {21, nullptr},
                        {38, nullptr},        {200, nullptr}};
  for (const auto& c : cases) {
    zv::link::resetLinkGlobals();
    pars(parsFrame(c.source, 1, 16, serialBytes()));  // L = 16
    for (ZVRegisterMap* map : {&ZVCmdMap, &ZVBmsCmdMap, &ZVExtraCmdMap}) {
      const std::string expected = map == c.filled ? "ZV2026A0000001" : "";
      EXPECT_EQ(map->text(16, 14), expected) << "source " << int(c.source);
      EXPECT_EQ(map->get(23), 0) << "register 23 untouched, source " << int(c.source);
    }
    // Whatever the source, the header is recorded.
    EXPECT_EQ(gFrameBuf[0], 16);
    EXPECT_EQ(gFrameBuf[1], c.source);
    EXPECT_EQ(gFrameBuf[2], 1);
    EXPECT_EQ(gFrameBuf[3], 16);
  }
}

TEST_F(FrameLayer, ExpectedSourceFollowsTheLine) {
  gRobotType = 3;  // Tessar: controller 4
  pars(parsFrame(1, 1, 26, {0x23, 0x01}));
  EXPECT_EQ(ZVCmdMap[26], 0);
  pars(parsFrame(4, 1, 26, {0x23, 0x01}));
  EXPECT_EQ(ZVCmdMap[26], 0x0123);
}

TEST_F(FrameLayer, ReadReplyNeverRunsPastRegister255) {
  ZVCmdMap.set(0, 77);
  Bytes data(20, 0xAB);
  pars(parsFrame(1, 1, 250, data));  // 10 words from 250: only 250..255 fit
  for (int r = 250; r <= 255; ++r) EXPECT_EQ(ZVCmdMap.u16(r), 0xABAB) << r;
  EXPECT_EQ(ZVCmdMap[0], 77);  // nothing wrapped around
  EXPECT_EQ(ZVBmsCmdMap[0], 0);
  // An odd byte count replaces only the low byte of its last register.
  ZVCmdMap.set(40, 0x1234);
  pars(parsFrame(1, 1, 39, {0x01, 0x02, 0x03}));
  EXPECT_EQ(ZVCmdMap.u16(39), 0x0201);
  EXPECT_EQ(ZVCmdMap.u16(40), 0x1203);
}

TEST_F(FrameLayer, BlackBoxRepliesTable) {
  struct Case {
    const char* name;
    uint8_t L;
    int address;
    int expectedCount;
    uint8_t expectedError;
  };
  const Case cases[] = {
      {"full record L=11", 11, 1024, 4, 0},
      {"L=9 gives three words", 9, 1024, 3, 0},
      {"L=13 is capped at four", 13, 1030, 4, 0},
      {"L=20 is capped at four", 20, 2000, 4, 0},
      {"address below 1024 stores nothing", 11, 1023, 0, 0},
      {"refusal L=2 sets the error byte", 2, 0, 0, 7},
  };
  for (const auto& c : cases) {
    zv::link::resetLinkGlobals();
    manager->clearBlackBox();
    Bytes frame;
    if (c.L <= 2) {
      frame = parsFrame(0x01, 5, c.expectedError, {});
    } else {
      Bytes data{static_cast<uint8_t>(c.address >> 8)};
      for (int i = 0; data.size() < static_cast<size_t>(c.L - 2); ++i) data.push_back(static_cast<uint8_t>(0x10 + i));
      frame = parsFrame(0x07, 5, static_cast<uint8_t>(c.address & 0xFF), data);
    }
    pars(frame);
    EXPECT_EQ(manager->getBlackBoxLen(), c.expectedCount) << c.name;
    EXPECT_EQ(manager->getBlackBoxError(), c.expectedError) << c.name;
    if (c.expectedCount > 0) {
      EXPECT_EQ(manager->getBlackBoxAddr(), c.address) << c.name;
      EXPECT_EQ(static_cast<uint16_t>(manager->getBlackBox(0)), 0x1110) << c.name;
    }
  }
}

TEST_F(FrameLayer, BlackBoxStoreNeverGrowsPastFourWords) {
  manager->clearBlackBox();
  pars(parsFrame(1, 5, 0x00, {0x04, 1, 0, 2, 0, 3, 0}));  // 3 words at 1024
  pars(parsFrame(1, 5, 0x02, {0x04, 4, 0, 5, 0, 6, 0}));  // 3 more of that record: only one fits
  EXPECT_EQ(manager->getBlackBoxLen(), 4);
  EXPECT_EQ(manager->getBlackBox(3), 4);
  EXPECT_EQ(manager->getBlackBox(4), 0);  // outside the store reads 0
  EXPECT_EQ(manager->getBlackBoxAddr(), 1026);
  // Clearing empties all of it, every word too.
  manager->clearBlackBox();
  EXPECT_EQ(manager->getBlackBoxLen(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->getBlackBox(i), 0);
}

// A late answer for another record does not lend its words to the one being
// read: a reply outside the record gathered starts it afresh.
TEST_F(FrameLayer, ABlackBoxReplyForAnotherAddressStartsTheRecordAfresh) {
  manager->clearBlackBox();
  pars(parsFrame(1, 5, 0x40, {0x04, 9, 0, 9, 0, 9, 0, 9, 0}));  // 0x440, a stray
  pars(parsFrame(1, 5, 0x00, {0x04, 1, 0, 2, 0, 3, 0, 4, 0}));  // 0x400, the one asked
  const auto reading = manager->getBlackBoxReading();
  EXPECT_EQ(reading.address, 0x400);
  EXPECT_EQ(reading.count, 4);
  EXPECT_EQ(reading.command, 5);
  EXPECT_EQ(reading.words, (std::array<int16_t, 4>{1, 2, 3, 4}));
}

TEST_F(FrameLayer, FirmwareAnswersSetTheAnswerFlag) {
  manager->clearIAPSig();
  EXPECT_TRUE(manager->isIAPresultError());  // 9 until an answer
  EXPECT_FALSE(manager->bIAPAnswer());
  pars(parsFrame(21, 9, 0, {}));
  EXPECT_TRUE(manager->bIAPAnswer());
  EXPECT_FALSE(manager->isIAPresultError());
  manager->clearIAPSig();
  pars(parsFrame(1, 9, 3, {}));
  EXPECT_TRUE(manager->isIAPresultError());
  manager->setIAPOK();
  EXPECT_FALSE(manager->isIAPresultError());
}

TEST_F(FrameLayer, UnknownCommandOnlyRecordsTheHeader) {
  ZVCmdMap.set(16, 5);
  pars(parsFrame(1, 42, 16, {9, 9}));
  EXPECT_EQ(ZVCmdMap[16], 5);
  EXPECT_EQ(gFrameBuf[2], 42);
  manager->ZVCleargFrameBuf();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gFrameBuf[i], 0);
}

TEST_F(FrameLayer, EveryWireFrameIsCountedAndAnnounced) {
  int posts = 0;
  NSNotificationCenter::defaultCenter()->addObserver(this, kNotification_BLEInformation,
                                                     [&](const NSNotification& n) {
                                                       EXPECT_EQ(n.object, nullptr);
                                                       EXPECT_TRUE(n.userInfo.is_null());
                                                       ++posts;
                                                     });
  const uint8_t version[] = {0x23, 0x01};
  Bytes stream = zv::frames::encode(1, zv::frames::kAppBoardId, 1, 26, version, 2);
  const Bytes other = zv::frames::encode(21, zv::frames::kAppBoardId, 77, 0, nullptr, 0);
  stream.insert(stream.end(), other.begin(), other.end());
  stream.insert(stream.begin(), {0x00, 0x5A});  // junk first
  manager->clearFrameCount();
  manager->ParseFrame(reinterpret_cast<const char*>(stream.data()), 7);
  EXPECT_EQ(posts, 0);
  for (size_t i = 7; i < stream.size(); ++i) manager->ParseData(stream[i]);
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(manager->frameCount(), 2);
  EXPECT_EQ(ZVCmdMap[26], 0x0123);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

TEST_F(FrameLayer, WritesReachTheMirrorWithoutAVehicle) {
  EXPECT_FALSE(manager->isConnect());
  ZVRobotAdaptor::robotSendWriteSingleCmd(112, 1);
  EXPECT_EQ(ZVCmdMap[112], 1);
  const char words[] = {1, 0, 2, 0, 3, 0, 4, 0};
  ZVRobotAdaptor::robotSendWriteMoreCmd(129, 4, words);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ZVCmdMap[129 + i], i + 1);
  // Words that would pass register 255 stop there.
  const char six[12] = {9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0};
  ZVCmdMap.set(0, 0);
  ZVRobotAdaptor::robotSendWriteMoreCmd(253, 6, six);
  EXPECT_EQ(ZVCmdMap[255], 9);
  EXPECT_EQ(ZVCmdMap[0], 0);
}

TEST(RegisterMirror, ConcurrentReadersSeeWholeWords) {
  // A background poller and the main thread writing: every word read is one
  // that was written, never a mix (and no data race under the sanitizers).
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      const uint16_t w = ZVCmdMap.u16(26);
      if (w != 0 && w != 0xFFFF && w != 0x00FF && w != 0xFF00) ++torn;
      if ((w & 0xFF) != (w >> 8)) ++torn;
    }
  });
  for (int i = 0; i < 200000; ++i) ZVCmdMap.set(26, (i & 1) ? int16_t(-1) : int16_t(0));
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
