/*
 * Carries the signed-in user's record and lists the reply key from which each member is filled.
 */
#pragma once

#include <cstdint>
#include <string>

#include "api/ZVBaseModel.h"

// Reply of "Member/login": the user's record at the reply's top level.
class ZVLoginModel : public ZVBaseModel {
 public:
  std::string uid;
  std::string username;
  std::string email;
  std::string avatar;
  std::string tel;
  int64_t groupid = 0;

  static void describeFields(zv::ModelFields<ZVLoginModel>& f) {
    // Brings in the base model's own fields. A member added to this class needs its line below
    // too, because the mapping works from this list.
    f.inherit<ZVBaseModel>();
    f.field("uid", &ZVLoginModel::uid);
    f.field("username", &ZVLoginModel::username);
    f.field("email", &ZVLoginModel::email);
    f.field("avatar", &ZVLoginModel::avatar);
    f.field("tel", &ZVLoginModel::tel);
    f.field("groupid", &ZVLoginModel::groupid);
  }
};
