#pragma once

#include <string>

#include "platform/kits/ModelMapper.h"

// One delivery address, as the server keeps it. isSelected is the app's
// own: the list's default mark and the editor's default switch.
class ZVAddressModel {
 public:
  std::string address;  // the street address
  std::string name;     // the receiver
  std::string tel;
  std::string address_id;
  std::string uid;
  std::string province;
  std::string city;
  std::string status;  // "1": the server's default
  std::string time;
  bool isSelected = false;

  static void describeFields(zv::ModelFields<ZVAddressModel>& f) {
    f.field("address", &ZVAddressModel::address);
    f.field("name", &ZVAddressModel::name);
    f.field("tel", &ZVAddressModel::tel);
    f.field("address_id", &ZVAddressModel::address_id);
    f.field("uid", &ZVAddressModel::uid);
    f.field("province", &ZVAddressModel::province);
    f.field("city", &ZVAddressModel::city);
    f.field("status", &ZVAddressModel::status);
    f.field("time", &ZVAddressModel::time);
  }
};
