#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/network/AFHTTPRequestOperationManager.h"

// One exchange of a session manager.
class NSURLSessionDataTask {
 public:
  enum class State { Running, Canceling, Completed };

  uint64_t taskIdentifier() const { return identifier_; }
  State state() const;
  // The reply's head once it arrived.
  std::optional<NSHTTPURLResponse> response() const;
  // Ends the exchange; its failure block gets NSURLErrorCancelled.
  void cancel();

 private:
  friend class AFHTTPSessionManager;
  uint64_t identifier_ = 0;
  // Weak: the exchange holds the task until it ends, not the other way round.
  std::weak_ptr<AFHTTPRequestOperation> operation_;
  std::optional<NSHTTPURLResponse> response_;  // kept when it ends
  bool completed_ = false;  // main thread
};

// The session-style HTTP client: the same requests as the operation manager
// (form and multipart POST, GET), handed back as data tasks. It reads replies
// as JSON unless given another response serializer. Blocks run on the main
// queue; HTTPS keeps its certificate and host-name checks.
class AFHTTPSessionManager : public std::enable_shared_from_this<AFHTTPSessionManager> {
 public:
  using SuccessBlock =
      std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const AFResponseObject& responseObject)>;
  using FailureBlock = std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error)>;

  static std::shared_ptr<AFHTTPSessionManager> manager();
  AFHTTPSessionManager();

  const std::shared_ptr<AFHTTPRequestSerializer>& requestSerializer() const { return client_->requestSerializer(); }
  void setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer);
  const std::shared_ptr<AFHTTPResponseSerializer>& responseSerializer() const { return client_->responseSerializer(); }
  void setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer);

  std::shared_ptr<NSURLSessionDataTask> GET(const std::string& URLString, const nlohmann::json& parameters,
                                            SuccessBlock success, FailureBlock failure);
  std::shared_ptr<NSURLSessionDataTask> POST(const std::string& URLString, const nlohmann::json& parameters,
                                             SuccessBlock success, FailureBlock failure);
  std::shared_ptr<NSURLSessionDataTask> POST(
      const std::string& URLString, const nlohmann::json& parameters,
      const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock, SuccessBlock success,
      FailureBlock failure);

  // The tasks still running.
  std::vector<std::shared_ptr<NSURLSessionDataTask>> dataTasks() const;
  // Cancels the running tasks when asked to.
  void invalidateSessionCancelingTasks(bool cancelPendingTasks);

 private:
  using Start = std::function<std::shared_ptr<AFHTTPRequestOperation>(AFHTTPRequestOperation::SuccessBlock,
                                                                      AFHTTPRequestOperation::FailureBlock)>;
  std::shared_ptr<NSURLSessionDataTask> run(const Start& start, SuccessBlock success, FailureBlock failure);
  void finished(const NSURLSessionDataTask* task);

  std::shared_ptr<AFHTTPRequestOperationManager> client_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<NSURLSessionDataTask>> tasks_;
  uint64_t nextIdentifier_ = 1;
};
