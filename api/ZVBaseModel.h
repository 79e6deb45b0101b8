#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/kits/ModelMapper.h"

// The reply envelope's common fields, the base of every reply model: "code"
// (a digit text, "01" reads 1) and "desc". A reply that is not a JSON object
// maps to no model; callers then read the code as 0.
class ZVBaseModel {
 public:
  virtual ~ZVBaseModel() = default;

  int64_t code = 0;
  std::string desc;

  static void describeFields(zv::ModelFields<ZVBaseModel>& f) {
    f.field("code", &ZVBaseModel::code);
    f.field("desc", &ZVBaseModel::desc);
  }

  // Reads "code" (a digit text or a number) and "desc" for models built by
  // hand; anything else leaves them at 0 and "".
  void readEnvelope(const nlohmann::json& reply) {
    if (!reply.is_object()) return;
    if (auto c = reply.find("code"); c != reply.end()) {
      if (c->is_number_integer()) {
        code = c->get<int64_t>();
      } else if (c->is_string()) {
        code = 0;
        for (char ch : c->get<std::string>()) {
          if (ch < '0' || ch > '9' || code > INT64_MAX / 10 - 9) break;
          code = code * 10 + (ch - '0');
        }
      }
    }
    if (auto d = reply.find("desc"); d != reply.end() && d->is_string()) desc = d->get<std::string>();
  }
};
