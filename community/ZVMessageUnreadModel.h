#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"

// Unread counts of the community.
class ZVUnreadEntity {
 public:
  int64_t dianzan_count = 0;  // praises
  int64_t pinglun_count = 0;  // comments
  int64_t letter_count = 0;   // private letters

  // Added without overflowing: a count the server got wrong must not wrap
  // into a negative total.
  int64_t sum() const;
  int64_t zfansSums() const;  // praises and comments

  // Counters come as numbers or numeric texts; anything else reads 0.
  static std::shared_ptr<ZVUnreadEntity> fromJSON(const nlohmann::json& data);
};

// Reply of "News/unread".
class ZVMessageUnreadModel : public ZVBaseModel {
 public:
  std::shared_ptr<ZVUnreadEntity> data;

  static std::shared_ptr<ZVMessageUnreadModel> fromJSON(const nlohmann::json& reply);
};
