#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Circle/partition": the community's language partitions, each
// {"language": name shown, "code": the filter value}.
class ZVLanguageModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::array();

  static void describeFields(zv::ModelFields<ZVLanguageModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVLanguageModel::data);
  }
};
