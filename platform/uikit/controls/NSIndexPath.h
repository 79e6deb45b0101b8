#pragma once

#include <compare>
#include <cstdint>
#include <vector>

// A position in a sectioned list: section and row (tables) or item
// (collections). A value, compared section first.
class NSIndexPath {
 public:
  NSIndexPath() = default;
  static NSIndexPath indexPathForRow(int64_t row, int64_t inSection) { return NSIndexPath(inSection, row); }
  static NSIndexPath indexPathForItem(int64_t item, int64_t inSection) { return NSIndexPath(inSection, item); }

  int64_t section() const { return section_; }
  int64_t row() const { return row_; }
  int64_t item() const { return row_; }

  auto operator<=>(const NSIndexPath&) const = default;
  bool operator==(const NSIndexPath&) const = default;

 private:
  NSIndexPath(int64_t section, int64_t row) : section_(section), row_(row) {}
  int64_t section_ = 0;
  int64_t row_ = 0;
};

using NSIndexPathArray = std::vector<NSIndexPath>;
