#pragma once

#include "app/ZVBaseVC.h"

// The login screen; its form arrives with the account screens.
class ZVLoginVC : public ZVBaseVC {};
