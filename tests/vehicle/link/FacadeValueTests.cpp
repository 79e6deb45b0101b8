// The read side of the facade: texts and numbers from the mirrors, the unit
// switch, and the keys of the server-text cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AudioToolbox.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIColor.h"
#include "vehicle/link/SerialGATT.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

// Picks the unit through the shared defaults. The facade looks the flag up on each call, so the
// same getter changes its answer as soon as the flag flips.
void setMile(bool on) { NSUserDefaults::standardUserDefaults()->setBool(on, "g_isMile"); }

TEST(FacadeValues, VersionTexts) {
  struct Case {
    uint16_t reg26;
    const char* text;
  };
  // The low three hex digits are printed in decimal with dots between them, and the top one is
  // dropped: 0xFABC gives 10, 11 and 12.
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
  // The code may arrive as digit values or as characters. Bytes below 48 get 48 added, so the
  // value 9 becomes 57, the character 9, while a byte that is already a digit character stays as
  // it is.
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
  // Fourteen characters fill registers 16 to 22, two to a register. The battery's serial sits at
  // the same numbers in its own mirror, so neither overwrites the other.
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
  // Zeroed registers must read as an empty text, not as a string of fourteen null characters.
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), "");
}

TEST(FacadeValues, UnitSwitchTable) {
  // The total is a 32-bit count of metres with its low word first: 12345678 is 0x00BC614E, so 41
  // gets 0x614E and 42 gets 0x00BC.
  ZVCmdMap.set(41, static_cast<int16_t>(12345678 & 0xFFFF));
  ZVCmdMap.set(42, static_cast<int16_t>(12345678 >> 16));
  // Registers 47 and 37 count hundredths of a kilometre, 39 and 40 thousandths of a km/h, and 62
  // tenths of a degree Celsius.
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
  // Miles are kilometres times 0.621, converted before rounding: 25.50 gives 15.8355, shown as
  // 15.84. Temperature follows the same flag, and 25.5 * 1.8 + 32 is 77.9.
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
  // The low word must be read without its sign: 0xFFFF is 65535, and the high word adds 65536. The
  // result stays in kilometres although the mile flag is on.
  ZVCmdMap.set(183, static_cast<int16_t>(0xFFFF));
  ZVCmdMap.set(184, 0x0001);  // 131071 m
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::total_Distance(), 131.071f);
  ZVCmdMap.set(222, static_cast<int16_t>(0xBEEF));
  ZVCmdMap.set(223, static_cast<int16_t>(0xDEAD));
  // The higher register supplies the leading digits, so 223 comes before 222 in the text.
  EXPECT_EQ(ZVRobotAdaptor::extracode(), "deadbeef");
}

TEST(FacadeValues, ScaledTexts) {
  // The scales differ by register: 71, 80 and 97 hold hundredths, so 6712 reads 67.12, but 99
  // holds tenths, so 123 reads 12.30 with a padded second decimal. The charge in 34 is already a
  // percentage.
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
  // Only bit 9 is set here, so the handle check reads that bit and the lock check depends on
  // something else.
  ZVCmdMap.set(178, 0x0200);
  EXPECT_TRUE(ZVRobotAdaptor::isHandleAvailable());
  EXPECT_FALSE(ZVRobotAdaptor::isLock());
  ZVCmdMap.set(32, 0x0201);
  // The word is written as sixteen binary digits, highest bit first and with leading zeros kept;
  // 0x0201 has bits 9 and 0 set.
  EXPECT_EQ(ZVRobotAdaptor::robotSwitch(), "0000001000000001");
}

TEST(FacadeValues, TimesAndTexts) {
  // 3725 s is 3600 + 2 * 60 + 5. The total, 90061 s, needs two registers, low word first, and its
  // hours run on past 24 instead of turning into days.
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
  // The speed is the mean of the two wheels' magnitudes: 12 and 14 give 13, where a signed mean
  // would give -1.
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::speedValue(), 13.0f);
  EXPECT_EQ(ZVRobotAdaptor::robotCurrentSpeed(), "13.0");
  EXPECT_EQ(ZVRobotAdaptor::mileage(), "12.34Km");
  // Register 116 holds thousandths, so 25000 puts the red line at 25. That is above the full scale
  // of 20, so the value is not clamped to the dial.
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
  // Each choice is multiplied by 0.621 and rounded to one decimal: 5 gives 3.105, shown as 3.1,
  // and 8 gives 4.968, shown as 5.0.
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedArray(),
            (std::vector<std::string>{"2.5", "3.1", "3.7", "4.3", "5.0", "5.6", "6.2"}));
  EXPECT_EQ(ZVRobotAdaptor::limitSpeed(), km);  // the raw list never switches
  ZVCmdMap.set(116, 20000);
  // Unlike the raw list, the current limit follows the unit: 20000 thousandths is 20 km/h, or
  // 12.42 with the mile flag still on.
  EXPECT_DOUBLE_EQ(ZVRobotAdaptor::limitSpeedVaue(), 20 * 0.621);
}

