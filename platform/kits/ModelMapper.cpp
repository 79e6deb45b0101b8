/*
 * Turns loosely typed JSON values into the C++ types that model members need; an empty optional, a
 * JSON null or a null pointer says that nothing fitted. In the number and bool conversions a
 * string is first tried as a yes/no word and then read for a leading number. The header's convert
 * picks a conversion by the member's type and narrows the result to the member's range, while find
 * locates the value to convert. The functions keep no state of their own, so they can be called in
 * any order.
 */
#include "platform/kits/ModelMapper.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/foundation/NSJSONSerialization.h"

namespace zv::model_detail {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The number at the start of a text: "01" -> 1, "3.5kg" -> 3.5, "-2" -> -2.
// Locale-independent. Integers keep full precision.
struct Number {
  // Tells which value counts: integer when true, otherwise real, because integer is then just 0.
  bool isInteger;
  int64_t integer;
  double real;
};

std::optional<Number> leadingNumber(const std::string& raw) {
  std::string text = trimmed(raw);
  // from_chars accepts a minus sign but no plus, so one plus is dropped here: "+5" gives 5, and a
  // lone "+" ends up empty and gives nothing.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = begin + text.size();
  double real = 0;
  auto [realEnd, realError] = std::from_chars(begin, end, real, std::chars_format::general);
  if (realError == std::errc::result_out_of_range) {
    real = (text[0] == '-') ? -HUGE_VAL : HUGE_VAL;
  } else if (realError != std::errc()) {
    return std::nullopt;
  }
  int64_t integer = 0;
  auto [intEnd, intError] = std::from_chars(begin, end, integer);
  // The text counts as an integer only if both reads stop at the same character. "12kg" stops both
  // after "12", but for "3.5" the integer read stops after "3" and the real value is used. Digits
  // too many for int64_t fail the integer read and also fall back to the real value.
  if (intError == std::errc() && intEnd == realEnd) return Number{true, integer, real};
  if (!std::isfinite(real)) return Number{false, 0, real};
  return Number{false, 0, real};
}

std::optional<bool> wordAsBool(const std::string& text) {
  const std::string word = lower(trimmed(text));
  if (word == "true" || word == "yes") return true;
  if (word == "false" || word == "no") return false;
  return std::nullopt;
}

int64_t clampToInt64(double value) {
  // The bound is 2^63, one above the largest int64_t, which a double can't hold exactly. Casting a
  // double outside the range is undefined behaviour, hence the tests before the cast. NaN passes
  // both tests, so callers must reject it first.
  if (value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

std::optional<int64_t> asInteger(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer: return value.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t v = value.get<uint64_t>();
      // An unsigned value above the signed maximum is capped, since a plain cast would turn it
      // negative.
      return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(v);
    }
    case nlohmann::json::value_t::number_float: {
      const double v = value.get<double>();
      if (std::isnan(v)) return std::nullopt;
      return clampToInt64(v);
    }
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (auto word = wordAsBool(text)) return *word ? 1 : 0;
      auto number = leadingNumber(text);
      if (!number) return std::nullopt;
      if (number->isInteger) return number->integer;
      // from_chars also reads the text "nan" as a number, and clampToInt64 must not receive it.
      if (std::isnan(number->real)) return std::nullopt;
      return clampToInt64(number->real);
    }
    default: return std::nullopt;
  }
}

std::optional<uint64_t> asUnsigned(const nlohmann::json& value) {
  // Unsigned and floating values are handled here because asInteger would cap them at the int64_t
  // maximum. The other types go through it, and a negative result becomes 0, so -5 gives 0.
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (std::isnan(v)) return std::nullopt;
    if (v <= 0) return 0;
    if (v >= 1.8446744073709552e19) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
  }
  auto v = asInteger(value);
  if (!v) return std::nullopt;
  return *v < 0 ? 0 : static_cast<uint64_t>(*v);
}

std::optional<double> asDouble(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? 1.0 : 0.0;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (auto word = wordAsBool(text)) return *word ? 1.0 : 0.0;
      auto number = leadingNumber(text);
      // Infinity is let through; convert clamps it to the largest finite value of the member's
      // type.
      if (!number || std::isnan(number->real)) return std::nullopt;
      return number->isInteger ? static_cast<double>(number->integer) : number->real;
    }
    default: return std::nullopt;
  }
}

std::optional<bool> asBool(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    // Anything but zero is true, so 0.5 and -1 both are.
    case nlohmann::json::value_t::number_float: return value.get<double>() != 0.0;
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (auto word = wordAsBool(text)) return word;
      auto number = leadingNumber(text);
      if (!number) return std::nullopt;
      return number->isInteger ? number->integer != 0 : number->real != 0.0;
    }
    default: return std::nullopt;
  }
}

std::optional<std::string> asString(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string: return value.get<std::string>();
    case nlohmann::json::value_t::boolean: return std::string(value.get<bool>() ? "1" : "0");
    case nlohmann::json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float: {
      const double v = value.get<double>();
      // A whole number is written without a fraction: 7.0 gives "7", where dump would give "7.0".
      // The limit of 1e15 keeps the cast in range and the digits exact.
      if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
      return value.dump();
    }
    default: return std::nullopt;
  }
}

nlohmann::json asContainer(const nlohmann::json& value) {
  if (value.is_object() || value.is_array()) return value;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    auto parsed = parse(text.data(), text.size());
    // Only one level of text is unwrapped: a string that parses to a number or to another string
    // is dropped, not parsed again.
    if (parsed.is_object() || parsed.is_array()) return parsed;
  }
  return nullptr;
}

const nlohmann::json* find(const nlohmann::json& object, const std::string& keyPath) {
  // For "data.avatar" the first pass looks up "data" and moves start to 5, and the second looks up
  // "avatar" and returns. A step into an array or a scalar ends the search with nullptr. The
  // result points into the caller's object, so it is valid only while that object lives unchanged.
  const nlohmann::json* at = &object;
  size_t start = 0;
  for (;;) {
    if (!at->is_object()) return nullptr;
    const auto dot = keyPath.find('.', start);
    const std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
    if (dot == std::string::npos) return at;
    start = dot + 1;
  }
}

nlohmann::json parse(const void* data, size_t size) {
  return NSJSONSerialization::JSONObjectWithBytes(static_cast<const uint8_t*>(data), size);
}

}  // namespace zv::model_detail
