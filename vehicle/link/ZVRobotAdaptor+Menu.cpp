/*
 * Builds the "more" menu for the connected vehicle line and opens the screen behind a tapped row.
 * The table data and the tap handling both come from menu(), so a row's position and its meaning
 * agree as long as the line does not change between drawing and tapping. moreRowAt turns a section
 * and row into a MoreRow, and pushViewController hands that to the matching settingRobot method.
 * Remote control is the one entry that asks the vehicle for its speed before the screen opens.
 */
#include <vector>

#include "common/ZVScreenMakers.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using Row = ZVRobotAdaptor::MoreRow;

struct MenuRow {
  Row row;
  const char* title;
  const char* pic;
};

int line() {
  const int64_t t = gRobotType.load();
  return t >= 0 && t < zv::vehicle::kLineCount ? static_cast<int>(t) : 0;
}

constexpr int kKeld = 0, kBexa = 2, kTessar = 3;

// The rows of the three groups for the connected line.
std::vector<std::vector<MenuRow>> menu() {
  // The line is read once, so all three groups are built for the same vehicle even if gRobotType
  // changes meanwhile.
  const int l = line();
  std::vector<MenuRow> settings = {{Row::Light, "s_more_light", "zvmore_light"},
                                   {Row::Speed, "s_more_speed", "zvmore_speed"}};
  if (l == kKeld) settings.push_back({Row::Riding, "s_more_riding", "zvmore_riding"});
  settings.push_back({Row::SoundAndAlarm, "s_more_sound", "zvmore_sound"});
  settings.push_back({Row::Sensor, "s_more_sensor", "zvmore_sensor"});
  if (l == kTessar) settings.push_back({Row::Handle, "s_more_handle", "zvmore_handle"});
  settings.push_back({Row::Control, "s_more_remote", "zvmore_remote"});
  settings.push_back({Row::Other, "s_more_other", "zvmore_other"});

  std::vector<MenuRow> information = {{Row::BasicInfo, "s_more_info", "zvmore_info"},
                                      {Row::Update, "s_more_firmware", "zvmore_firmware"}};
  std::vector<MenuRow> help = {{Row::Instructions, "s_more_instructions", "zvmore_instructions"}};
  if (l == kBexa || l == kTessar) help.push_back({Row::Tutorial, "s_more_tutorial", "zvmore_tutorial"});
  // The order here is the section order: moreRowAt indexes this list by section, and group0 to
  // group2 use the same positions.
  return {settings, information, help};
}

nlohmann::json rows(const std::vector<MenuRow>& group) {
  auto out = nlohmann::json::array();
  for (const auto& r : group) out.push_back({{"title", NSLocalizedString(r.title)}, {"pic", r.pic}});
  return out;
}

void push(const std::shared_ptr<UINavigationController>& navigationController, ZVScreenKind kind) {
  if (!navigationController) return;
  // A kind for which no screen is made leaves the navigation stack as it was.
  if (auto screen = ZVScreenMakers::make(kind)) navigationController->pushViewController(screen, true);
}

}  // namespace

std::vector<std::string> ZVRobotAdaptor::groupItemTableTitle() {
  return {NSLocalizedString("s_more_group_settings"), NSLocalizedString("s_more_group_info"),
          NSLocalizedString("s_more_group_help"), NSLocalizedString("s_more_group_unit")};
}

nlohmann::json ZVRobotAdaptor::group0() { return rows(menu()[0]); }
nlohmann::json ZVRobotAdaptor::group1() { return rows(menu()[1]); }
nlohmann::json ZVRobotAdaptor::group2() { return rows(menu()[2]); }

// The unit group is not part of menu(); moreRowAt answers for section 3 by itself, so a row added
// here needs a case there too.
nlohmann::json ZVRobotAdaptor::group3() {
  return nlohmann::json::array({{{"title", NSLocalizedString("s_mil_km")}, {"pic", "zvunitSetting"}}});
}

nlohmann::json ZVRobotAdaptor::groupDataSource_moreVC() {
  return nlohmann::json::array({group0(), group1(), group2(), group3()});
}

