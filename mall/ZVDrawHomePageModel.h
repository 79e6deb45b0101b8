#pragma once

#include <string>

#include "platform/kits/ModelMapper.h"

// Reply of "Zpointstore/lucky_index", the lottery's home page. Every field is
// kept as text, the code too.
class ZVDrawHomePageModel {
 public:
  std::string code;
  std::string desc;
  std::string my_zpoint;   // the balance
  std::string rules;       // the rules text
  std::string need_point;  // what one draw costs
  std::string pointerimg;  // the turntable's picture

  static void describeFields(zv::ModelFields<ZVDrawHomePageModel>& f) {
    f.field("code", &ZVDrawHomePageModel::code);
    f.field("desc", &ZVDrawHomePageModel::desc);
    f.field("my_zpoint", &ZVDrawHomePageModel::my_zpoint);
    f.field("rules", &ZVDrawHomePageModel::rules);
    f.field("need_point", &ZVDrawHomePageModel::need_point);
    f.field("pointerimg", &ZVDrawHomePageModel::pointerimg);
  }
};