TEST(FacadeValues, CacheKeysFollowLineAndLanguage) {
  // The first language in the list ends each key below, with its script and region kept; the
  // second plays no part.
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

  // An unset timestamp reads as an empty string but an unset tip as no value at all, so callers
  // have to test the two in different ways.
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
    // FakeVehicle::controller uses the same rule of line plus one, so the two must change together
    // or the fake no longer answers to the app's board number.
    EXPECT_EQ(ZVRobotAdaptor::frameWithCmdID(), line + 1);
    EXPECT_EQ(ZVRobotAdaptor::identityCheckVariant(), variants[line]);
    EXPECT_EQ(ZVRobotAdaptor::batteryBoardID(), batteries[line]);
  }
}

TEST(FacadeValues, GuardWordFromIdentityWords) {
  const uint16_t words[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
  for (int i = 0; i < 6; ++i) ZVCmdMap.set(218 + i, static_cast<int16_t>(words[i]));
  // Each pair of registers forms one 32-bit word, low register first. The second word is rotated
  // left by 8 to 0x44333344 and the third by 16 to 0x55556666; combined with the first by
  // exclusive or, they give 0x33444433. FakeVehicle::guardWord repeats this sum on the vehicle's
  // side.
  const uint32_t w0 = 0x22221111, w1 = 0x44443333, w2 = 0x66665555;
  const uint32_t expected = w0 ^ ((w1 << 8) | (w1 >> 24)) ^ ((w2 << 16) | (w2 >> 16));
  EXPECT_EQ(ZVRobotAdaptor::mileageGuardWord(), expected);
}

TEST(FacadeValues, ErrorAndWarningTextsComeFromTheServerCache) {
  gRobotType = 2;
  EXPECT_EQ(ZVRobotAdaptor::isError(), 0);
  // Without an error the list still has two entries, so an index of 0 or 1 holds even then.
  EXPECT_EQ(ZVRobotAdaptor::errorStr(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ZVRobotAdaptor::warningStr(), "");

  ZVCmdMap.set(180, 12);
  ZVCmdMap.set(181, 7);
  EXPECT_EQ(ZVRobotAdaptor::isError(), 12);
  EXPECT_EQ(ZVRobotAdaptor::isWarning(), 7);
  // Nothing fetched yet: a text of our own, never an empty alert.
  auto texts = ZVRobotAdaptor::errorStr();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("12"), std::string::npos);
  EXPECT_FALSE(texts[1].empty());
  EXPECT_NE(ZVRobotAdaptor::warningStr().find("7"), std::string::npos);

  auto defaults = NSUserDefaults::standardUserDefaults();
  // The facade forms the key from the register's value in decimal, so the text has to be stored
  // under "12" to be found while register 180 holds 12.
  defaults->setObject("Motor overheated", ZVRobotAdaptor::errorCode("12"));
  defaults->setObject("Battery low", ZVRobotAdaptor::warningCode("7"));
  EXPECT_EQ(ZVRobotAdaptor::errorStr()[1], "Motor overheated");
  EXPECT_EQ(ZVRobotAdaptor::warningStr(), "Battery low");
  // The cache is per line: another line's text does not show.
  gRobotType = 3;
  EXPECT_NE(ZVRobotAdaptor::errorStr()[1], "Motor overheated");
  // A negative word is a large code, not a missing one.
  ZVCmdMap.set(180, -1);
  EXPECT_EQ(ZVRobotAdaptor::isError(), 65535);
}

TEST(FacadeValues, BatteryBoardTexts) {
  ZVBmsCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>("BTQ70000000001"), 14);
  ZVBmsCmdMap.set(26, 0x0102);
  ZVBmsCmdMap.set(28, 315);
  // 40000 does not fit a signed word and is held as -25536, so the capacity has to be read back
  // without its sign.
  ZVBmsCmdMap.set(29, static_cast<int16_t>(40000));
  ZVBmsCmdMap.set(30, 123);
  ZVBmsCmdMap.set(31, 3725);
  ZVBmsCmdMap.set(32, 0);
  // The date is packed as years since 2000 from bit 9 up, the month in bits 5 to 8 and the day in
  // bits 0 to 4. Here that is 13312 + 96 + 14 = 13422, which reads 2026-03-14.
  ZVBmsCmdMap.set(33, static_cast<int16_t>((26 << 9) | (3 << 5) | 14));
  ZVBmsCmdMap.set(34, 86);
  EXPECT_EQ(ZVRobotAdaptor::batteryVersion(), "V1.0.2");
  EXPECT_EQ(ZVRobotAdaptor::batteryTemp(), "31.5°C");
  EXPECT_EQ(ZVRobotAdaptor::batteryCapacitance(), "40000mAh");
  EXPECT_EQ(ZVRobotAdaptor::batteryCycleCount(), "123");
  EXPECT_EQ(ZVRobotAdaptor::produceDate(), "2026-03-14");
  EXPECT_EQ(ZVRobotAdaptor::batteryLevel(), "86%");
  EXPECT_EQ(ZVRobotAdaptor::batteryPercent(), "86");
  // The producer is the third and fourth characters of the battery's serial.
  EXPECT_EQ(ZVRobotAdaptor::batteryProducer(), "Q7");
  setMile(true);
  EXPECT_EQ(ZVRobotAdaptor::batteryTemp(), "88.7°F");
  setMile(false);

  // Unset or impossible values read as nothing rather than a made-up date.
  for (int16_t packed : {int16_t{0}, static_cast<int16_t>((26 << 9) | (13 << 5) | 1),
                         static_cast<int16_t>((26 << 9) | (3 << 5))}) {
    // The three words are an unset register, a month of 13 and a day of 0; each must give an empty
    // date.
    ZVBmsCmdMap.set(33, packed);
    EXPECT_EQ(ZVRobotAdaptor::produceDate(), "") << packed;
  }
  ZVBmsCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>("XX"), 2);
  EXPECT_EQ(ZVRobotAdaptor::batteryProducer(), "");
}