std::vector<std::string> ZVRobotAdaptor::unit() { return {NSLocalizedString("km"), NSLocalizedString("miles")}; }

// Positions outside the table give Row::None instead of reading past a group. The signed values
// are checked for being negative before the casts to size_t, which would turn -1 into a huge
// index.
ZVRobotAdaptor::MoreRow ZVRobotAdaptor::moreRowAt(int64_t section, int64_t row) {
  if (section == 3) return row == 0 ? Row::Unit : Row::None;
  const auto groups = menu();
  if (section < 0 || section >= static_cast<int64_t>(groups.size())) return Row::None;
  const auto& group = groups[static_cast<size_t>(section)];
  if (row < 0 || row >= static_cast<int64_t>(group.size())) return Row::None;
  return group[static_cast<size_t>(row)].row;
}

// True means the row was handled here, even if no screen could be made. BasicInfo, Instructions,
// Tutorial, Unit and None give false and are left to the caller.
bool ZVRobotAdaptor::pushViewController(const std::shared_ptr<UINavigationController>& navigationController,
                                        int64_t section, int64_t row) {
  switch (moreRowAt(section, row)) {
    case Row::Light: settingRobot_LightVC(navigationController); return true;
    case Row::Speed: settingRobot_SpeedVC(navigationController); return true;
    case Row::Riding: settingRobot_RidVC(navigationController); return true;
    case Row::SoundAndAlarm: settingRobot_SoundandAlarmVC(navigationController); return true;
    case Row::Sensor: settingRobot_SensorVC(navigationController); return true;
    case Row::Handle: settingRobot_HandleVC(navigationController); return true;
    case Row::Other: settingRobot_OtherVC(navigationController); return true;
    case Row::Control: settingRobot_CtolVC(navigationController); return true;
    case Row::Update: settingRobot_UpdateVC(navigationController); return true;
    default: return false;
  }
}

bool ZVRobotAdaptor::hasColourLight() {
  const int l = line();
  return l == 0 || l == 1 || l == kTessar;
}

void ZVRobotAdaptor::settingRobot_LightVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, hasColourLight() ? ZVScreenKind::LightColor : ZVScreenKind::Light);
}
void ZVRobotAdaptor::settingRobot_SpeedVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::Speed);
}
void ZVRobotAdaptor::settingRobot_SoundandAlarmVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::SoundAndAlarm);
}
void ZVRobotAdaptor::settingRobot_SensorVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::Sensor);
}
void ZVRobotAdaptor::settingRobot_OtherVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::OtherSettings);
}
void ZVRobotAdaptor::settingRobot_RidVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::RidingSettings);
}
void ZVRobotAdaptor::settingRobot_HandleVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::HandleSettings);
}
// The speed in the mirror may be old (nothing polls it under the menu): the
// vehicle is asked, and its answer decides.
void ZVRobotAdaptor::settingRobot_CtolVC(const std::shared_ptr<UINavigationController>& navigationController) {
  if (!navigationController) return;
  if (!BLEComunicationManager::sharedManager()->isConnect()) {
    push(navigationController, ZVScreenKind::RemoteControl);  // the screen itself tells of the missing link
    return;
  }
  // Four bytes from register 39 bring both wheel speeds, registers 39 and 40, which
  // isTooFastForRemoteControl averages.
  robotSendReadCmd(39, 4);
  // The controller may go away during the delay; the weak pointer lets it, and the block then does
  // nothing.
  std::weak_ptr<UINavigationController> weak = navigationController;
  // Waiting in a delayed block keeps the main thread free to file the reply. Without an answer by
  // then, the check uses the speeds already in the mirror.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kRemoteSpeedCheck * NSEC_PER_SEC)),
                 dispatch_get_main_queue(), [weak] {
                   auto nav = weak.lock();
                   if (!nav) return;
                   if (isTooFastForRemoteControl()) {
                     ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_remote_moving"));
                     return;
                   }
                   push(nav, ZVScreenKind::RemoteControl);
                 });
}
void ZVRobotAdaptor::settingRobot_AboutVC(const std::shared_ptr<UINavigationController>& navigationController) {
  push(navigationController, ZVScreenKind::About);
}
