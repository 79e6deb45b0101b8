#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The vehicle facade: every screen and server request reaches the vehicle
// through these class methods. The command side adds the current line's
// target board; the getters turn mirror registers into values and texts.
class UIColor;
class UIImageView;
class UINavigationController;
class UIViewController;

class ZVRobotAdaptor {
 public:
  using Block = std::function<void()>;

  static std::shared_ptr<ZVRobotAdaptor> sharedManager();

  // Target boards of the current line (docs/vehicle-protocol.md).
  static unsigned char frameWithCmdID();
  static unsigned char batteryBoardID();

  // Send operations.
  static void robotSendReadCmd(int index, int Withlength);
  static void robotSendWriteSingleCmd(int index, short data);
  static void robotSendWriteMoreCmd(unsigned char index, unsigned char Wordsnum, const char* pData);
  static void robotSettingDatelen(unsigned char Datelen, unsigned char Cmd, unsigned char Index, const char* pData);
  static void robotSendReadCmdBMS(int index, int Withlength);
  static void robotSendReadCmdTessarBMSID(unsigned char board, int index, int Withlength);

  // Single-frame commands.
  static void lock();
  static bool unlock();
  static bool limitMode();
  static bool sendUpdateCmd();
  static bool sendRemotrolCmdAndReadSpeed(const char* command);
  static bool readCmd();
  static bool powerOffCmd();
  static void sendRemoteCmd(short word);
  static void maxSpeedCmd();
  static void readBool();
  static void clearCmd();
  static void phoneShake();

  // Multi-step operations; never on the main thread except the identity
  // check, which runs itself on a global queue.
  static void checkRobotInfoSuccess(Block success, Block failure);
  // Reads the version words of the line's boards (docs/vehicle-protocol.md,
  // "Firmware programming") from the vehicle, as the firmware catalogue's
  // request carries them: asks at least once and goes on asking, 100 ms
  // apart for at most 1 s, while a board's word still reads 0. Runs itself
  // on a global queue; `done` follows on the main queue.
  static void readBoardVersions(Block done);
  // Whole kilometres as text; a negative mileage or one that does not fit in
  // 32-bit metres writes nothing and fails.
  static bool writeMileageIntoVehicle(const std::string& mileageKm);
  static void getTotalMileageSuccess(Block success, Block failure);
  // The 32-bit guard word of command 92, from registers 218 to 223.
  static uint32_t mileageGuardWord();
  // Which identity check the current line takes: 'A' to 'D'.
  static char identityCheckVariant();

  // Values.
  static std::string robotSerialNumber();
  static std::optional<std::string> batterySerialNumber();
  static std::string blePairingCode();
  static std::string firmVersion();
  static std::string extracode();
  static std::string totalDistance();
  static std::string singleRidMileage();
  static std::string residualRidMileage();
  static std::string currentLeftSpeed();
  static std::string currentRightSpeed();
  static std::string bodyTemp();
  static std::string batteryElectriVehicle();
  static std::string batteryElectric1();
  static std::string batteryElectric2();
  static std::string driveVoltage();
  static std::string voltageBattery1();
  static std::string voltageBattery2();
  static std::string voltage12();
  static std::string voltage5();
  static std::string systemCurrent();
  static std::string totalCurrentMOT11();
  static std::string totalCurrentMOT12();
  static std::string currentMOT11();
  static std::string currentMOT12();
  static std::string pitchAngle();
  static std::string rollAngle();
  static std::string pitchGyroSpeed();
  static std::string rollGyroSpeed();
  static std::string singleRunTime();
  static std::string singleRidTime();
  static std::string singleAssistanceTime();
  static std::string singleRemoteTime();
  static std::string totalRidTime();
  static std::string totalAssistanceTime();
  static std::string totalRemoTime();
  static std::string robotCurrentWorkMode();
  static std::string robotSwitch();
  static std::string getWorkMode(unsigned long long code);
  static std::string getBitStringForInt(int value);
  static float total_Distance();
  static short maxSpeedRemote();
  static short temperature();
  static bool isHandleAvailable();

  // Dashboard values.
  static std::string mileage();
  static std::string robotCurrentSpeed();
  static float speedValue();
  static double fullScaleValue();
  static double redDottedLine();
  static short batterCount();
  static short batterFirstCount();
  static short batterSecondCount();
  static bool isDoubleBattery();

