/*
 * Makes the community home screen available by its kind, to be created or recognised on the stack.
 */
#include "community/ZVCommunityScreens.h"

#include "common/ZVScreenMakers.h"
#include "community/ZVNewDynamicsViewController.h"

void ZVRegisterCommunityScreens() {
  ZVScreenMakers::registerScreen<ZVNewDynamicsViewController>(ZVScreenKind::CommunityHome);
}
