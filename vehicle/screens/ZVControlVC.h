#pragma once

#include "app/ZVBaseVC.h"

// The remote control. Only the phone-call hold exists so far: a call holds
// the remote control and its end releases it.
class ZVControlVC : public ZVBaseVC {
 public:
  virtual void setBHoldRemoteCtrol(bool hold) { bHoldRemoteCtrol_ = hold; }
  bool bHoldRemoteCtrol() const { return bHoldRemoteCtrol_; }

 private:
  bool bHoldRemoteCtrol_ = false;
};
