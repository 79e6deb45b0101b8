#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/ZVBaseModel.h"

// The banner of the maker's public account on WeChat. It is the account's
// model, kept here beside the reply that carries it, which lies below the
// account's library.
class ZVPublicNumberModel {
 public:
  std::string package;  // the address opened in WeChat
  std::string button_img;
  std::string account;
  std::string img;

  static void describeFields(zv::ModelFields<ZVPublicNumberModel>& f) {
    f.field("package", &ZVPublicNumberModel::package);
    f.field("button_img", &ZVPublicNumberModel::button_img);
    f.field("account", &ZVPublicNumberModel::account);
    f.field("img", &ZVPublicNumberModel::img);
  }
};

// Reply of "Generalize/index".
class ZVPublicNumberTotalModel : public ZVBaseModel {
 public:
  std::shared_ptr<ZVPublicNumberModel> data;
  int64_t unread = 0;

  static void describeFields(zv::ModelFields<ZVPublicNumberTotalModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVPublicNumberTotalModel::data);
    f.field("unread", &ZVPublicNumberTotalModel::unread);
  }
};
