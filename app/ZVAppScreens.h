#pragma once

// Registers the maker and type test of every screen kind (ZVScreenMakers) and
// the app's navigation controller for root screens. The application does it
// first thing at launch; the app's tests call it too.
void ZVRegisterAppScreens();
