// libFuzzer target: the body of a server's reply, from the bytes to the log
// line. A body must go through the envelope reader and the log masking
// without a fault, leaving no secret value in the log text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/ZVHttpAdaptor.h"

namespace {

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
  const NSData body(data, data + size);
  NSError error;
  const auto reply = ZVHttpAdaptor::readReply(body, &error);
  if (!reply) return 0;
  if (!reply->object.is_object() || !reply->model) std::abort();
  checkMasked(ZVHttpAdaptor::maskedParameters(reply->object));
  const std::string text = ZVHttpAdaptor::replyText("https://h/newapp/index.php/Home/Member/login", body, &reply->object);
  ZVHttpAdaptor::logText("u", reply->object, text);
  return 0;
}
