/*
 * Answers each request for a prepaid order from one mutex-guarded state, which the simulator fills
 * in beforehand and a reset hook empties.
 */
#include "platform/kits/pay/WXPayKit.h"

#include <mutex>

#include "platform/foundation/ResetHooks.h"

namespace {

struct KitState {
  std::mutex mutex;
  WXPayKit::Prepay answer;
  int requests = 0;
};

KitState& state() {
  static KitState* s = [] {
    auto* made = new KitState;
    // The hook holds the raw pointer, so the state must never be freed.
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->answer = {};
      made->requests = 0;
    });
    return made;
  }();
  return *s;
}

}  // namespace

WXPayKit::Prepay WXPayKit::prepayOrder() {
  std::lock_guard lock(state().mutex);
  ++state().requests;
  return state().answer;
}

void zv::WXPayKitSimulator::setOrder(PayReq order) {
  std::lock_guard lock(state().mutex);
  // Replaces an earlier refusal: the answer holds an order or a message, never both.
  state().answer = {std::move(order), ""};
}

void zv::WXPayKitSimulator::setRefusal(std::string message) {
  std::lock_guard lock(state().mutex);
  state().answer = {std::nullopt, std::move(message)};
}

int zv::WXPayKitSimulator::orderRequests() {
  std::lock_guard lock(state().mutex);
  return state().requests;
}
