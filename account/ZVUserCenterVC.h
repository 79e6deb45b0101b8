#pragma once

#include "app/ZVSecondLevelBaseVC.h"
#include "app/ZVUnreadReply.h"

// The user centre. Only the unread mark the base screens set exists so far.
class ZVUserCenterVC : public ZVSecondLevelBaseVC, public ZVUnreadMark {
 public:
  bool isMesShow() const override { return isMesShow_; }
  void setIsMesShow(bool show) override { isMesShow_ = show; }

 private:
  bool isMesShow_ = false;
};
