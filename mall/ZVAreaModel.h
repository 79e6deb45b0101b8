/*
 * Binds the keys name and province_id to the two string fields, so the mapper can fill an entry.
 */
#pragma once

#include <string>

#include "platform/kits/ModelMapper.h"

// One province or city of "Zpointstore/address".
class ZVAreaModel {
 public:
  std::string name;
  std::string province_id;

  static void describeFields(zv::ModelFields<ZVAreaModel>& f) {
    f.field("name", &ZVAreaModel::name);
    f.field("province_id", &ZVAreaModel::province_id);
  }
};
