#pragma once

#include "app/ZVSecondLevelBaseVC.h"

// The user centre. Only the unread mark the base screens set exists so far.
class ZVUserCenterVC : public ZVSecondLevelBaseVC {
 public:
  bool isMesShow() const { return isMesShow_; }
  void setIsMesShow(bool show) { isMesShow_ = show; }

 private:
  bool isMesShow_ = false;
};
