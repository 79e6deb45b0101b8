/*
 * Keeps the numbers of the sounds played in a list guarded by one mutex, and hands out copies of
 * it.
 */
#include "platform/media/AudioToolbox.h"

#include <mutex>

#include "platform/foundation/ResetHooks.h"

namespace {
std::mutex gMutex;
std::vector<SystemSoundID>& played() {
  // Built on first use together with its reset hook, and never deleted.
  static std::vector<SystemSoundID>* list = [] {
    zv::ResetHooks::add([] {
      std::lock_guard lock(gMutex);
      played().clear();
    });
    return new std::vector<SystemSoundID>;
  }();
  return *list;
}
}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID) {
  std::lock_guard lock(gMutex);
  played().push_back(inSystemSoundID);
}

namespace zv {
std::vector<SystemSoundID> playedSystemSounds() {
  std::lock_guard lock(gMutex);
  return played();
}
}  // namespace zv
