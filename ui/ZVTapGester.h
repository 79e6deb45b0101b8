#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIGestureRecognizer.h"

// A tap that carries data for its handler: a post's pictures and which of
// them was tapped.
class ZVTapGester : public UITapGestureRecognizer {
 public:
  using UITapGestureRecognizer::UITapGestureRecognizer;

  const nlohmann::json& array() const { return array_; }
  void setArray(nlohmann::json array) { array_ = std::move(array); }
  int64_t index() const { return index_; }
  void setIndex(int64_t index) { index_ = index; }

 private:
  nlohmann::json array_ = nlohmann::json::array();
  int64_t index_ = 0;
};
