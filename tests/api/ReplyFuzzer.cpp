// libFuzzer target: the bytes of a server's reply, from the socket to the
// log line. The first byte chooses how the rest is cut into reads. Whatever
// the cutting, the reply reader must reach the same end with the same body,
// never hand over more than its cap, and a body it calls whole must go
// through the envelope reader and the log masking without a fault, leaving
// no secret value in the log text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/ZVHttpAdaptor.h"
#include "platform/network/detail/HTTPReplyParser.h"

namespace {

constexpr uint64_t kCap = 1 << 20;

struct Read {
  bool whole = false;
  zv::detail::HTTPReplyParser::Failure failure{};
  std::string body;
};

Read readReply(const uint8_t* data, size_t size, size_t chunk) {
  zv::detail::HTTPReplyParser parser(false, kCap);
  Read read;
  auto sink = [&](const uint8_t* bytes, size_t n) {
    read.body.append(reinterpret_cast<const char*>(bytes), n);
    return true;
  };
  for (size_t at = 0; at < size && parser.feed(data + at, std::min(chunk, size - at), sink); at += chunk) {
  }
  if (!parser.failed() && !parser.complete()) parser.finish(sink);
  read.whole = parser.complete();
  read.failure = parser.failure();
  if (read.body.size() > kCap || read.whole == parser.failed()) std::abort();
  return read;
}

// No value under a secret name survives masking, at any depth.
void checkMasked(const nlohmann::json& value) {
  if (value.is_array()) {
    for (const auto& item : value) checkMasked(item);
  } else if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (ZVHttpAdaptor::isSecretFieldName(name) && item != "******") std::abort();
      checkMasked(item);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] % 64 + 1;
  const Read whole = readReply(data + 1, size - 1, size);
  const Read cut = readReply(data + 1, size - 1, chunk);
  if (whole.whole != cut.whole || whole.failure != cut.failure || (whole.whole && whole.body != cut.body)) {
    std::abort();
  }
  if (!whole.whole) return 0;

  const NSData body(whole.body.begin(), whole.body.end());
  NSError error;
  const auto reply = ZVHttpAdaptor::readReply(body, &error);
  if (!reply) return 0;
  if (!reply->object.is_object() || !reply->model) std::abort();
  checkMasked(ZVHttpAdaptor::maskedParameters(reply->object));
  const std::string text = ZVHttpAdaptor::replyText("https://h/newapp/index.php/Home/Member/login", body, &reply->object);
  ZVHttpAdaptor::logText("u", reply->object, text);
  return 0;
}
