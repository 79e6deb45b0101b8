/*
 * Carries one lottery win from the reply into the app, together with two members that the reply
 * never fills. The mapper knows the keys listed in describeFields; noteStrHight and isSelected are
 * left out there and keep their defaults until the app sets them.
 */
#pragma once

#include <memory>
#include <string>

#include "mall/ZVAddressModel.h"
#include "platform/kits/ModelMapper.h"

// One lottery win of the rider ("data" of "Zpointstore/lucky_draw_record");
// the local fields as in ZVRecordModel.
class ZVPrizeRecordModel {
 public:
  std::string status;  // "1": received
  std::string record_id;
  std::string title;
  std::string uid;
  std::string product_id;
  std::string time;
  std::string pointerimg;
  std::string note;
  double noteStrHight = 0;
  // Null until an address is mapped, so test it before use.
  std::shared_ptr<ZVAddressModel> address;
  bool isSelected = false;

  static void describeFields(zv::ModelFields<ZVPrizeRecordModel>& f) {
    f.field("status", &ZVPrizeRecordModel::status);
    f.field("record_id", &ZVPrizeRecordModel::record_id);
    f.field("title", &ZVPrizeRecordModel::title);
    f.field("uid", &ZVPrizeRecordModel::uid);
    f.field("product_id", &ZVPrizeRecordModel::product_id);
    f.field("time", &ZVPrizeRecordModel::time);
    f.field("pointerimg", &ZVPrizeRecordModel::pointerimg);
    f.field("note", &ZVPrizeRecordModel::note);
    f.field("address", &ZVPrizeRecordModel::address);
  }
};
