// The read side of the facade: texts and numbers from the mirrors, the unit
// switch, and the keys of the server-text cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AudioToolbox.h"
#include "vehicle/link/SerialGATT.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

void setMile(bool on) { NSUserDefaults::standardUserDefaults()->setBool(on, "g_isMile"); }

TEST(FacadeValues, VersionTexts) {
  struct Case {
    uint16_t reg26;
    const char* text;
  };
  const Case cases[] = {{0x0123, "V1.2.3"}, {0x0000, "V0.0.0"}, {0x0F0F, "V15.0.15"}, {0xFABC, "V10.11.12"}};
  for (const auto& c : cases) {
    ZVCmdMap.set(26, static_cast<int16_t>(c.reg26));
    EXPECT_EQ(ZVRobotAdaptor::firmVersion(), c.text) << std::hex << c.reg26;
  }
}

TEST(FacadeValues, PairingCodeBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* code;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, "123456"},
      {{'1', '2', '3', '4', '5', '6'}, "123456"},
      {{0, 0, 9, '9', 47, 48}, "0099_0"},  // 47 is raised to '_', 48 is already '0'
  };
  for (const auto& c : cases) {
    ZVCmdMap.storeBytes(23, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(ZVRobotAdaptor::blePairingCode(), c.code);
  }
}

TEST(FacadeValues, SerialNumbersAndLines) {
  const std::string serial = "ZV2026A0000001";
  ZVCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>(serial.data()), serial.size());
  ZVBmsCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>("BT0000000000AB"), 14);
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), serial);
  for (int line = 0; line <= 4; ++line) {
    gRobotType = line;
    if (line < 2) {
      EXPECT_FALSE(ZVRobotAdaptor::batterySerialNumber().has_value()) << line;
    } else {
      EXPECT_EQ(ZVRobotAdaptor::batterySerialNumber().value_or("?"), "BT0000000000AB") << line;
    }
  }
  ZVCmdMap.zero();
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), "");
}

TEST(FacadeValues, UnitSwitchTable) {
  ZVCmdMap.set(41, static_cast<int16_t>(12345678 & 0xFFFF));
  ZVCmdMap.set(42, static_cast<int16_t>(12345678 >> 16));
  ZVCmdMap.set(47, 1234);
  ZVCmdMap.set(37, 2550);
  ZVCmdMap.set(39, 15500);
  ZVCmdMap.set(40, -2000);
  ZVCmdMap.set(62, 255);
  struct Row {
    std::string (*getter)();
    const char* km;
    const char* mile;
  };
  const Row rows[] = {
      {ZVRobotAdaptor::totalDistance, "12345.68Km", "7666.67ml"},
      {ZVRobotAdaptor::singleRidMileage, "12.34Km", "7.66ml"},
      {ZVRobotAdaptor::residualRidMileage, "25.50Km", "15.84ml"},
      {ZVRobotAdaptor::currentLeftSpeed, "15.5Km/h", "9.6mph"},
      {ZVRobotAdaptor::currentRightSpeed, "-2.0Km/h", "-1.2mph"},
      {ZVRobotAdaptor::bodyTemp, "25.5°C", "77.9°F"},
  };
  for (bool mile : {false, true}) {
    setMile(mile);
    for (const auto& r : rows) EXPECT_EQ(r.getter(), mile ? r.mile : r.km);
  }
}

TEST(FacadeValues, TotalMileageIsUnsignedAndUnswitched) {
  setMile(true);
  ZVCmdMap.set(183, static_cast<int16_t>(0xFFFF));
  ZVCmdMap.set(184, 0x0001);  // 131071 m
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::total_Distance(), 131.071f);
  ZVCmdMap.set(222, static_cast<int16_t>(0xBEEF));
  ZVCmdMap.set(223, static_cast<int16_t>(0xDEAD));
  EXPECT_EQ(ZVRobotAdaptor::extracode(), "deadbeef");
}

