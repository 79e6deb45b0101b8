// Process entry. The window and the screens arrive with the view layer.
#include <cstdio>

#include "platform/foundation/Clock.h"

int main() {
  Clock::useRealTime();
  std::fprintf(stderr, "zelvane: no screens yet\n");
  return 0;
}
