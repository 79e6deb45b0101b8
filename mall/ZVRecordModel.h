#pragma once

#include <memory>
#include <string>

#include "mall/ZVAddressModel.h"
#include "platform/kits/ModelMapper.h"

// One exchange of the rider ("exchange_record" of "Zpointstore/order_record").
// noteStrHight and isSelected are the app's own: the note's laid-out height
// and whether the row shows its address.
class ZVRecordModel {
 public:
  std::string status;
  std::string uid;
  std::string pointerimg;
  std::string time;
  std::string title;
  std::string imgsmall;
  std::string zpoint;
  std::string product_id;
  std::string record_id;
  std::string note;
  double noteStrHight = 0;
  std::shared_ptr<ZVAddressModel> address;
  bool isSelected = false;

  static void describeFields(zv::ModelFields<ZVRecordModel>& f) {
    f.field("status", &ZVRecordModel::status);
    f.field("uid", &ZVRecordModel::uid);
    f.field("pointerimg", &ZVRecordModel::pointerimg);
    f.field("time", &ZVRecordModel::time);
    f.field("title", &ZVRecordModel::title);
    f.field("imgsmall", &ZVRecordModel::imgsmall);
    f.field("zpoint", &ZVRecordModel::zpoint);
    f.field("product_id", &ZVRecordModel::product_id);
    f.field("record_id", &ZVRecordModel::record_id);
    f.field("note", &ZVRecordModel::note);
    f.field("address", &ZVRecordModel::address);
  }
};
