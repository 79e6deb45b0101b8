#pragma once

// Registers the makers and type tests of the community screens
// (ZVScreenMakers). The application calls it at launch through ZVRegisterAppScreens.
void ZVRegisterCommunityScreens();
