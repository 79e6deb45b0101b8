#pragma once

#include <memory>
#include <string>

#include "api/ZVBaseModel.h"

// The partner account's user in its profile reply.
class ZVVqLoginModel {
 public:
  std::string userId;
  std::string vqliaoIcon_orig;  // the full-size avatar's address

  static void describeFields(zv::ModelFields<ZVVqLoginModel>& f) {
    f.field("userId", &ZVVqLoginModel::userId);
    f.field("vqliaoIcon_orig", &ZVVqLoginModel::vqliaoIcon_orig);
  }
};

// The partner's "user/profile" reply.
class ZVVqModel : public ZVBaseModel {
 public:
  std::shared_ptr<ZVVqLoginModel> data;

  static void describeFields(zv::ModelFields<ZVVqModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVVqModel::data);
  }
};