  // Writes a new pairing code and reads it back; off the main thread. True
  // when the vehicle holds the new code; anything but six digits is refused.
  static bool bleCodePairFromVehicle(const std::string& code);
  // Six ASCII digits: the only pairing code a vehicle takes.
  static bool isPairingCode(const std::string& code);
  // After a new pairing code: the remembered vehicle is forgotten (the app
  // no longer reconnects to it by itself) and, on the lines that ask for the
  // code (2 and 3), the confirmed code stored for this serial, so that the
  // next connection asks for the new one. Main thread.
  static void forgetPairing(const std::string& serial);

  // Status word 178 and the boards' answers.
  static bool isLock();
  static bool isStand();
  static bool isTessarlifted();
  static bool isLimitspeed();
  static bool remoteStatus();
  static bool isAlerm();
  static bool isBothFeetOn();
  static bool isHandlebar();
  static bool isBMSAvailable();
  static bool isBLEAvailable();
  static std::string pushRobotType();

  // Units.
  static bool isMile();
  static std::vector<std::string> limitSpeed();
  static std::vector<std::string> limitSpeedArray();
  static std::string mileValue(int value);
  static double limitSpeedVaue_origin();
  static double limitSpeedVaue();

  // Dashboard rows and the error text layout.
  static std::vector<std::string> mainCellArray();
  static std::string contentString(const std::string& cause, const std::string& solution);

  // Line tag and server-text cache keys.
  static std::string robotTag();
  static std::string firmwareName();
  static std::string errorCode(const std::string& code);
  static std::string warningCode(const std::string& code);
  static std::string dashboardTipKey();
  static std::string remainMileageTipKey();
  static std::string errorCodeTimestampKey();
  static std::string warningCodeTimestampKey();
  static std::string dashboardHelpTimestampKey();
  static std::optional<std::string> dashboardTip();
  static std::optional<std::string> remainMileageTip();
  static std::string errorCodeTimestamp();
  static std::string warningCodeTimestamp();
  static std::string dashboardHelpTimestamp();

  // Error and warning state (registers 180, 181) and their server texts.
  static int isError();
  static int isWarning();
  // [title, message]; two empty texts without an error.
  static std::vector<std::string> errorStr();
  static std::string warningStr();

  // Further dashboard and information values.
  static std::string totalRunningTime();
  static std::string driverTemp();
  static std::string current();
  static std::string voltage();
  static std::string power();
  static std::string firmwareVersionStr();
  static float averageSpeedValue();
  static std::string normalSpeed();
  static std::vector<std::string> normalSpeedArray();

  // The battery board of the line (battery mirror).
  static std::string batteryStatus();
  static std::string batteryTemp();
  static std::string batteryLevel();
  static std::string batteryPercent();
  static std::string batteryProducer();
  static std::string produceDate();
  static std::string batteryCapacitance();
  static std::string batteryVersion();
  static std::string batteryCycleCount();
  static std::string batteryCycleTime();
  static bool bms1availabel();
  static bool bms2availabel();
  // Bit 0: Tessar battery board 1 answers; bit 1: board 2 answers.
  static int checkTessarBMSStatus();
  static bool isDoubleBatteryDefault();

  // Status word 178, further bits.
  static bool isTeachStepOk();
  static bool isReadNewFirstState();
  static bool isPractice();
  static bool isNeedTip();
  static bool isMaxSpeedRemote();

  // The confirmed pairing code of this vehicle is stored and still matches
  // the vehicle's own: no need to ask the rider again.
  static bool noNeedToInputPairCode();
  // The secure-store key of a vehicle's confirmed pairing code.
  static std::string pairCodeKey(const std::string& serial);

  // Rows of the information pages: arrays of {"title", "value"}.
  static nlohmann::json baseInfor();
  static nlohmann::json batteryInfor();
  static nlohmann::json speedDistanceInfor();
  static nlohmann::json runTimeInfor();
  static nlohmann::json BatteryAndVoltageInfor();
  static nlohmann::json gestureInfor();
  // Titles of the information pages the settings menu lists.
  static std::vector<std::string> baseInforDateSourceTitle();
  // Cell rows of the battery: {"title", "register"}; the register of the
  // battery mirror holds the cell's offset from the base in register 64.
  static nlohmann::json cellandVoltage();

