#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv::detail {

// Whether an object's class overrides a virtual method of a protocol class.
// The platform asks "does the delegate respond to this selector" to choose
// between a delegate's answer and its own default (swipe to delete exists only
// where the data source commits edits; a header height comes from the delegate
// only where it answers). Base must be default-constructible.
//
// Compares the object's virtual-table entry for the method with the base
// class's, read through the Itanium C++ ABI's representation of a pointer to
// a virtual member function (the ABI of g++ and clang on Linux): the pointer
// holds the entry's offset in the table (plus one on x86-64; on ARM the
// "virtual" flag sits in the adjustment instead).
template <class Base, class Obj, class R, class... A>
bool overrides(const Obj* obj, R (Base::*method)(A...)) {
  if (!obj) return false;
  static Base base;
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  };
  static_assert(sizeof(method) == sizeof(Representation), "not the Itanium C++ ABI");
  Representation rep;
  std::memcpy(&rep, &method, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
  const bool isVirtual = rep.adjustment & 1;
  const ptrdiff_t adjustment = rep.adjustment >> 1;
  const uintptr_t offset = rep.pointer;
#else
  const bool isVirtual = rep.pointer & 1;
  const ptrdiff_t adjustment = rep.adjustment;
  const uintptr_t offset = rep.pointer - 1;
#endif
  if (!isVirtual) return false;
  auto entry = [&](const Base* object) {
    const auto* self = reinterpret_cast<const char*>(object) + adjustment;
    const void* const* table;
    std::memcpy(&table, self, sizeof table);
    return table[offset / sizeof(void*)];
  };
  return entry(static_cast<const Base*>(obj)) != entry(&base);
}

}  // namespace zv::detail
