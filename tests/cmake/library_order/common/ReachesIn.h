// Read only by the configure check's test: an app header that reaches into
// the platform's internals, which the check must refuse.
#pragma once

#include "platform/foundation/detail/Scheduler.h"
