/*
 * Ties the vehicle screen classes to their ZVScreenKind values in ZVScreenMakers, so that a screen
 * can be named by kind instead of by class. The full headers are included because registerScreen
 * is a template instantiated with each class. One function does all the registering, and it ends
 * with a guide screen that its own class registers.
 */
#include "vehicle/screens/ZVVehicleScreens.h"

#include "common/ZVScreenMakers.h"
#include "vehicle/screens/ZVBasicInfoVC.h"
#include "vehicle/screens/ZVControlVC.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVLightColorVC.h"
#include "vehicle/screens/ZVLightVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVOtherSettingsVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"
#include "vehicle/screens/ZVSensorVC.h"
#include "vehicle/screens/ZVSoundandAlarmVC.h"
#include "vehicle/screens/ZVSpeedVC.h"
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"
#include "vehicle/screens/ZVUvarRidVC.h"

// A new vehicle screen needs its include above and a line here. Each line uses a kind of its own,
// so none repeats another's.
void ZVRegisterVehicleScreens() {
  ZVScreenMakers::registerScreen<ZVSearchDeviceVC>(ZVScreenKind::Search);
  ZVScreenMakers::registerScreen<ZVMainVC>(ZVScreenKind::Dashboard);
  ZVScreenMakers::registerScreen<ZVMoreVC>(ZVScreenKind::SettingsMenu);
  ZVScreenMakers::registerScreen<ZVNewHandTessarVC>(ZVScreenKind::NewHandTessar);
  ZVScreenMakers::registerScreen<ZVFirmwareUpdateVC>(ZVScreenKind::FirmwareUpdate);
  ZVScreenMakers::registerScreen<ZVTessarHandleSettingsVC>(ZVScreenKind::HandleSettings);
  ZVScreenMakers::registerScreen<ZVLightVC>(ZVScreenKind::Light);
  ZVScreenMakers::registerScreen<ZVLightColorVC>(ZVScreenKind::LightColor);
  ZVScreenMakers::registerScreen<ZVSoundandAlarmVC>(ZVScreenKind::SoundAndAlarm);
  ZVScreenMakers::registerScreen<ZVDrivingInstructionVC>(ZVScreenKind::Instructions);
  ZVScreenMakers::registerScreen<ZVNewHandVC>(ZVScreenKind::NewHand);
  ZVScreenMakers::registerScreen<ZVBasicInfoVC>(ZVScreenKind::BasicInfo);
  ZVScreenMakers::registerScreen<ZVOtherSettingsVC>(ZVScreenKind::OtherSettings);
  ZVScreenMakers::registerScreen<ZVSensorVC>(ZVScreenKind::Sensor);
  ZVScreenMakers::registerScreen<ZVSpeedVC>(ZVScreenKind::Speed);
  // The class and kind names differ here: RidingSettings stands for the page with the ride feel,
  // speed limit and sensor options.
  ZVScreenMakers::registerScreen<ZVUvarRidVC>(ZVScreenKind::RidingSettings);
  ZVScreenMakers::registerScreen<ZVControlVC>(ZVScreenKind::RemoteControl);
  // This class already has the Instructions kind above; its second showing is registered through
  // its own function.
  ZVDrivingInstructionVC::registerGuideScreen();
}
