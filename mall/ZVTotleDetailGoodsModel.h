#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/productdetail": one goods and the rider's balance.
class ZVTotleDetailGoodsModel : public ZVBaseModel {
 public:
  std::string my_zpoint;                                  // the balance
  nlohmann::json productdata = nlohmann::json::object();  // the goods

  static void describeFields(zv::ModelFields<ZVTotleDetailGoodsModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("my_zpoint", &ZVTotleDetailGoodsModel::my_zpoint);
    f.field("productdata", &ZVTotleDetailGoodsModel::productdata);
  }
};
