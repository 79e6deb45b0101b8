#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/ZVBaseModel.h"

// One language partition of the community, and whether the rider ticked it
// in the essence feed's language pop-up.
class ZVLanguageEntity {
 public:
  std::string language;  // the name shown
  std::string code;      // the value the filter is made of
  bool isSelected = false;

  static void describeFields(zv::ModelFields<ZVLanguageEntity>& f) {
    f.field("language", &ZVLanguageEntity::language);
    f.field("code", &ZVLanguageEntity::code);
  }
};

// Reply of "Circle/partition": the community's language partitions in the
// server's order; elements that are no partition are skipped.
class ZVLanguageModel : public ZVBaseModel {
 public:
  std::vector<std::shared_ptr<ZVLanguageEntity>> data;

  static void describeFields(zv::ModelFields<ZVLanguageModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVLanguageModel::data);
  }
};
