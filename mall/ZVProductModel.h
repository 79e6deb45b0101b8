#pragma once

#include <string>

#include "platform/kits/ModelMapper.h"

// The goods of an order preview ("product" of "Zpointstore/confirm_order").
class ZVProductModel {
 public:
  std::string imgsmall;
  std::string zpoint;  // the price; "0" for a prize
  std::string product_id;
  std::string title;

  static void describeFields(zv::ModelFields<ZVProductModel>& f) {
    f.field("imgsmall", &ZVProductModel::imgsmall);
    f.field("zpoint", &ZVProductModel::zpoint);
    f.field("product_id", &ZVProductModel::product_id);
    f.field("title", &ZVProductModel::title);
  }
};
