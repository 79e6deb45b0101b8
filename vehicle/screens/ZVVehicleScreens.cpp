#include "vehicle/screens/ZVVehicleScreens.h"

#include "common/ZVScreenMakers.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVLightColorVC.h"
#include "vehicle/screens/ZVLightVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"
#include "vehicle/screens/ZVSoundandAlarmVC.h"
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"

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
  ZVDrivingInstructionVC::registerGuideScreen();
}
