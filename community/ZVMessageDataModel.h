#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Letter/pagelst": one page of the letters of a conversation,
// oldest first.
class ZVMessageDataModel : public ZVBaseModel {
 public:
  std::string time;
  bool page = false;  // older letters exist
  nlohmann::json lst = nlohmann::json::array();

  static void describeFields(zv::ModelFields<ZVMessageDataModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("time", &ZVMessageDataModel::time);
    f.field("page", &ZVMessageDataModel::page);
    f.field("lst", &ZVMessageDataModel::lst);
  }
};
