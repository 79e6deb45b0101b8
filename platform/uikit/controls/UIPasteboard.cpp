/*
 * Hands out one pasteboard, created on first use, and counts each write, including one that clears
 * the text.
 */
#include "platform/uikit/controls/UIPasteboard.h"

#include <memory>

#include "platform/foundation/ResetHooks.h"

namespace {
std::unique_ptr<UIPasteboard>& generalSlot() {
  static std::unique_ptr<UIPasteboard> slot;
  return slot;
}
}  // namespace

UIPasteboard* UIPasteboard::generalPasteboard() {
  auto& slot = generalSlot();
  if (!slot) {
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      // Added once per process; after it runs, earlier pointers dangle and the next call builds a
      // new pasteboard.
      zv::ResetHooks::add([] { generalSlot().reset(); });
    }
    slot.reset(new UIPasteboard());
  }
  return slot.get();
}

void UIPasteboard::setString(std::optional<std::string> text) {
  string_ = std::move(text);
  ++changeCount_;
}
