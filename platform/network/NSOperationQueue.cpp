/*
 * Holds a reference to each operation from just before its start until it reports its end. The
 * lock covers only the list, never a call to start() or cancel().
 */
#include "platform/network/NSOperationQueue.h"

#include <algorithm>

void NSOperationQueue::addOperation(const std::shared_ptr<AFHTTPRequestOperation>& operation) {
  if (!operation) return;
  {
    std::lock_guard lock(mutex_);
    operations_.push_back(operation);
  }
  // Started after it is listed, so that one finishing at once finds its entry to remove.
  operation->start();
}

void NSOperationQueue::cancelAllOperations() {
  // Works on a copy, so operations may leave the list meanwhile.
  for (const auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<AFHTTPRequestOperation>> NSOperationQueue::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

size_t NSOperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return operations_.size();
}

void NSOperationQueue::operationFinished(const AFHTTPRequestOperation* operation) {
  std::shared_ptr<AFHTTPRequestOperation> keep;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(operations_.begin(), operations_.end(), [&](const auto& o) { return o.get() == operation; });
  if (it != operations_.end()) {
    keep = *it;
    operations_.erase(it);
  }
}
