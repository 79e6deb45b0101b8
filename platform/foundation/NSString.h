#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"

// Texts are UTF-8 std::string. Where the platform counts characters it counts
// UTF-16 units; these helpers do the same. Malformed UTF-8 reads as U+FFFD.

using NSUInteger = uint64_t;
inline constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(INT64_MAX);

struct NSRange {
  NSUInteger location = 0;
  NSUInteger length = 0;
  bool operator==(const NSRange&) const = default;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return {location, length}; }
inline NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }

using NSStringCompareOptions = uint64_t;
inline constexpr NSStringCompareOptions NSCaseInsensitiveSearch = 1;

using NSStringEncoding = NSUInteger;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;

namespace zv::detail {

// One argument of a format: a number, a text, or a pointer.
struct FormatArg {
  enum class Kind { signedInt, unsignedInt, real, text, pointer };
  Kind kind;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  std::string s;
  const void* p = nullptr;

  static FormatArg signedInt(int64_t value) { return {Kind::signedInt, value, 0, 0, {}, nullptr}; }
  static FormatArg unsignedInt(uint64_t value) { return {Kind::unsignedInt, 0, value, 0, {}, nullptr}; }
  static FormatArg real(double value) { return {Kind::real, 0, 0, value, {}, nullptr}; }
  static FormatArg text(std::string value) { return {Kind::text, 0, 0, 0, std::move(value), nullptr}; }
  static FormatArg pointer(const void* value) { return {Kind::pointer, 0, 0, 0, {}, value}; }
};

FormatArg jsonFormatArg(const nlohmann::json& value);
std::string formatWithArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class T>
FormatArg toFormatArg(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return FormatArg::signedInt(value ? 1 : 0);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    return FormatArg::signedInt(static_cast<int64_t>(value));
  } else if constexpr (std::is_integral_v<D>) {
    return FormatArg::unsignedInt(static_cast<uint64_t>(value));
  } else if constexpr (std::is_enum_v<D>) {
    return FormatArg::signedInt(static_cast<int64_t>(value));
  } else if constexpr (std::is_floating_point_v<D>) {
    return FormatArg::real(static_cast<double>(value));
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    return FormatArg::text(std::string(value));
  } else if constexpr (std::is_array_v<T>) {
    return FormatArg::text(std::string(value));
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return FormatArg::text(value ? std::string(value) : std::string("(null)"));
  } else if constexpr (std::is_same_v<D, nlohmann::json>) {
    return jsonFormatArg(value);
  } else if constexpr (std::is_pointer_v<D>) {
    return FormatArg::pointer(static_cast<const void*>(value));
  } else {
    static_assert(sizeof(D) == 0, "no format conversion for this type");
  }
}

}  // namespace zv::detail

class NSString {
 public:
  // printf-style formats as the platform reads them: %@ prints a text or a
  // number's description; %d, %i, %u, %x without a length read 32 bits, with
  // l, ll, q, z, j or t 64 bits; %s, %c, %f, %e, %g, %p, %%, widths,
  // precisions, flags and positions (%1$@) work as in C. A missing argument
  // prints "(null)" or 0 instead of reading garbage.
  template <class... Args>
  static std::string stringWithFormat(std::string_view format, const Args&... args) {
    return zv::detail::formatWithArgs(format, {zv::detail::toFormatArg(args)...});
  }

  static std::u16string utf16(std::string_view text);
  static std::string fromUtf16(std::u16string_view text);

  // The bytes as text (the platform's initWithData:encoding:): nullopt when
  // they are not well-formed UTF-8 or the encoding is not UTF-8, the only one
  // the app reads.
  static std::optional<std::string> initWithData(const NSData& data, NSStringEncoding encoding);
  // The check initWithData makes: no cut or stray sequence, overlong form,
  // surrogate or value past U+10FFFF.
  static bool isValidUTF8(std::string_view text);

  static NSUInteger length(std::string_view text);
  static std::string substringToIndex(std::string_view text, NSUInteger index);
  static std::string substringFromIndex(std::string_view text, NSUInteger index);
  static std::string substringWithRange(std::string_view text, NSRange range);
  // Ranges in UTF-16 units; {NSNotFound, 0} when absent.
  static NSRange rangeOfString(std::string_view text, std::string_view search);
  // With NSCaseInsensitiveSearch letters match whatever their case (by full
  // case folding, so "STRASSE" finds "Straße"); the range is always one of
  // the text searched, even where changing case changes a text's length.
  static NSRange rangeOfString(std::string_view text, std::string_view search, NSStringCompareOptions options);

  static bool hasPrefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
  static bool hasSuffix(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
  static bool containsString(std::string_view text, std::string_view search) {
    return text.find(search) != std::string_view::npos;
  }
  static std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
  static std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator);
  static std::string stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                          std::string_view replacement);
  // Trims spaces, tabs and line breaks at both ends.
  static std::string stringByTrimmingWhitespace(std::string_view text);
  static std::string uppercaseString(std::string_view text);
  static std::string lowercaseString(std::string_view text);

  // The platform's lenient number reading: leading spaces, an optional sign,
  // digits up to the first other character; 0 when there are none.
  static int intValue(std::string_view text);
  static int64_t integerValue(std::string_view text);
  static long long longLongValue(std::string_view text) { return integerValue(text); }
  static double doubleValue(std::string_view text);
  static float floatValue(std::string_view text) { return static_cast<float>(doubleValue(text)); }
  // True for a leading Y, y, T, t or a non-zero digit after spaces, signs and zeros.
  static bool boolValue(std::string_view text);
};
