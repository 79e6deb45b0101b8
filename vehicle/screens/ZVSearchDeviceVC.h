#pragma once

#include "app/ZVBaseVC.h"

// The vehicle search screen, also the logged-in rider's home screen. Its list
// and pairing arrive with the search screen's own work.
class ZVSearchDeviceVC : public ZVBaseVC {};
