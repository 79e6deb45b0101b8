/*
 * Implements printf-style formatting and text helpers over UTF-8 strings. Formatting walks the
 * format once, pairs each conversion with a tagged FormatArg, converts that to the type the
 * conversion needs, and lets snprintf apply flags, width and precision. The helpers that count
 * characters go through one UTF-8 decoder, so lengths, ranges and substrings agree on UTF-16 units
 * even for malformed input. Searching, splitting and replacing work on the raw bytes.
 */
#include "platform/foundation/NSString.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zv::detail {
namespace {

// to_chars writes the shortest digits that read back as the same double, so 0.1 gives "0.1". It
// adds no terminator, hence the end pointer.
std::string describeReal(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string describe(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::text:
      return arg.s;
    case FormatArg::Kind::signedInt:
      return std::to_string(arg.i);
    case FormatArg::Kind::unsignedInt:
      return std::to_string(arg.u);
    case FormatArg::Kind::real:
      return describeReal(arg.d);
    case FormatArg::Kind::pointer: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%p", arg.p);
      return buffer;
    }
  }
  return "";
}

int64_t asSigned(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::signedInt:
      return arg.i;
    case FormatArg::Kind::unsignedInt:
      // Values above INT64_MAX turn negative here but keep their bits, and the unsigned
      // conversions in formatWithArgs cast them back unchanged.
      return static_cast<int64_t>(arg.u);
    case FormatArg::Kind::real:
      // Casting a double that int64_t cannot hold is undefined, so NaN, infinities and anything
      // from 9.2e18 up, just below 2^63, read as 0.
      if (!std::isfinite(arg.d) || std::fabs(arg.d) >= 9.2e18) return 0;
      return static_cast<int64_t>(arg.d);
    case FormatArg::Kind::text:
      return NSString::integerValue(arg.s);
    case FormatArg::Kind::pointer:
      return static_cast<int64_t>(reinterpret_cast<uintptr_t>(arg.p));
  }
  return 0;
}

double asReal(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::real:
      return arg.d;
    case FormatArg::Kind::signedInt:
      return static_cast<double>(arg.i);
    case FormatArg::Kind::unsignedInt:
      return static_cast<double>(arg.u);
    case FormatArg::Kind::text:
      return NSString::doubleValue(arg.s);
    case FormatArg::Kind::pointer:
      return 0;
  }
  return 0;
}

// Measures first, then prints into a buffer of that size. The caller must pair the spec with
// values of exactly the matching C type, since snprintf cannot check them.
template <class... T>
std::string cformat(const std::string& spec, T... values) {
  const int size = std::snprintf(nullptr, 0, spec.c_str(), values...);
  if (size <= 0) return "";
  // The measured size leaves out the terminator: the extra byte makes room for it and the later
  // resize drops it.
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), values...);
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace

FormatArg jsonFormatArg(const nlohmann::json& value) {
  if (value.is_string()) return FormatArg::text(value.get<std::string>());
  if (value.is_boolean()) return FormatArg::signedInt(value.get<bool>() ? 1 : 0);
  // is_number_integer also holds for unsigned values, so this test must come first, or numbers
  // above INT64_MAX would come out negative.
  if (value.is_number_unsigned()) return FormatArg::unsignedInt(value.get<uint64_t>());
  if (value.is_number_integer()) return FormatArg::signedInt(value.get<int64_t>());
  if (value.is_number_float()) return FormatArg::real(value.get<double>());
  if (value.is_null()) return FormatArg::text("(null)");
  return FormatArg::text(value.dump());
}

