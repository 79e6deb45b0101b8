#pragma once

#include <string>

// One black-box record as shown and written to the file: the board's name,
// its running time as text, the error code and the extra word as decimal text.
struct ZVBlackItem {
  std::string zvfrom;
  std::string zvtime;
  std::string zvblackcode;
  std::string zvadditionInfor;
};
