#pragma once

// Registers the makers and type tests of the account screens
// (ZVScreenMakers): login, user centre and the pairing-code form. The
// application calls it at launch through ZVRegisterAppScreens.
void ZVRegisterAccountScreens();