// Positions and plain conversions are counted apart: a position does not move next, so "%2$@ %@"
// with a and b prints "b a".
std::string formatWithArgs(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t next = 0;  // the next argument without a position
  size_t i = 0;
  while (i < format.size()) {
    const char ch = format[i];
    if (ch != '%') {
      out += ch;
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j + 1;
      continue;
    }
    // %[position$][flags][width][.precision][length]conversion
    std::optional<size_t> position;
    // Digits after '%' may be a position or a width, and only a following '$' tells. For "%5d" j
    // stays put and the 5 is read again as a width; for "%2$5d" j moves past the '$'.
    size_t k = j;
    while (k < format.size() && std::isdigit(static_cast<unsigned char>(format[k]))) ++k;
    if (k > j && k < format.size() && format[k] == '$') {
      position = static_cast<size_t>(std::atoi(std::string(format.substr(j, k - j)).c_str()));
      j = k + 1;
    }
    std::string spec = "%";
    // The apostrophe flag is accepted but left out of the spec, so digits are not grouped.
    while (j < format.size() && std::string_view("-+ #0'").find(format[j]) != std::string_view::npos) {
      if (format[j] != '\'') spec += format[j];
      ++j;
    }
    while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.')) {
      spec += format[j++];
    }
    // Length letters are kept out of the spec. They only choose between 32 and 64 bits below,
    // where "ll" or nothing is added to match the type really passed.
    std::string length;
    while (j < format.size() && std::string_view("hlqLzjt").find(format[j]) != std::string_view::npos) {
      length += format[j++];
    }
    if (j >= format.size()) {  // a dangling '%' prints as it stands
      out.append(format.substr(i));
      break;
    }
    const char conversion = format[j];
    i = j + 1;

    const FormatArg* arg = nullptr;
    // Positions count from 1. Position 0 becomes SIZE_MAX, which is past the end of args and so
    // counts as a missing argument.
    const size_t index = position ? (*position > 0 ? *position - 1 : SIZE_MAX) : next++;
    if (index < args.size()) arg = &args[index];
    const bool wide = !length.empty() && length != "h" && length != "hh";

    switch (conversion) {
      case '@': {
        // An argument of another kind is described as text first, so a number given to %@ or %s is
        // never read as a string pointer. Width and precision then apply to that text: "%5@" with
        // 42 gives three spaces and "42".
        const std::string text = arg ? describe(*arg) : "(null)";
        out += cformat(spec + "s", text.c_str());
        break;
      }
      case 's': {
        const std::string text = arg ? describe(*arg) : "(null)";
        out += cformat(spec + "s", text.c_str());
        break;
      }
      case 'd':
      case 'i': {
        const int64_t value = arg ? asSigned(*arg) : 0;
        out += wide ? cformat(spec + "lld", static_cast<long long>(value))
                    : cformat(spec + "d", static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value))));
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // Going through asSigned lets negative numbers and texts work here too: -1 prints as
        // 4294967295 with %u.
        const uint64_t value = arg ? static_cast<uint64_t>(asSigned(*arg)) : 0;
        out += wide ? cformat(spec + "ll" + conversion, static_cast<unsigned long long>(value))
                    : cformat(spec + conversion, static_cast<unsigned>(static_cast<uint32_t>(value)));
        break;
      }
      case 'c':
      case 'C':
        out += cformat(spec + "c", static_cast<int>(arg ? asSigned(*arg) : 0));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        out += cformat(spec + conversion, arg ? asReal(*arg) : 0.0);
        break;
      case 'p':
        // Any other kind of argument prints as a null pointer.
        out += cformat(spec + "p", arg && arg->kind == FormatArg::Kind::pointer ? arg->p : nullptr);
        break;
      default:  // unknown conversions print as they stand
        out += '%';
        out += spec.substr(1);
        out += length;
        out += conversion;
        break;
    }
  }
  return out;
}

}  // namespace zv::detail

namespace {

// Decodes one code point at i and moves past it; false, moving one byte, when
// the bytes there are not well-formed UTF-8 (a bad or cut sequence, an
// overlong form, a surrogate, a value past U+10FFFF).
bool readUtf8(std::string_view text, size_t& i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    cp = lead;
    return true;
  }
  int extra = 0;
  // The smallest code point that needs this many bytes. A lower result is an overlong form: C0 80
  // decodes to 0, below 0x80, and is refused.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return false;
  }
  // The last continuation byte sits at i + extra, so that index must lie inside the text before
  // the loop reads it.
  if (i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Moving one byte, not the whole announced length, keeps what follows: E2 41 reads as U+FFFD
      // and then "A".
      ++i;
      return false;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += static_cast<size_t>(extra) + 1;
  return true;
}

// Malformed input yields U+FFFD and moves one byte.
char32_t decodeUtf8(std::string_view text, size_t& i) {
  char32_t cp = 0;
  return readUtf8(text, i, cp) ? cp : 0xFFFD;
}

// The leading byte's high bits tell the length and each later byte carries six bits: U+00E9
// becomes C3 A9. Surrogates are not checked here, so callers must replace them first.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view skipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

}  // namespace

