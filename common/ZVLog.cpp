#include "common/ZVLog.h"

#include <cstdio>

void ZVLogWrite(int line, const char* function, const std::string& message) {
  // One call, so that lines from several threads do not interleave.
  std::fprintf(stderr, "\n👉 line:%d function:%s \n>>>>>>>>>>\n%s\n<<<<<<<<<<\n", line, function, message.c_str());
}
