/*
 * Sends simulated phone-call events to the call centres that are alive. A centre puts its shared
 * state on one process-wide list of weak pointers and takes it off when destroyed. Firing an event
 * gathers the live states under the list's lock, then queues one block per centre on a serial
 * queue. The block looks up the handler when it runs, so a handler set or cleared after the firing
 * still counts. The list's lock and a state's lock are not held together.
 */
#include "platform/telephony/CTCallCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

const std::string CTCallStateDialing = "CTCallStateDialing";
const std::string CTCallStateIncoming = "CTCallStateIncoming";
const std::string CTCallStateConnected = "CTCallStateConnected";
const std::string CTCallStateDisconnected = "CTCallStateDisconnected";

struct CTCallCenter::State {
  std::mutex mutex;
  CallEventHandler handler;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<CTCallCenter::State>> centres;
  dispatch_queue_t queue;
};

}  // namespace

struct zv_TelephonyAccess {
  // The registry is never freed, so a centre destroyed late in the process can still lock it. A
  // reset empties it in place, and the next event makes a new queue.
  static Registry& registry() {
    static Registry* r = [] {
      auto* made = new Registry;
      zv::ResetHooks::add([made] {
        std::lock_guard lock(made->mutex);
        made->centres.clear();
        made->queue.reset();
      });
      return made;
    }();
    return *r;
  }
  using StatePtr = std::shared_ptr<CTCallCenter::State>;
  // Copies the handler out so that it runs without the lock; the mutex isn't recursive, and a
  // handler that sets a new one on its own centre would deadlock.
  static CTCallCenter::CallEventHandler handlerOf(const StatePtr& s) {
    std::lock_guard lock(s->mutex);
    return s->handler;
  }
};

CTCallCenter::CTCallCenter() : state_(std::make_shared<State>()) {
  auto& r = zv_TelephonyAccess::registry();
  std::lock_guard lock(r.mutex);
  r.centres.push_back(state_);
}

CTCallCenter::~CTCallCenter() {
  {
    // A pending event must not reach a centre that is gone.
    std::lock_guard lock(state_->mutex);
    state_->handler = nullptr;
  }
  auto& r = zv_TelephonyAccess::registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.centres, [this](const auto& w) {
    auto s = w.lock();
    return !s || s == state_;
  });
}

void CTCallCenter::setCallEventHandler(CallEventHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

CTCallCenter::CallEventHandler CTCallCenter::callEventHandler() const {
  std::lock_guard lock(state_->mutex);
  return state_->handler;
}

void zv::TelephonySimulator::fireCallEvent(const std::string& callState, const std::string& callID) {
  auto& r = zv_TelephonyAccess::registry();
  std::vector<std::shared_ptr<CTCallCenter::State>> targets;
  dispatch_queue_t queue;
  {
    std::lock_guard lock(r.mutex);
    for (auto& w : r.centres) {
      if (auto s = w.lock()) targets.push_back(s);
    }
    if (!r.queue) r.queue = dispatch_queue_create("telephony", DISPATCH_QUEUE_SERIAL);
    queue = r.queue;
  }
  auto call = std::make_shared<CTCall>(callID, callState);
  for (auto& s : targets) {
    std::weak_ptr<CTCallCenter::State> weak = s;
    dispatch_async(queue, [weak, call] {
      auto state = weak.lock();
      if (!state) return;
      if (auto handler = zv_TelephonyAccess::handlerOf(state)) handler(call);
    });
  }
}
