#include "app/ZVAppScreens.h"

#include "account/ZVAccountScreens.h"
#include "app/ZVNavigationController.h"
#include "common/ZVScreenMakers.h"
#include "community/ZVCommunityScreens.h"
#include "vehicle/screens/ZVVehicleScreens.h"

void ZVRegisterAppScreens() {
  ZVScreenMakers::registerNavigation(
      [](const std::shared_ptr<UIViewController>& root) { return std::make_shared<ZVNavigationController>(root); });
  ZVRegisterVehicleScreens();
  ZVRegisterAccountScreens();
  ZVRegisterCommunityScreens();
}