std::u16string NSString::utf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and four-byte sequences yield two.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = decodeUtf8(text, i);
    if (cp >= 0x10000) {
      // Code points past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
      // bits 0x3D and low ten bits 0x200 give D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string NSString::fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The low half was used up with the high one, so it is skipped here on top of the loop's own
      // step.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);  // half a pair
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

bool NSString::isValidUTF8(std::string_view text) {
  char32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    if (!readUtf8(text, i, cp)) return false;
  }
  return true;
}

std::optional<std::string> NSString::initWithData(const NSData& data, NSStringEncoding encoding) {
  if (encoding != NSUTF8StringEncoding) return std::nullopt;
  std::string text(data.begin(), data.end());
  if (!isValidUTF8(text)) return std::nullopt;
  return text;
}

// Counts what utf16() would produce without building it, so the two must keep using the same
// decoder.
NSUInteger NSString::length(std::string_view text) {
  NSUInteger units = 0;
  for (size_t i = 0; i < text.size();) units += decodeUtf8(text, i) >= 0x10000 ? 2 : 1;
  return units;
}

// Cuts on UTF-16 units, so a range that splits a surrogate pair leaves U+FFFD in place of the
// half.
std::string NSString::substringWithRange(std::string_view text, NSRange range) {
  const auto units = utf16(text);
  if (range.location >= units.size()) return "";
  // The location is below the size here, so the subtraction cannot wrap. Comparing with the
  // remainder also avoids adding location and length, which could overflow.
  const NSUInteger count = std::min<NSUInteger>(range.length, units.size() - range.location);
  return fromUtf16(std::u16string_view(units).substr(range.location, count));
}

std::string NSString::substringToIndex(std::string_view text, NSUInteger index) {
  return substringWithRange(text, {0, index});
}

std::string NSString::substringFromIndex(std::string_view text, NSUInteger index) {
  // NSNotFound serves as a length longer than any text and is clipped to the rest.
  return substringWithRange(text, {index, NSNotFound});
}

NSRange NSString::rangeOfString(std::string_view text, std::string_view search) {
  if (search.empty()) return {NSNotFound, 0};
  const auto position = text.find(search);
  if (position == std::string_view::npos) return {NSNotFound, 0};
  // The search finds a byte position, which is converted by counting the units before it: "b" in
  // "aéb" is at byte 3 but yields {2, 1}.
  return {length(text.substr(0, position)), length(search)};
}

std::vector<std::string> NSString::componentsSeparatedByString(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would be found at start again and again without moving on, so the text
  // comes back whole.
  if (separator.empty()) return {std::string(text)};
  size_t start = 0;
  for (;;) {
    const auto found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  // The rest is added even when empty, so n separators give n + 1 parts: "a," gives "a" and "",
  // and an empty text gives one empty part.
  parts.emplace_back(text.substr(start));
  return parts;
}

std::string NSString::componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string NSString::stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                           std::string_view replacement) {
  if (target.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (;;) {
    const auto found = text.find(target, start);
    if (found == std::string_view::npos) break;
    out.append(text.substr(start, found - start));
    out.append(replacement);
    // Moves past the match in the source, so inserted text is not searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    start = found + target.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string NSString::stringByTrimmingWhitespace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string NSString::uppercaseString(std::string_view text) {
  std::string out(text);
  // Works byte by byte, so in the C locale only ASCII letters change and "é" stays as it is. The
  // unsigned cast is needed because toupper is undefined for negative values other than EOF.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string NSString::lowercaseString(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int64_t NSString::integerValue(std::string_view text) {
  text = skipSpaces(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Checked before multiplying, so value cannot pass INT64_MAX and the negation below cannot
    // overflow. Too many digits give the nearest limit; "-9223372036854775808" also leaves here,
    // with INT64_MIN as its exact value.
    if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

int NSString::intValue(std::string_view text) {
  const int64_t value = integerValue(text);
  // Clamps instead of cutting bits: "3000000000" gives INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double NSString::doubleValue(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(skipSpaces(text));
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // An unmoved end means no number was read. NaN also becomes 0, while "12abc" gives 12.
  if (end == copy.c_str() || std::isnan(value)) return 0;
  return value;
}

bool NSString::boolValue(std::string_view text) {
  text = skipSpaces(text);
  size_t i = 0;
  while (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Nothing but signs and zeros is false: "-00" ends here, while "-007" goes on to its 7 and is
  // true.
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
