#pragma once

// Registers the makers and type tests of the vehicle screens (ZVScreenMakers):
// search, dashboard, settings menu, Tessar tutorial and the riding
// instructions' second showing. The application calls it at launch through
// ZVRegisterAppScreens; the vehicle screens' tests call it themselves.
void ZVRegisterVehicleScreens();