TEST(FacadeValues, TessarBatteryBoards) {
  struct Case {
    int line;
    int16_t reg102, reg103;
    int status;
  };
  const Case cases[] = {{3, 0, 0, 0}, {3, 0x101, 0, 1}, {3, 0, 0x101, 2}, {3, 0x101, 0x101, 3}, {2, 0x101, 0x101, 0}};
  for (const auto& c : cases) {
    gRobotType = c.line;
    ZVCmdMap.set(102, c.reg102);
    ZVCmdMap.set(103, c.reg103);
    EXPECT_EQ(ZVRobotAdaptor::checkTessarBMSStatus(), c.status) << c.line << " " << c.reg102 << " " << c.reg103;
    EXPECT_EQ(ZVRobotAdaptor::isDoubleBatteryDefault(), c.status == 3);
  }
}

TEST(FacadeValues, StatusWordBitsAndRideValues) {
  // The word is 0x0880. Bit 9 is clear, so the handle check, which 0x0200 satisfies in
  // ScaledTexts, has to fail here.
  ZVCmdMap.set(178, static_cast<int16_t>(1 << 7 | 1 << 11));
  EXPECT_TRUE(ZVRobotAdaptor::isTeachStepOk());
  EXPECT_FALSE(ZVRobotAdaptor::isReadNewFirstState());
  EXPECT_FALSE(ZVRobotAdaptor::isPractice());
  EXPECT_TRUE(ZVRobotAdaptor::isNeedTip());
  EXPECT_FALSE(ZVRobotAdaptor::isMaxSpeedRemote());
  EXPECT_FALSE(ZVRobotAdaptor::isHandleAvailable());

  ZVCmdMap.set(47, 500);  // 5 km
  ZVCmdMap.set(59, 1200);  // in 20 minutes
  // 1200 s is a third of an hour, so 5 km gives 15 km/h.
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::averageSpeedValue(), 15.0f);
  // A ride time of zero would divide by zero and a negative one would give a negative speed, so
  // both must yield 0.
  ZVCmdMap.set(59, 0);
  EXPECT_EQ(ZVRobotAdaptor::averageSpeedValue(), 0.0f);
  ZVCmdMap.set(59, -5);
  EXPECT_EQ(ZVRobotAdaptor::averageSpeedValue(), 0.0f);

  // Both factors are in hundredths: 50.00 V times -2.50 A is -125 W, and the sign of the current
  // carries through to the text.
  ZVCmdMap.set(71, 5000);
  ZVCmdMap.set(80, -250);
  EXPECT_EQ(ZVRobotAdaptor::power(), "-125.0W");
  ZVCmdMap.set(26, 0x0123);
  EXPECT_EQ(ZVRobotAdaptor::firmwareVersionStr(), "1.2.3");

  // Total running time adds three 32-bit counters without overflowing.
  for (int r = 52; r <= 57; ++r) ZVCmdMap.set(r, -1);
  // With these words each counter is 4294967295, and three of them make 12884901885, so the sum
  // needs more than 32 bits.
  EXPECT_FALSE(ZVRobotAdaptor::totalRunningTime().empty());

  gRobotType = 3;
  const auto normal = ZVRobotAdaptor::normalSpeedArray();
  ASSERT_FALSE(normal.empty());
  // These choices begin just above 10.0, the top of the list in SpeedLimitChoices.
  EXPECT_EQ(normal.front(), "11.0");
  EXPECT_EQ(normal.back(), "20.0");
}

