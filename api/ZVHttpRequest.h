#pragma once

#include <functional>
#include <memory>

#include "community/ZVMessageUnreadModel.h"

// The request object. Only the calls the base screens make are declared; the
// request layer fills them in. Until then a call sends nothing and calls
// neither block.
class ZVHttpRequest {
 public:
  using Failure = std::function<void(int64_t errorCode)>;

  // "News/unread".
  void loadUnreadWithSuccess(std::function<void(const std::shared_ptr<ZVMessageUnreadModel>&)> success,
                             Failure failure) {
    (void)success;
    (void)failure;
  }
};
