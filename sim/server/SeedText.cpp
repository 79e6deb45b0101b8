#include "sim/server/SeedText.h"

namespace zv::sim {

std::string seedText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return {};
}

int64_t seedNumber(const nlohmann::json& object, const char* key, int64_t otherwise) {
  const std::string text = seedText(object, key);
  return text.empty() ? otherwise : std::atoll(text.c_str());
}

}  // namespace zv::sim
