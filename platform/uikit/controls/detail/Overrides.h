#pragma once

namespace zv::detail {

// Whether an object's class overrides a virtual method of a protocol class.
// The platform asks "does the delegate respond to this selector" to choose
// between a delegate's answer and its own default (swipe to delete exists only
// where the data source commits edits; a header height comes from the delegate
// only where it answers). Base must be default-constructible. Uses the GNU
// bound-member-function extension, which the project's compiler has.
template <class Base, class Obj, class R, class... A>
bool overrides(const Obj* obj, R (Base::*method)(A...)) {
  if (!obj) return false;
  static Base base;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  void* mine = reinterpret_cast<void*>(const_cast<Obj*>(obj)->*method);
  void* theirs = reinterpret_cast<void*>(base.*method);
#pragma GCC diagnostic pop
  return mine != theirs;
}

}  // namespace zv::detail
