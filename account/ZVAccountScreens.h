#pragma once

// Registers the makers and type tests of the account screens
// (ZVScreenMakers): login and user centre. The application calls it at launch
// through ZVRegisterAppScreens.
void ZVRegisterAccountScreens();
