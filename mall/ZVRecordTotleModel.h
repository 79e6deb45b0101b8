/*
 * Keeps the exchanges as raw JSON; ZVPurchaseRecordVC maps them to record objects after checking
 * the code.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/order_record": the rider's exchanges.
class ZVRecordTotleModel : public ZVBaseModel {
 public:
  // Starts as an empty array, not null.
  nlohmann::json exchange_record = nlohmann::json::array();

  static void describeFields(zv::ModelFields<ZVRecordTotleModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("exchange_record", &ZVRecordTotleModel::exchange_record);
  }
};
