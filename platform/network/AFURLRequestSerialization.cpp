/*
 * Builds HTTP requests from a method, an address and JSON parameters. The base serializer checks
 * the address, copies timeouts and headers, and flattens the parameters into key and value pairs
 * that go into the query or a form body. The multipart and JSON variants first obtain a request
 * without parameters from that same step, then write their own body and content type. A refused
 * address ends each path with an empty result and, where the caller passed an error pointer, a
 * filled error.
 */
#include "platform/network/AFURLRequestSerialization.h"

#include <algorithm>
#include <random>

#include "platform/network/NSURLError.h"

namespace {

// Percent-escapes everything but RFC 3986's unreserved characters, "?" and "/".
std::string percentEscape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte; the unsigned type keeps the table indexes within 0 to 15 for bytes above
  // 127. A space (0x20) becomes %20, and a two-byte UTF-8 character becomes two escapes, such as
  // %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '?' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Booleans become 1 or 0 rather than true or false, and strings lose their JSON quotes; numbers
// keep their JSON form.
std::string textOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer() || value.is_number_unsigned() || value.is_number_float()) return value.dump();
  return value.dump();
}

// Flattens nested values depth first, with object keys sorted so that equal parameters give the
// same order. {"b":[1,2],"a":{"x":null}} yields a[x] without a value, then b[] with 1 and b[] with
// 2. Empty objects and arrays yield nothing.
void collectPairs(const std::string& key, const nlohmann::json& value,
                  std::vector<std::pair<std::string, std::optional<std::string>>>& out) {
  if (value.is_object()) {
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    for (const auto& sub : keys) collectPairs(key.empty() ? sub : key + "[" + sub + "]", value.at(sub), out);
  } else if (value.is_array()) {
    for (const auto& element : value) collectPairs(key + "[]", element, out);
  } else if (value.is_null()) {
    out.emplace_back(key, std::nullopt);
  } else {
    out.emplace_back(key, textOf(value));
  }
}

bool isHTTPAddress(const std::string& url) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The scheme must be in lower case.
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// A name or file name inside a quoted header parameter: quotes and line breaks
// would end the header early.
std::string quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out.push_back(c);
  }
  return out;
}

// For values written outside quotes, where a line break would begin another header line. Each CR
// or LF becomes one space, so a CR LF pair leaves two.
std::string headerValue(const std::string& text) {
  std::string out;
  for (char c : text) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  return out;
}

}  // namespace

void AFMultipartFormData::appendPartWithFileData(const std::vector<uint8_t>& data, const std::string& name,
                                                 const std::string& fileName, const std::string& mimeType) {
  parts_.push_back(Part{name, fileName, mimeType, data});
}

void AFMultipartFormData::appendPartWithFormData(const std::vector<uint8_t>& data, const std::string& name) {
  parts_.push_back(Part{name, std::nullopt, std::nullopt, data});
}

void AFHTTPRequestSerializer::setValue(const std::string& value, const std::string& HTTPHeaderField) {
  // An empty value removes the header, so a header with an empty value cannot be stored.
  if (value.empty()) headers_.erase(HTTPHeaderField);
  else headers_[HTTPHeaderField] = value;
}

std::vector<std::pair<std::string, std::string>> AFHTTPRequestSerializer::queryPairsFromParameters(
    const nlohmann::json& parameters) {
  std::vector<std::pair<std::string, std::optional<std::string>>> pairs;
  if (parameters.is_object()) collectPairs("", parameters, pairs);
  std::vector<std::pair<std::string, std::string>> out;
  // Null becomes an empty string here, so a multipart form carries it as an empty part, whereas
  // the query string writes the bare key.
  for (auto& [key, value] : pairs) out.emplace_back(key, value.value_or(""));
  return out;
}

std::string AFHTTPRequestSerializer::queryStringFromParameters(const nlohmann::json& parameters) {
  std::vector<std::pair<std::string, std::optional<std::string>>> pairs;
  if (parameters.is_object()) collectPairs("", parameters, pairs);
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += "&";
    out += percentEscape(key);
    // A null value leaves out the equals sign, while an empty string keeps it: {"a":null,"b":""}
    // gives a&b=. Brackets in keys are escaped too, so b[] with 1 gives b%5B%5D=1.
    if (value) out += "=" + percentEscape(*value);
  }
  return out;
}

