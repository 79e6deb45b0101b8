#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/index": one page of the goods and the rider's balance.
class ZVTotleGoodsModel : public ZVBaseModel {
 public:
  std::string point_count;                               // the balance
  nlohmann::json productdata = nlohmann::json::array();  // the goods of the page

  static void describeFields(zv::ModelFields<ZVTotleGoodsModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("point_count", &ZVTotleGoodsModel::point_count);
    f.field("productdata", &ZVTotleGoodsModel::productdata);
  }
};
