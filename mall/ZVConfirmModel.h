#pragma once

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Reply of "Zpointstore/confirm_order": the preview of an exchange.
class ZVConfirmModel : public ZVBaseModel {
 public:
  nlohmann::json address;  // the delivery address (null: none)
  nlohmann::json product;  // the goods

  static void describeFields(zv::ModelFields<ZVConfirmModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("address", &ZVConfirmModel::address);
    f.field("product", &ZVConfirmModel::product);
  }
};
