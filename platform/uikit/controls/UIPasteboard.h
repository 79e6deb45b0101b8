#pragma once

#include <optional>
#include <string>

// The system pasteboard. Only text is carried; the general pasteboard is the
// one shared by every text field and the menu's copy and paste.
class UIPasteboard {
 public:
  static UIPasteboard* generalPasteboard();

  // Empty optional when nothing is on the pasteboard.
  std::optional<std::string> string() const { return string_; }
  void setString(std::optional<std::string> text);
  bool hasStrings() const { return string_.has_value(); }
  int64_t changeCount() const { return changeCount_; }

 private:
  UIPasteboard() = default;
  std::optional<std::string> string_;
  int64_t changeCount_ = 0;
};
