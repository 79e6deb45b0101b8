#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Letter/pagecontact_lst": one page of the rider's conversations.
class ZVMessageContactModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::array();
  bool page = false;  // more pages follow

  static void describeFields(zv::ModelFields<ZVMessageContactModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVMessageContactModel::data);
    f.field("page", &ZVMessageContactModel::page);
  }
};