TEST(FacadeValues, ScaledTexts) {
  ZVCmdMap.set(34, 87);
  ZVCmdMap.set(71, 6712);
  ZVCmdMap.set(80, -150);
  ZVCmdMap.set(97, -345);
  ZVCmdMap.set(99, 123);
  EXPECT_EQ(ZVRobotAdaptor::batteryElectriVehicle(), "87%");
  EXPECT_EQ(ZVRobotAdaptor::driveVoltage(), "67.12V");
  EXPECT_EQ(ZVRobotAdaptor::systemCurrent(), "-1.50A");
  EXPECT_EQ(ZVRobotAdaptor::pitchAngle(), "-3.45°");
  EXPECT_EQ(ZVRobotAdaptor::pitchGyroSpeed(), "12.30°/s");
  ZVCmdMap.set(178, 0x0200);
  EXPECT_TRUE(ZVRobotAdaptor::isHandleAvailable());
  EXPECT_FALSE(ZVRobotAdaptor::isLock());
  ZVCmdMap.set(32, 0x0201);
  EXPECT_EQ(ZVRobotAdaptor::robotSwitch(), "0000001000000001");
}

TEST(FacadeValues, TimesAndTexts) {
  ZVCmdMap.set(58, 3725);
  ZVCmdMap.set(52, static_cast<int16_t>(90061 & 0xFFFF));
  ZVCmdMap.set(53, static_cast<int16_t>(90061 >> 16));
  EXPECT_EQ(ZVRobotAdaptor::singleRunTime(), "1h 2m 5s");
  EXPECT_EQ(ZVRobotAdaptor::totalRidTime(), "25h 1m 1s");
  EXPECT_EQ(ZVRobotAdaptor::mainCellArray().size(), 6u);
  EXPECT_EQ(ZVRobotAdaptor::mainCellArray().back(), "");
  const std::string text = ZVRobotAdaptor::contentString("Motor hot", "Let it cool");
  EXPECT_NE(text.find("\r\n\nMotor hot\n\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n\nLet it cool"));
  ZVRobotAdaptor::phoneShake();
  EXPECT_EQ(zv::playedSystemSounds(), std::vector<SystemSoundID>{kSystemSoundID_Vibrate});
}

TEST(FacadeValues, DashboardValues) {
  ZVCmdMap.set(39, 12000);
  ZVCmdMap.set(40, -14000);  // a wheel turning backwards still counts as speed
  ZVCmdMap.set(37, 1234);
  ZVCmdMap.set(116, 25000);
  gRobotType = 3;
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::speedValue(), 13.0f);
  EXPECT_EQ(ZVRobotAdaptor::robotCurrentSpeed(), "13.0");
  EXPECT_EQ(ZVRobotAdaptor::mileage(), "12.34Km");
  EXPECT_DOUBLE_EQ(ZVRobotAdaptor::fullScaleValue(), 20);
  EXPECT_DOUBLE_EQ(ZVRobotAdaptor::redDottedLine(), 25);
  EXPECT_FALSE(ZVRobotAdaptor::isDoubleBattery());
  ZVCmdMap.set(103, 0x0102);
  EXPECT_TRUE(ZVRobotAdaptor::isDoubleBattery());
  setMile(true);
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::speedValue(), 13.0f * 0.621f);
  EXPECT_EQ(ZVRobotAdaptor::mileage(), "7.66ml");
}

TEST(FacadeValues, SpeedLimitChoices) {
  const std::vector<std::string> km{"4", "5", "6", "7", "8", "9", "10"};
  EXPECT_EQ(ZVRobotAdaptor::limitSpeed(), km);
  setMile(false);
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedArray(),
            (std::vector<std::string>{"4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0"}));
  setMile(true);
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedArray(),
            (std::vector<std::string>{"2.5", "3.1", "3.7", "4.3", "5.0", "5.6", "6.2"}));
  EXPECT_EQ(ZVRobotAdaptor::limitSpeed(), km);  // the raw list never switches
  ZVCmdMap.set(116, 20000);
  EXPECT_DOUBLE_EQ(ZVRobotAdaptor::limitSpeedVaue(), 20 * 0.621);
}

