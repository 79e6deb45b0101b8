#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/network/AFHTTPRequestOperation.h"
#include "platform/network/AFURLRequestSerialization.h"
#include "platform/network/AFURLResponseSerialization.h"
#include "platform/network/NSOperationQueue.h"

// The HTTP client: builds requests with its request serializer, runs them as
// operations, and reads replies with its response serializer (JSON unless set
// otherwise). Blocks run on the main queue. Cookies are shared by every
// manager and kept per host. HTTPS always checks the server's certificate and
// host name.
class AFHTTPRequestOperationManager : public std::enable_shared_from_this<AFHTTPRequestOperationManager> {
 public:
  using SuccessBlock = AFHTTPRequestOperation::SuccessBlock;
  using FailureBlock = AFHTTPRequestOperation::FailureBlock;

  static std::shared_ptr<AFHTTPRequestOperationManager> manager();
  AFHTTPRequestOperationManager();

  const std::shared_ptr<AFHTTPRequestSerializer>& requestSerializer() const { return requestSerializer_; }
  void setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer);
  const std::shared_ptr<AFHTTPResponseSerializer>& responseSerializer() const { return responseSerializer_; }
  void setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer);
  const std::shared_ptr<NSOperationQueue>& operationQueue() const { return operationQueue_; }

  // Made but not started.
  std::shared_ptr<AFHTTPRequestOperation> HTTPRequestOperationWithRequest(const NSMutableURLRequest& request,
                                                                          SuccessBlock success, FailureBlock failure);

  // Started at once. A request that cannot be built (bad address) fails on the main queue.
  std::shared_ptr<AFHTTPRequestOperation> GET(const std::string& URLString, const nlohmann::json& parameters,
                                              SuccessBlock success, FailureBlock failure);
  std::shared_ptr<AFHTTPRequestOperation> POST(const std::string& URLString, const nlohmann::json& parameters,
                                               SuccessBlock success, FailureBlock failure);
  std::shared_ptr<AFHTTPRequestOperation> POST(const std::string& URLString, const nlohmann::json& parameters,
                                               const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock,
                                               SuccessBlock success, FailureBlock failure);

 private:
  std::shared_ptr<AFHTTPRequestOperation> startRequest(std::optional<NSMutableURLRequest> request, const NSError& buildError,
                                                       SuccessBlock success, FailureBlock failure);

  std::shared_ptr<AFHTTPRequestSerializer> requestSerializer_;
  std::shared_ptr<AFHTTPResponseSerializer> responseSerializer_;
  std::shared_ptr<NSOperationQueue> operationQueue_;
};
