/*
 * Maps the reply's "data" key onto a raw JSON list that stays an empty array until a reply fills
 * it.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/lst_address": the rider's delivery addresses.
class ZVTotleAddressModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::array();

  static void describeFields(zv::ModelFields<ZVTotleAddressModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVTotleAddressModel::data);
  }
};
