#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Circle/Zsearch": the groups of one search ("user", "publish" and
// "ot_user", the banned users).
class ZVSearchModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::object();

  static void describeFields(zv::ModelFields<ZVSearchModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVSearchModel::data);
  }
};