TEST(FacadeValues, CacheKeysFollowLineAndLanguage) {
  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({"zh-Hans-CN", "en"}), "AppleLanguages");
  const char* tags[] = {"Keld", "Uvar", "Bexa", "Tessar", "Pivlo"};
  for (int line = 0; line <= 4; ++line) {
    gRobotType = line;
    EXPECT_EQ(ZVRobotAdaptor::robotTag(), tags[line]);
    EXPECT_EQ(ZVRobotAdaptor::firmwareName(), tags[line]);
  }
  gRobotType = 3;
  EXPECT_EQ(ZVRobotAdaptor::errorCode("E12"), "Tessar_error_code_E12_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::warningCode("7"), "Tessar_warning_code_7_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::dashboardTipKey(), "Tessar_dashboard_tip_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::remainMileageTipKey(), "Tessar_remain_mileage_tip_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::errorCodeTimestampKey(), "Tessar_error_code_timestamp_key_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::warningCodeTimestampKey(), "Tessar_warning_code_timestamp_key_zh-Hans-CN");
  EXPECT_EQ(ZVRobotAdaptor::dashboardHelpTimestampKey(), "Tessar_dashboard_help_code_timestamp_key_zh-Hans-CN");

  EXPECT_EQ(ZVRobotAdaptor::errorCodeTimestamp(), "");  // empty, never missing
  EXPECT_FALSE(ZVRobotAdaptor::dashboardTip().has_value());
  NSUserDefaults::standardUserDefaults()->setObject("1700000000", ZVRobotAdaptor::errorCodeTimestampKey());
  NSUserDefaults::standardUserDefaults()->setObject("Ride gently", ZVRobotAdaptor::dashboardTipKey());
  EXPECT_EQ(ZVRobotAdaptor::errorCodeTimestamp(), "1700000000");
  EXPECT_EQ(ZVRobotAdaptor::dashboardTip().value_or(""), "Ride gently");
  EXPECT_EQ(ZVRobotAdaptor::warningCodeTimestamp(), "");
}

TEST(FacadeValues, LineDecidesBoardsAndIdentityVariant) {
  const char variants[] = {'A', 'A', 'C', 'D', 'B'};
  const uint8_t batteries[] = {15, 15, 15, 19, 37};
  for (int line = 0; line <= 4; ++line) {
    gRobotType = line;
    EXPECT_EQ(ZVRobotAdaptor::frameWithCmdID(), line + 1);
    EXPECT_EQ(ZVRobotAdaptor::identityCheckVariant(), variants[line]);
    EXPECT_EQ(ZVRobotAdaptor::batteryBoardID(), batteries[line]);
  }
}

TEST(FacadeValues, GuardWordFromIdentityWords) {
  const uint16_t words[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
  for (int i = 0; i < 6; ++i) ZVCmdMap.set(218 + i, static_cast<int16_t>(words[i]));
  const uint32_t w0 = 0x22221111, w1 = 0x44443333, w2 = 0x66665555;
  const uint32_t expected = w0 ^ ((w1 << 8) | (w1 >> 24)) ^ ((w2 << 16) | (w2 >> 16));
  EXPECT_EQ(ZVRobotAdaptor::mileageGuardWord(), expected);
}

TEST(TransportHelpers, UUIDTexts) {
  EXPECT_EQ(UUIDStr(CBUUID::UUIDWithString("FFE0")), "ffe0");
  EXPECT_EQ(UUIDStr(CBUUID::UUIDWithString("6E400001-B5A3-F393-E0A9-E50E24DCCA9E")),
            "6e400001-b5a3-f393-e0a9-e50e24dcca9e");
  EXPECT_EQ(UUIDStr(CBUUID()), "");
}

TEST(TransportHelpers, BluetoothNumberTable) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"123456", true},   {"012345", true}, {"12345", false}, {"1234567", false},
                        {"", false},        {"12a456", false}, {"123 56", false}, {" 123456", false},
                        {"１２３４５６", false}};
  for (const auto& c : cases) EXPECT_EQ(ZVBLEUtil::isBluetoothNumber(c.text), c.ok) << c.text;
}

}  // namespace
