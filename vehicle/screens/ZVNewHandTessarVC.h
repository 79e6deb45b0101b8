#pragma once

#include "app/ZVSecondLevelBaseVC.h"

// The Tessar tutorial. So far only its place on the stack is needed: its
// exercise and tips find it there to return past it.
class ZVNewHandTessarVC : public ZVSecondLevelBaseVC {};
