/*
 * Turns a reply's status, content type and body into an AFResponseObject or an NSError. Both
 * serializers run validateResponse first but treat its verdict differently: the plain one still
 * hands the bytes over, the JSON one stops with a nil object. Failures are told through the error
 * argument, which stays untouched when the reply passes.
 */
#include "platform/network/AFURLResponseSerialization.h"

#include "platform/foundation/NSJSONSerialization.h"
#include "platform/network/NSURLError.h"

// Both ends of the status range are acceptable. The status is checked first, so a 404 with a wrong
// content type is reported as a bad status.
bool AFHTTPResponseSerializer::validateResponse(const NSHTTPURLResponse& response, std::optional<NSError>& error) const {
  if (response.statusCode < statusCodes_.first || response.statusCode > statusCodes_.second) {
    error = NSError(AFURLResponseSerializationErrorDomain, NSURLErrorBadServerResponse,
                    {{NSLocalizedDescriptionKey, "Request failed: status " + std::to_string(response.statusCode)},
                     {AFNetworkingOperationFailingURLResponseErrorKey, response.statusCode}});
    return false;
  }
  // An empty set turns this check off; otherwise the match is exact, letter case included.
  if (!acceptableContentTypes_.empty() && !acceptableContentTypes_.count(response.MIMEType)) {
    error = NSError(AFURLResponseSerializationErrorDomain, NSURLErrorCannotDecodeContentData,
                    {{NSLocalizedDescriptionKey, "Request failed: unacceptable content-type: " + response.MIMEType},
                     {AFNetworkingOperationFailingURLResponseErrorKey, response.statusCode}});
    return false;
  }
  return true;
}

AFResponseObject AFHTTPResponseSerializer::responseObjectForResponse(const NSHTTPURLResponse& response,
                                                                     const std::vector<uint8_t>& data,
                                                                     std::optional<NSError>& error) {
  // The verdict is not used here: a 500 sets the error, yet its body still reaches the caller.
  validateResponse(response, error);
  return AFResponseObject(data);
}

AFJSONResponseSerializer::AFJSONResponseSerializer() {
  acceptableContentTypes_ = {"application/json", "text/json", "text/javascript"};
}

AFResponseObject AFJSONResponseSerializer::responseObjectForResponse(const NSHTTPURLResponse& response,
                                                                     const std::vector<uint8_t>& data,
                                                                     std::optional<NSError>& error) {
  // An empty body must pass both checks too before it counts as no error.
  if (!validateResponse(response, error)) return {};
  // An empty body (or a lone space) is no object and no error.
  if (data.empty() || (data.size() == 1 && data[0] == ' ')) return {};
  std::string unreadable;
  auto parsed = NSJSONSerialization::JSONObjectWithData(data, &unreadable);
  // Failure is told by the text left in unreadable, not by the parsed value.
  if (!unreadable.empty()) {
    error = NSError(AFURLResponseSerializationErrorDomain, NSURLErrorCannotDecodeContentData,
                    {{NSLocalizedDescriptionKey, "Request failed: the reply is not JSON"},
                     {AFNetworkingOperationFailingURLResponseErrorKey, response.statusCode}});
    return {};
  }
  return AFResponseObject(std::move(parsed));
}
