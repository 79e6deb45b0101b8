#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/network/NSURLRequest.h"

// The parts of a multipart form body, in the order they are appended.
class AFMultipartFormData {
 public:
  struct Part {
    std::string name;
    std::optional<std::string> fileName;  // set for file parts
    std::optional<std::string> mimeType;  // set for file parts
    std::vector<uint8_t> data;
  };

  // A file part: name, file name and MIME type go on the wire as given.
  void appendPartWithFileData(const std::vector<uint8_t>& data, const std::string& name, const std::string& fileName,
                              const std::string& mimeType);
  // A plain field part.
  void appendPartWithFormData(const std::vector<uint8_t>& data, const std::string& name);

  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

// Builds requests from a method, an address and a parameter dictionary.
// Parameters: a JSON object whose values are texts, numbers (booleans as 1
// and 0), null (the key alone), arrays ("key[]") and objects ("key[sub]");
// pairs go sorted by key. GET, HEAD and DELETE put them in the query, other
// methods in a form-encoded body.
class AFHTTPRequestSerializer {
 public:
  static std::shared_ptr<AFHTTPRequestSerializer> serializer() { return std::make_shared<AFHTTPRequestSerializer>(); }
  virtual ~AFHTTPRequestSerializer() = default;

  NSTimeInterval timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(NSTimeInterval seconds) { timeoutInterval_ = seconds; }
  // The longest a whole exchange may take (NSMutableURLRequest::timeoutIntervalForResource).
  NSTimeInterval timeoutIntervalForResource() const { return timeoutIntervalForResource_; }
  void setTimeoutIntervalForResource(NSTimeInterval seconds) { timeoutIntervalForResource_ = seconds; }
  void setValue(const std::string& value, const std::string& HTTPHeaderField);
  const std::map<std::string, std::string>& HTTPRequestHeaders() const { return headers_; }

  // An empty optional and the error set for an address that is not http(s).
  virtual std::optional<NSMutableURLRequest> requestWithMethod(const std::string& method, const std::string& URLString,
                                                               const nlohmann::json& parameters, NSError* error);
  std::optional<NSMutableURLRequest> multipartFormRequestWithMethod(
      const std::string& method, const std::string& URLString, const nlohmann::json& parameters,
      const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock, NSError* error);

  // "a=1&b=x%20y" of the parameters.
  static std::string queryStringFromParameters(const nlohmann::json& parameters);
  // The (key, text) pairs of the parameters, in the order they are sent.
  static std::vector<std::pair<std::string, std::string>> queryPairsFromParameters(const nlohmann::json& parameters);

 private:
  NSTimeInterval timeoutInterval_ = 60.0;
  NSTimeInterval timeoutIntervalForResource_ = 600.0;
  std::map<std::string, std::string> headers_;
};

// Sends the parameters as a JSON body.
class AFJSONRequestSerializer : public AFHTTPRequestSerializer {
 public:
  static std::shared_ptr<AFJSONRequestSerializer> serializer() { return std::make_shared<AFJSONRequestSerializer>(); }
  std::optional<NSMutableURLRequest> requestWithMethod(const std::string& method, const std::string& URLString,
                                                       const nlohmann::json& parameters, NSError* error) override;
};
