#pragma once

#include <cstdint>
#include <string>

#include "platform/kits/ModelMapper.h"

// The outcome of one draw ("Zpointstore/lucky_draw"): the prize fields come
// from the reply's "data"; the draw request sets code and my_zpoint from the
// reply's own keys.
class ZVPrizeModel {
 public:
  int64_t code = 0;       // 1 a prize, 2 none, 4 and 5 a refused draw
  std::string my_zpoint;  // the balance after the draw
  std::string desc;
  std::string product_id;
  std::string pointer_id;
  std::string record_id;
  std::string pointerimg;

  static void describeFields(zv::ModelFields<ZVPrizeModel>& f) {
    f.field("desc", &ZVPrizeModel::desc);
    f.field("product_id", &ZVPrizeModel::product_id);
    f.field("pointer_id", &ZVPrizeModel::pointer_id);
    f.field("record_id", &ZVPrizeModel::record_id);
    f.field("pointerimg", &ZVPrizeModel::pointerimg);
  }
};
