# Sources a unity build compiles on their own: each shares a file-local name
# (a constant, a helper, a test fixture) with another source of its target.
# A folder (ending in "/") names every source in it.
set(ZV_UNITY_ALONE
  api/ZVHttpRequest+IntegralShop.cpp
  api/ZVHttpRequest+UserInfo.cpp
  common/UIImage+ZVImageHandleManager.cpp
  platform/network/WebImageManager.cpp
  sim/server/endpoints/NewsEndpoints.cpp
  sim/server/endpoints/ProfileEndpoints.cpp
  sim/server/endpoints/SearchEndpoints.cpp
  sim/vehicle/SettingsRegisters.cpp
  sim/vehicle/SimulatedRider.cpp
  sim/vehicle/SimulatedVehicle.cpp
  sim/vehicle/VehicleSettings.cpp
  tests/api/BadReplyTests.cpp
  tests/platform/quartz/RendererTests.cpp
  tests/platform/quartz/TimingTests.cpp
  tests/platform/quartz/Transform3DTests.cpp
  tests/sim/server/EndpointTests.cpp
  tests/ui/CategoriesTests.cpp
  tests/vehicle/screens/SearchScreenTests.cpp
  vehicle/link/ZVRobotAdaptor+Menu.cpp
  vehicle/link/ZVRobotAdaptor+SoundCode.cpp
  vehicle/screens/ZVBexaCellandVoltageVC.cpp
  vehicle/screens/ZVExerciseTessarVC.cpp
  vehicle/screens/ZVFirmwareCheckModel.cpp
  vehicle/screens/ZVLightColorVC.cpp
  vehicle/screens/ZVNewHandVC.cpp
  vehicle/screens/ZVOtherSettingsVC.cpp
  vehicle/screens/ZVSearchDeviceVC.cpp
  vehicle/screens/ZVSpeedVC.cpp
  vehicle/screens/ZVTessarHandleSettingsVC.cpp
)
