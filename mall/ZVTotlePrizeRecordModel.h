/*
 * Keeps the wins as raw JSON, which the winning records screen turns into ZVPrizeRecordModel
 * objects, one a win.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/lucky_draw_record": the rider's wins.
class ZVTotlePrizeRecordModel : public ZVBaseModel {
 public:
  nlohmann::json data = nlohmann::json::array();

  static void describeFields(zv::ModelFields<ZVTotlePrizeRecordModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVTotlePrizeRecordModel::data);
  }
};