  // Row titles of the settings screens (localised texts), by line.
  static std::vector<std::string> speedArray();
  static std::vector<std::string> sensorArray();
  static std::vector<std::string> otherSetting();
  static std::vector<std::string> lightMode();
  // Picture names of the riding instructions of the line; chinese picks the
  // pictures with Chinese captions.
  static std::vector<std::string> instructions(bool chinese);

  // Guide prompt (main thread): asks whether to read the riding instructions
  // again; "Sure" pushes a new screen of ZVScreenKind::InstructionsAgain,
  // animated, on the navigation controller. Without a maker of that kind or
  // a controller nothing shows.
  static void readGuideRepeat(const std::shared_ptr<UINavigationController>& navigationController);
  // Pushes a new screen of ZVScreenKind::FirmwareUpdate, animated, on the
  // navigation controller; nothing without a maker or a controller.
  static void settingRobot_UpdateVC(const std::shared_ptr<UINavigationController>& navigationController);

  // The settings menu (ZVMoreVC). Rows are {"title": localised text, "pic":
  // icon name}, per group, for the connected line; group 3 is the unit row.
  enum class MoreRow { Light, Speed, Riding, SoundAndAlarm, Sensor, Handle, Other, Control,
                       BasicInfo, Update, Instructions, Tutorial, Unit, None };
  static std::vector<std::string> groupItemTableTitle();
  static nlohmann::json groupDataSource_moreVC();
  static nlohmann::json group0();
  static nlohmann::json group1();
  static nlohmann::json group2();
  static nlohmann::json group3();
  // The two unit choices: "km" and "miles".
  static std::vector<std::string> unit();
  // What the row at a place of groupDataSource_moreVC stands for; None
  // outside the groups.
  static MoreRow moreRowAt(int64_t section, int64_t row);
  // Opens the settings screen of a settings row through its pusher; false
  // for rows that are no settings screen (the menu opens those itself).
  static bool pushViewController(const std::shared_ptr<UINavigationController>& navigationController,
                                 int64_t section, int64_t row);
  // Pushers: each pushes a new screen of its kind, animated; nothing without
  // a maker or a controller. The lights open the colour screen on the lines
  // with a colour light (Keld, Uvar, Tessar), the three-light screen on the
  // others.
  static void settingRobot_LightVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_SpeedVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_SoundandAlarmVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_SensorVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_OtherVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_RidVC(const std::shared_ptr<UINavigationController>& navigationController);
  static void settingRobot_HandleVC(const std::shared_ptr<UINavigationController>& navigationController);
  // The remote control, unless the vehicle is on the move (asked afresh):
  // then, from the dashboard's button as from the menu's row, the rider is
  // told why not.
  static void settingRobot_CtolVC(const std::shared_ptr<UINavigationController>& navigationController);
  // On the move for the remote control: 5 km/h or more either way.
  static bool isTooFastForRemoteControl();
  static constexpr double kRemoteControlMaxKmh = 5;
  // How long the remote control's opening waits for the vehicle's speed.
  static constexpr double kRemoteSpeedCheck = 0.2;
  static void settingRobot_AboutVC(const std::shared_ptr<UINavigationController>& navigationController);
  // Whether the lines's lights are a colour light (the colour screen).
  static bool hasColourLight();

  // The sound code of registers 0x81 to 0x84: seven characters, a digit per
  // byte, "?" for a byte that is no digit.
  static std::string soundCode();
  // Writes a seven-digit sound code and reads the block back; off the main
  // thread. True only when the vehicle then holds exactly the written bytes
  // (so never with the link down); anything but seven digits is refused.
  static bool soundCodeFromVehicle(const std::string& code);

  // Prompts of the dashboard's redraw (main thread).
  // Bexa alarm: the background turns to the warning picture and one alert
  // at a time offers to silence the alarm (writes 0 to register 190).
  static void bexaAlerm(const std::shared_ptr<UIImageView>& background);
  // Warns (HUD with the warning text) and vibrates while the vehicle reports
  // a warning.
  static void warningAndshake();
  // The speed-limit text for the dashboard ("" out of limit mode); at the
  // limit, with the dashboard on screen, a warning HUD says so.
  static std::string limitSpeedValue(const std::shared_ptr<UINavigationController>& navigationController);
  // Battery colour by level: red up to 20 %, orange up to 50 %, else cyan.
  static std::shared_ptr<UIColor> batteryValueChangeColor(short level);

  // Serial numbers shown to people.
  static std::string nameFromSerial(const std::string& serial);
  static std::string filterSerial(const std::string& serial);
};
