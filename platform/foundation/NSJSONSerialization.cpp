#include "platform/foundation/NSJSONSerialization.h"

namespace {

// Counts, roughly, the bytes the parsed values will take (a value, the
// string or container it owns, a key's map node, the slack of a growing
// array) and how deep they nest.
struct Measure : nlohmann::json::json_sax_t {
  uint64_t bytes = 0;
  int depth = 0;
  bool tooDeep = false;

  static constexpr uint64_t kValue = sizeof(nlohmann::json);
  static uint64_t text(size_t length) { return 32 + (length > 15 ? length + 1 : 0); }
  bool value() {
    bytes += kValue + kValue / 2;  // an element's share of its array's spare room
    return true;
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& s) override {
    bytes += text(s.size());
    return value();
  }
  bool binary(binary_t& b) override {
    bytes += 32 + b.size();
    return value();
  }
  bool start_object(std::size_t) override { return open(48); }
  bool key(string_t& k) override {
    bytes += 32 + text(k.size());  // the map node and its key
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(24); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }
  bool open(uint64_t container) {
    bytes += container;
    tooDeep = tooDeep || ++depth > NSJSONSerialization::kMaxDepth;
    return !tooDeep && value();
  }
  bool close() {
    --depth;
    return true;
  }
};

}  // namespace

nlohmann::json NSJSONSerialization::JSONObjectWithBytes(const uint8_t* bytes, size_t size, std::string* error) {
  Measure measure;
  const bool readable =
      nlohmann::json::sax_parse(bytes, bytes + size, &measure, nlohmann::json::input_format_t::json, false);
  if (!readable || measure.tooDeep) {
    if (error) *error = "The data couldn't be read because it isn't in the correct format.";
    return nullptr;
  }
  if (measure.bytes > maximumMemoryFor(size)) {
    if (error) *error = "The data couldn't be read because it would take too much memory.";
    return nullptr;
  }
  auto parsed = nlohmann::json::parse(bytes, bytes + size, nullptr, false);
  if (parsed.is_discarded()) {
    if (error) *error = "The data couldn't be read because it isn't in the correct format.";
    return nullptr;
  }
  return parsed;
}
