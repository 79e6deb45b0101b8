/*
 * Keeps indexes in a std::set, so duplicates collapse and iteration runs in ascending order
 * whatever the order of insertion.
 */
#pragma once

#include <cstdint>
#include <set>

#include "platform/foundation/NSString.h"

// An ordered set of indexes (sections to reload, insert or delete).
class NSIndexSet {
 public:
  NSIndexSet() = default;
  static NSIndexSet indexSetWithIndex(NSUInteger index) {
    NSIndexSet s;
    s.indexes_.insert(index);
    return s;
  }
  static NSIndexSet indexSetWithIndexesInRange(NSRange range) {
    NSIndexSet s;
    // The end is exclusive: location 2 with length 3 adds 2, 3 and 4, and a zero length gives an
    // empty set.
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i) s.indexes_.insert(i);
    return s;
  }
  void addIndex(NSUInteger index) { indexes_.insert(index); }
  bool containsIndex(NSUInteger index) const { return indexes_.count(index) > 0; }
  NSUInteger count() const { return indexes_.size(); }
  const std::set<NSUInteger>& indexes() const { return indexes_; }

 private:
  std::set<NSUInteger> indexes_;
};
using NSMutableIndexSet = NSIndexSet;
