#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// One page of users or posts: reply of "Circle/ot_lst" (banned users),
// "Circle/common_userlist" (users found) and "Circle/common_publish" (posts
// found).
class ZVForbitTotleModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::array();
  bool page = false;  // more pages follow

  static void describeFields(zv::ModelFields<ZVForbitTotleModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVForbitTotleModel::data);
    f.field("page", &ZVForbitTotleModel::page);
  }
};
