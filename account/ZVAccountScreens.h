#pragma once

// Registers the makers and type tests of the account screens
// (ZVScreenMakers): login, user centre, registration and the typed forms. The
// application calls it at launch through ZVRegisterAppScreens.
void ZVRegisterAccountScreens();
