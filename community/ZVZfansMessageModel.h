#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "News/remindpage": one page of the comments or praises addressed
// to the rider.
class ZVZfansMessageModel : public ZVBaseModel {
 public:
  std::string sum;
  bool page = false;  // more pages follow
  nlohmann::json data = nlohmann::json::object();  // "pinglundata", "dianzandata", "sixindata"

  static void describeFields(zv::ModelFields<ZVZfansMessageModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("sum", &ZVZfansMessageModel::sum);
    f.field("page", &ZVZfansMessageModel::page);
    f.field("data", &ZVZfansMessageModel::data);
  }
};
