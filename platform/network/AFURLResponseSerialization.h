#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/network/NSURLRequest.h"

// What a response serializer makes of a reply body: nothing, the raw bytes
// (the plain serializer) or a parsed JSON value (the JSON serializer).
class AFResponseObject {
 public:
  AFResponseObject() = default;
  explicit AFResponseObject(std::vector<uint8_t> data) : value_(std::move(data)) {}
  explicit AFResponseObject(nlohmann::json json) : value_(std::move(json)) {}

  bool isNil() const { return std::holds_alternative<std::monostate>(value_); }
  // The raw bytes, or nullptr.
  const std::vector<uint8_t>* data() const { return std::get_if<std::vector<uint8_t>>(&value_); }
  // The parsed value, or nullptr.
  const nlohmann::json* json() const { return std::get_if<nlohmann::json>(&value_); }

 private:
  std::variant<std::monostate, std::vector<uint8_t>, nlohmann::json> value_;
};

// Checks a reply's status (200 to 299) and, when a set is given, its content
// type, and hands the body over as raw bytes.
class AFHTTPResponseSerializer {
 public:
  static std::shared_ptr<AFHTTPResponseSerializer> serializer() { return std::make_shared<AFHTTPResponseSerializer>(); }
  virtual ~AFHTTPResponseSerializer() = default;

  // Empty: any content type.
  const std::set<std::string>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::set<std::string> types) { acceptableContentTypes_ = std::move(types); }
  std::pair<int64_t, int64_t> acceptableStatusCodes() const { return statusCodes_; }
  void setAcceptableStatusCodes(int64_t first, int64_t last) { statusCodes_ = {first, last}; }

  // The object for the reply; an error is set when the reply is not acceptable
  // (the object is still given, as far as it could be made).
  virtual AFResponseObject responseObjectForResponse(const NSHTTPURLResponse& response,
                                                     const std::vector<uint8_t>& data, std::optional<NSError>& error);

 protected:
  bool validateResponse(const NSHTTPURLResponse& response, std::optional<NSError>& error) const;

  std::set<std::string> acceptableContentTypes_;
  std::pair<int64_t, int64_t> statusCodes_{200, 299};
};

// Parses the body as JSON ("application/json", "text/json" and
// "text/javascript" unless set otherwise); a body that is not JSON is an error.
class AFJSONResponseSerializer : public AFHTTPResponseSerializer {
 public:
  static std::shared_ptr<AFJSONResponseSerializer> serializer() { return std::make_shared<AFJSONResponseSerializer>(); }
  AFJSONResponseSerializer();

  AFResponseObject responseObjectForResponse(const NSHTTPURLResponse& response, const std::vector<uint8_t>& data,
                                             std::optional<NSError>& error) override;
};