std::optional<NSMutableURLRequest> AFHTTPRequestSerializer::requestWithMethod(const std::string& method,
                                                                              const std::string& URLString,
                                                                              const nlohmann::json& parameters,
                                                                              NSError* error) {
  if (!isHTTPAddress(URLString)) {
    if (error) *error = NSError(NSURLErrorDomain, NSURLErrorBadURL, {{NSLocalizedDescriptionKey, "unsupported URL"}});
    return std::nullopt;
  }
  NSMutableURLRequest request;
  request.URL = URLString;
  request.HTTPMethod = method;
  request.timeoutInterval = timeoutInterval_;
  request.timeoutIntervalForResource = timeoutIntervalForResource_;
  for (const auto& [name, value] : headers_) request.setValue(value, name);
  // Parameters that are not an object, such as null or a top-level array, give an empty query.
  const std::string query = queryStringFromParameters(parameters);
  if (method == "GET" || method == "HEAD" || method == "DELETE") {
    // An address that already has a query is extended: /list?a=1 with {"b":2} becomes
    // /list?a=1&b=2.
    if (!query.empty()) request.URL += (request.URL.find('?') == std::string::npos ? "?" : "&") + query;
  } else {
    // A Content-Type set through the serializer's headers wins over the form default, though the
    // body is still form-encoded.
    if (request.valueForHTTPHeaderField("Content-Type").empty()) {
      request.setValue("application/x-www-form-urlencoded", "Content-Type");
    }
    request.HTTPBody.assign(query.begin(), query.end());
  }
  return request;
}

std::optional<NSMutableURLRequest> AFHTTPRequestSerializer::multipartFormRequestWithMethod(
    const std::string& method, const std::string& URLString, const nlohmann::json& parameters,
    const std::function<void(AFMultipartFormData& formData)>& constructingBodyWithBlock, NSError* error) {
  // Null parameters keep the fields out of the address and the body at this stage; they become
  // parts below.
  auto request = requestWithMethod(method, URLString, nullptr, error);
  if (!request) return std::nullopt;

  AFMultipartFormData form;
  // Parameters are added before the block runs, so their parts precede those the block appends.
  for (const auto& [key, value] : queryPairsFromParameters(parameters)) {
    form.appendPartWithFormData(std::vector<uint8_t>(value.begin(), value.end()), key);
  }
  if (constructingBodyWithBlock) constructingBodyWithBlock(form);

  // One generator per thread, seeded on first use, so concurrent builds need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char boundaryText[40];
  // Nine characters of prefix, sixteen hex digits and the terminator take 26 of the 40 bytes.
  snprintf(boundaryText, sizeof boundaryText, "Boundary+%08X%08X", static_cast<unsigned>(random()),
           static_cast<unsigned>(random()));
  const std::string boundary = boundaryText;

  std::vector<uint8_t>& body = request->HTTPBody;
  body.clear();
  auto append = [&body](const std::string& text) { body.insert(body.end(), text.begin(), text.end()); };
  // Each part is a delimiter line, its headers, a blank line, the raw bytes and a line break. A
  // field a with value 1 has no file name or type, so its name header is followed directly by the
  // blank line and then 1. With no parts, only the closing delimiter is written.
  for (const auto& part : form.parts()) {
    append("--" + boundary + "\r\n");
    append("Content-Disposition: form-data; name=\"" + quoted(part.name) + "\"");
    if (part.fileName) append("; filename=\"" + quoted(*part.fileName) + "\"");
    append("\r\n");
    if (part.mimeType) append("Content-Type: " + headerValue(*part.mimeType) + "\r\n");
    append("\r\n");
    body.insert(body.end(), part.data.begin(), part.data.end());
    append("\r\n");
  }
  append("--" + boundary + "--\r\n");
  // requestWithMethod has already filled in a Content-Type, so this must follow it; the reader
  // needs exactly the boundary used in the body.
  request->setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
  return request;
}

std::optional<NSMutableURLRequest> AFJSONRequestSerializer::requestWithMethod(const std::string& method,
                                                                              const std::string& URLString,
                                                                              const nlohmann::json& parameters,
                                                                              NSError* error) {
  // These methods carry parameters in the address, and null has nothing to encode, so the form
  // behaviour applies, including its default content type.
  if (method == "GET" || method == "HEAD" || method == "DELETE" || parameters.is_null()) {
    return AFHTTPRequestSerializer::requestWithMethod(method, URLString, parameters, error);
  }
  auto request = AFHTTPRequestSerializer::requestWithMethod(method, URLString, nullptr, error);
  if (!request) return std::nullopt;
  // Compact output with UTF-8 left unescaped. Invalid UTF-8 is replaced instead of making dump
  // throw. Unlike the form path, a top-level array or plain value is sent as well.
  const std::string text = parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request->HTTPBody.assign(text.begin(), text.end());
  request->setValue("application/json", "Content-Type");
  return request;
}