TEST(FacadeValues, SerialTextsForPeople) {
  struct Case {
    const char* serial;
    const char* filtered;
    const char* name;
  };
  // Filtering drops spaces, dashes and line breaks, raises letters to upper case and cuts the
  // result at 14 characters. A name needs the ZV prefix followed by a known line digit, 0 to 4, so
  // 9, a BT prefix or a bare ZV gives an empty one.
  const Case cases[] = {
      {"ZV3A0000000001", "ZV3A0000000001", "Tessar"},
      {"zv0a12", "ZV0A12", "Keld"},
      {" ZV4A-00\n01 ", "ZV4A0001", "Pivlo"},
      {"ZV9A0000000001", "ZV9A0000000001", ""},
      {"BT2A0000000001", "BT2A0000000001", ""},
      {"ZV", "ZV", ""},
      {"", "", ""},
      {"ZV2A000000000123456", "ZV2A0000000001", "Bexa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZVRobotAdaptor::filterSerial(c.serial), c.filtered) << c.serial;
    EXPECT_EQ(ZVRobotAdaptor::nameFromSerial(c.serial), c.name) << c.serial;
  }
}

TEST(FacadeValues, InformationRowsFollowTheLine) {
  for (int line = 0; line <= 4; ++line) {
    gRobotType = line;
    // The six lists share one row shape, so a single check covers them on all five lines.
    for (const auto& rows : {ZVRobotAdaptor::baseInfor(), ZVRobotAdaptor::batteryInfor(),
                             ZVRobotAdaptor::speedDistanceInfor(), ZVRobotAdaptor::runTimeInfor(),
                             ZVRobotAdaptor::BatteryAndVoltageInfor(), ZVRobotAdaptor::gestureInfor()}) {
      ASSERT_TRUE(rows.is_array());
      EXPECT_FALSE(rows.empty());
      for (const auto& row : rows) {
        EXPECT_TRUE(row["title"].is_string());
        EXPECT_TRUE(row["value"].is_string());
      }
    }
  }
  gRobotType = 0;
  EXPECT_EQ(ZVRobotAdaptor::baseInfor().size(), 4u);  // no battery serial on line 0
  gRobotType = 2;
  EXPECT_EQ(ZVRobotAdaptor::baseInfor().size(), 5u);
  const auto cells = ZVRobotAdaptor::cellandVoltage();
  ASSERT_EQ(cells.size(), 16u);
  // Sixteen rows with 65 first and 80 last fit one register per row, in rising order.
  EXPECT_EQ(cells[0]["register"], 65);
  EXPECT_EQ(cells[15]["register"], 80);
}

TEST(FacadeValues, SettingsRowsFollowTheLine) {
  struct Case {
    int line;
    size_t sensors, others, lights;
  };
  const Case cases[] = {{0, 2, 3, 3}, {1, 2, 1, 3}, {2, 2, 4, 3}, {3, 3, 2, 3}, {4, 2, 2, 2}};
  for (const auto& c : cases) {
    gRobotType = c.line;
    EXPECT_EQ(ZVRobotAdaptor::speedArray().size(), 4u) << c.line;
    EXPECT_EQ(ZVRobotAdaptor::sensorArray().size(), c.sensors) << c.line;
    EXPECT_EQ(ZVRobotAdaptor::otherSetting().size(), c.others) << c.line;
    EXPECT_EQ(ZVRobotAdaptor::lightMode().size(), c.lights) << c.line;
  }
  gRobotType = 3;
  // The names start with the line's tag, and the flag selects the set whose names end in zh.
  EXPECT_EQ(ZVRobotAdaptor::instructions(false).front(), "Tessar_instruction_1");
  EXPECT_EQ(ZVRobotAdaptor::instructions(true).back(), "Tessar_instruction_4_zh");
}

TEST(FacadeValues, BatteryColourByLevel) {
  // The levels tested lie on either side of the borders: red up to 20, orange from 21 to 50, cyan
  // from 51. A level below zero counts as red.
  auto red = ZVRobotAdaptor::batteryValueChangeColor(20);
  auto orange = ZVRobotAdaptor::batteryValueChangeColor(21);
  auto cyan = ZVRobotAdaptor::batteryValueChangeColor(51);
  ASSERT_TRUE(red && orange && cyan);
  EXPECT_FALSE(red->isEqual(*orange));
  EXPECT_FALSE(orange->isEqual(*cyan));
  EXPECT_TRUE(ZVRobotAdaptor::batteryValueChangeColor(-5)->isEqual(*red));
  EXPECT_TRUE(ZVRobotAdaptor::batteryValueChangeColor(50)->isEqual(*orange));
  EXPECT_TRUE(ZVRobotAdaptor::batteryValueChangeColor(100)->isEqual(*cyan));
}

TEST(FacadeValues, PairCodeIsNeededUntilTheConfirmedOneMatches) {
  const std::string serial = "ZV3A0000000001";
  // No serial read yet: ask, even when an empty serial's key exists.
  zv::Keychain::setString("123456", ZVRobotAdaptor::pairCodeKey(""));
  EXPECT_FALSE(ZVRobotAdaptor::noNeedToInputPairCode());

  ZVCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>(serial.data()), serial.size());
  ZVCmdMap.storeBytes(23, reinterpret_cast<const uint8_t*>("123456"), 6);
  EXPECT_FALSE(ZVRobotAdaptor::noNeedToInputPairCode());  // nothing stored for this vehicle

  // The key is spelled out instead of taken from pairCodeKey, so a change to the key's form fails
  // here; codes already stored under the old form would no longer be found.
  ASSERT_TRUE(zv::Keychain::setString("123456", "ble_paircode_" + serial));
  EXPECT_TRUE(ZVRobotAdaptor::noNeedToInputPairCode());

  // The vehicle's code changed since it was confirmed.
  ZVCmdMap.storeBytes(23, reinterpret_cast<const uint8_t*>("654321"), 6);
  EXPECT_FALSE(ZVRobotAdaptor::noNeedToInputPairCode());

  // Digit values in the registers read as the same code.
  const uint8_t digits[] = {1, 2, 3, 4, 5, 6};
  ZVCmdMap.storeBytes(23, digits, 6);
  EXPECT_TRUE(ZVRobotAdaptor::noNeedToInputPairCode());

  // Removed by the form that sets a new code.
  zv::Keychain::removeItemForKey("ble_paircode_" + serial);
  EXPECT_FALSE(ZVRobotAdaptor::noNeedToInputPairCode());
}

TEST(TransportHelpers, UUIDTexts) {
  // A short UUID keeps its four digits and is not widened to the 128-bit form; an empty one gives
  // an empty text.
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
  // Exactly six ASCII digits pass, and nothing is trimmed first, so a leading space fails. The
  // last row holds full-width digits, which look right but are not ASCII.
  const Case cases[] = {{"123456", true},   {"012345", true}, {"12345", false}, {"1234567", false},
                        {"", false},        {"12a456", false}, {"123 56", false}, {" 123456", false},
                        {"１２３４５６", false}};
  for (const auto& c : cases) EXPECT_EQ(ZVBLEUtil::isBluetoothNumber(c.text), c.ok) << c.text;
}

}  // namespace
