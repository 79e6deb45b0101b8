/*
 * Declares a thread-safe list of shared operations, which are started when added and taken out
 * when they finish.
 */
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/network/AFHTTPRequestOperation.h"

// The operations a manager has running; cancelAllOperations() stops them all.
class NSOperationQueue {
 public:
  void addOperation(const std::shared_ptr<AFHTTPRequestOperation>& operation);
  void cancelAllOperations();
  std::vector<std::shared_ptr<AFHTTPRequestOperation>> operations() const;
  size_t operationCount() const;

 private:
  // Lets an operation report its own end through the private operationFinished.
  friend class AFHTTPRequestOperation;
  void operationFinished(const AFHTTPRequestOperation* operation);

  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<AFHTTPRequestOperation>> operations_;
};
