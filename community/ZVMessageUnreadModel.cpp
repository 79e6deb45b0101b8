#include "community/ZVMessageUnreadModel.h"

#include <limits>

#include "platform/foundation/NSString.h"

namespace {

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t out;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

int64_t counter(const nlohmann::json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) {
    double v = it->get<double>();
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<int64_t>(v);
  }
  if (it->is_string()) return NSString::integerValue(it->get<std::string>());
  return 0;
}

}  // namespace

int64_t ZVUnreadEntity::sum() const { return saturatingAdd(zfansSums(), letter_count); }

int64_t ZVUnreadEntity::zfansSums() const { return saturatingAdd(dianzan_count, pinglun_count); }

std::shared_ptr<ZVUnreadEntity> ZVUnreadEntity::fromJSON(const nlohmann::json& data) {
  auto entity = std::make_shared<ZVUnreadEntity>();
  if (!data.is_object()) return entity;
  entity->dianzan_count = counter(data, "dianzan_count");
  entity->pinglun_count = counter(data, "pinglun_count");
  entity->letter_count = counter(data, "letter_count");
  return entity;
}

std::shared_ptr<ZVMessageUnreadModel> ZVMessageUnreadModel::fromJSON(const nlohmann::json& reply) {
  auto model = std::make_shared<ZVMessageUnreadModel>();
  model->readEnvelope(reply);
  if (reply.is_object() && reply.contains("data") && reply["data"].is_object()) {
    model->data = ZVUnreadEntity::fromJSON(reply["data"]);
  }
  return model;
}
