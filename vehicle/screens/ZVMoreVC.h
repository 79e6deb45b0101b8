#pragma once

#include "app/ZVSecondLevelBaseVC.h"

// The vehicle settings menu that the top-level screens' More button opens.
// Its rows come later; the firmware screen asks whether it came from here.
class ZVMoreVC : public ZVSecondLevelBaseVC {};
