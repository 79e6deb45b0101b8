/*
 * Turns GET and POST calls into queued network operations. The verb methods let the request
 * serializer build a request, then pass it, or the build error, to startRequest, which ties the
 * caller's blocks to an operation and puts it on the manager's queue. A request that could not be
 * built takes the same route but reaches only the failure block, so callers get an operation back
 * either way. Calls on one manager share its serializers and its queue.
 */
#include "platform/network/AFHTTPRequestOperationManager.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"

std::shared_ptr<AFHTTPRequestOperationManager> AFHTTPRequestOperationManager::manager() {
  return std::make_shared<AFHTTPRequestOperationManager>();
}

AFHTTPRequestOperationManager::AFHTTPRequestOperationManager()
    : requestSerializer_(AFHTTPRequestSerializer::serializer()),
      responseSerializer_(AFJSONResponseSerializer::serializer()),
      operationQueue_(std::make_shared<NSOperationQueue>()) {}

// Null is ignored and the current serializer stays, because GET and POST dereference it without a
// check.
void AFHTTPRequestOperationManager::setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer) {
  if (serializer) requestSerializer_ = std::move(serializer);
}

void AFHTTPRequestOperationManager::setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer) {
  if (serializer) responseSerializer_ = std::move(serializer);
}

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperationManager::HTTPRequestOperationWithRequest(
    const NSMutableURLRequest& request, SuccessBlock success, FailureBlock failure) {
  auto operation = AFHTTPRequestOperation::initWithRequest(request);
  // The serializer is picked up here, so a later setResponseSerializer call on the manager changes
  // only operations made after it.
  operation->setResponseSerializer(responseSerializer_);
  operation->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
  operation->queue_ = operationQueue_;
  return operation;
}

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperationManager::startRequest(
    std::optional<NSMutableURLRequest> request, const NSError& buildError, SuccessBlock success, FailureBlock failure) {
  if (!request) {
    // This placeholder is never queued; it only gives the caller and the failure block an
    // operation to hold. The error is captured by copy because the reference points at a local of
    // the verb method.
    auto operation = AFHTTPRequestOperation::initWithRequest(NSMutableURLRequest{});
    dispatch_async(dispatch_get_main_queue(), [operation, buildError, failure] {
      if (failure) failure(operation, buildError);
    });
    return operation;
  }
  auto operation = HTTPRequestOperationWithRequest(*request, std::move(success), std::move(failure));
  // The completion blocks are attached before this step, so even a very quick exchange finds them.
  operationQueue_->addOperation(operation);
  return operation;
}

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperationManager::GET(const std::string& URLString,
                                                                           const nlohmann::json& parameters,
                                                                           SuccessBlock success, FailureBlock failure) {
  NSError error;
  auto request = requestSerializer_->requestWithMethod("GET", URLString, parameters, &error);
  return startRequest(std::move(request), error, std::move(success), std::move(failure));
}

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperationManager::POST(const std::string& URLString,
                                                                            const nlohmann::json& parameters,
                                                                            SuccessBlock success, FailureBlock failure) {
  NSError error;
  auto request = requestSerializer_->requestWithMethod("POST", URLString, parameters, &error);
  return startRequest(std::move(request), error, std::move(success), std::move(failure));
}

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperationManager::POST(
    const std::string& URLString, const nlohmann::json& parameters,
    const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock, SuccessBlock success,
    FailureBlock failure) {
  NSError error;
  // constructingBodyWithBlock runs inside this call, before POST returns, so it may refer to the
  // caller's locals. It does not run when the address is refused.
  auto request =
      requestSerializer_->multipartFormRequestWithMethod("POST", URLString, parameters, constructingBodyWithBlock, &error);
  return startRequest(std::move(request), error, std::move(success), std::move(failure));
}
