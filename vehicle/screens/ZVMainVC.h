#pragma once

#include "app/ZVBaseVC.h"

// The riding dashboard. So far only its place on the stack is needed: the
// shared services find it there and ask whether a screen came from it.
class ZVMainVC : public ZVBaseVC {};
