#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";

// An error as the platform reports it: a domain, a code and a user-info
// dictionary. A value: copy it freely; "no error" is an empty optional.
class NSError {
 public:
  NSError() = default;
  NSError(std::string domain, int64_t code, nlohmann::json userInfo = nlohmann::json::object())
      : domain_(std::move(domain)), code_(code), userInfo_(userInfo.is_object() ? std::move(userInfo) : nlohmann::json::object()) {}

  static NSError errorWithDomain(std::string domain, int64_t code, nlohmann::json userInfo = nlohmann::json::object()) {
    return NSError(std::move(domain), code, std::move(userInfo));
  }

  const std::string& domain() const { return domain_; }
  int64_t code() const { return code_; }
  const nlohmann::json& userInfo() const { return userInfo_; }

  // The user-info's description when it has one, else a generic text naming domain and code.
  std::string localizedDescription() const {
    auto it = userInfo_.find(NSLocalizedDescriptionKey);
    if (it != userInfo_.end() && it->is_string()) return it->get<std::string>();
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
  }
  std::string description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
  }

 private:
  std::string domain_;
  int64_t code_ = 0;
  nlohmann::json userInfo_ = nlohmann::json::object();
};
