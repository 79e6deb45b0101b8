#pragma once

#include <string>

#include "api/ZVBaseModel.h"

// Reply of "PushNumber/index", the push registration of a vehicle line.
class ZVPushModel : public ZVBaseModel {
 public:
  std::string data;
  std::string uid;
  std::string type;

  static void describeFields(zv::ModelFields<ZVPushModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVPushModel::data);
    f.field("uid", &ZVPushModel::uid);
    f.field("type", &ZVPushModel::type);
  }
};
