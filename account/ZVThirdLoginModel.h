#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/ZVBaseModel.h"

// The user record of an outside-service login.
class ZVThirdLogin {
 public:
  std::string uid;
  std::string username;
  std::string email;
  std::string avatar;        // an image address
  int64_t avatarstatus = 0;  // 0: the server holds no avatar for the account
  int64_t groupid = 0;

  static void describeFields(zv::ModelFields<ZVThirdLogin>& f) {
    f.field("uid", &ZVThirdLogin::uid);
    f.field("username", &ZVThirdLogin::username);
    f.field("email", &ZVThirdLogin::email);
    f.field("avatar", &ZVThirdLogin::avatar);
    f.field("avatarstatus", &ZVThirdLogin::avatarstatus);
    f.field("groupid", &ZVThirdLogin::groupid);
  }
};

// Reply of "Wechat/login", "QQ/login", "Facebook/login" and "VarnetLogin/login".
class ZVThirdLoginModel : public ZVBaseModel {
 public:
  std::shared_ptr<ZVThirdLogin> data;

  static void describeFields(zv::ModelFields<ZVThirdLoginModel>& f) {
    f.inherit<ZVBaseModel>();
    f.field("data", &ZVThirdLoginModel::data);
  }
};
