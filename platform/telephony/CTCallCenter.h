#pragma once

#include <functional>
#include <memory>
#include <string>

// Phone-call events. The phone reports a call's state changes to every live
// call centre, on a queue of its own. Here nothing rings: the desktop host or a
// test fires the events with zv::TelephonySimulator.

extern const std::string CTCallStateDialing;
extern const std::string CTCallStateIncoming;
extern const std::string CTCallStateConnected;
extern const std::string CTCallStateDisconnected;

class CTCall {
 public:
  CTCall(std::string callID, std::string callState) : callID_(std::move(callID)), callState_(std::move(callState)) {}
  const std::string& callID() const { return callID_; }
  const std::string& callState() const { return callState_; }

 private:
  std::string callID_;
  std::string callState_;
};

class CTCallCenter {
 public:
  using CallEventHandler = std::function<void(const std::shared_ptr<CTCall>&)>;

  CTCallCenter();
  ~CTCallCenter();
  CTCallCenter(const CTCallCenter&) = delete;
  CTCallCenter& operator=(const CTCallCenter&) = delete;

  // Called off the main thread, on the telephony queue.
  void setCallEventHandler(CallEventHandler handler);
  CallEventHandler callEventHandler() const;

  struct State;  // internal to the platform

 private:
  std::shared_ptr<State> state_;
};

namespace zv {

// Fires a call event at every live call centre, as the phone would; the
// handlers run later on the telephony queue (a test lets them run with
// Clock::flush or advance).
struct TelephonySimulator {
  static void fireCallEvent(const std::string& callState, const std::string& callID = "call-1");
};

}  // namespace zv
