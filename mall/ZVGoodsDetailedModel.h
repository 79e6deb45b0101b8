#pragma once

#include <cstdint>
#include <string>

#include "platform/kits/ModelMapper.h"

// The goods of "Zpointstore/productdetail" ("productdata").
class ZVGoodsDetailedModel {
 public:
  std::string my_zpoint;
  std::string desc;
  std::string imgbig;     // the large picture's address
  std::string inventory;  // the stock, a decimal count
  std::string notice;
  std::string zpoint;     // the price in points
  std::string price;      // the market price
  std::string process;    // how an exchange goes
  std::string product_id;
  std::string title;
  int64_t code = 0;

  static void describeFields(zv::ModelFields<ZVGoodsDetailedModel>& f) {
    f.field("my_zpoint", &ZVGoodsDetailedModel::my_zpoint);
    f.field("desc", &ZVGoodsDetailedModel::desc);
    f.field("imgbig", &ZVGoodsDetailedModel::imgbig);
    f.field("inventory", &ZVGoodsDetailedModel::inventory);
    f.field("notice", &ZVGoodsDetailedModel::notice);
    f.field("zpoint", &ZVGoodsDetailedModel::zpoint);
    f.field("price", &ZVGoodsDetailedModel::price);
    f.field("process", &ZVGoodsDetailedModel::process);
    f.field("product_id", &ZVGoodsDetailedModel::product_id);
    f.field("title", &ZVGoodsDetailedModel::title);
    f.field("code", &ZVGoodsDetailedModel::code);
  }
};
