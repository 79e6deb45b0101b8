#pragma once

#include <cstdint>
#include <string>

#include "api/ZVBaseModel.h"

// Reply of "Member/register": the new user's record at the reply's top level.
class ZVRegisterModel : public ZVBaseModel {
 public:
  std::string uid;
  std::string username;
  std::string email;
  int64_t groupid = 0;

  static void describeFields(zv::ModelFields<ZVRegisterModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("uid", &ZVRegisterModel::uid);
    f.field("username", &ZVRegisterModel::username);
    f.field("email", &ZVRegisterModel::email);
    f.field("groupid", &ZVRegisterModel::groupid);
  }
};
