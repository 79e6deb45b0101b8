#pragma once

#include <string>

#include "platform/kits/ModelMapper.h"

// One goods of the shop's list ("productdata" of "Zpointstore/index").
class ZVGoodsModel {
 public:
  std::string title;
  std::string zpoint;      // the price in points
  std::string imgsmall;    // the small picture's address
  std::string inventory;   // the stock, a decimal count
  std::string product_id;

  static void describeFields(zv::ModelFields<ZVGoodsModel>& f) {
    f.field("title", &ZVGoodsModel::title);
    f.field("zpoint", &ZVGoodsModel::zpoint);
    f.field("imgsmall", &ZVGoodsModel::imgsmall);
    f.field("inventory", &ZVGoodsModel::inventory);
    f.field("product_id", &ZVGoodsModel::product_id);
  }
};
