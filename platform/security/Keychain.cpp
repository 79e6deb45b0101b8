#include "platform/security/Keychain.h"

#include <sys/stat.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSJSONSerialization.h"

namespace {

using nlohmann::json;

struct Item {
  std::string service;
  std::string account;
  NSData value;
};

// One process-wide lock around each read-change-write of the file, so that
// two threads changing items never lose one another's change.
std::mutex& storeMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string folderPath() { return NSHomeDirectory() + "/Library/Keychains"; }

// The values are kept as hex text: JSON has no bytes.
std::string toHex(const NSData& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (uint8_t b : data) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<NSData> fromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  NSData out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hexDigit(text[i]);
    const int lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

// The items of the file; a missing or damaged file reads as no items.
std::vector<Item> load() {
  std::vector<Item> items;
  const auto bytes = dataWithContentsOfFile(zv::Keychain::storePath());
  if (!bytes) return items;
  const json root = NSJSONSerialization::JSONObjectWithData(*bytes);
  if (!root.is_object()) return items;
  const auto list = root.find("items");
  if (list == root.end() || !list->is_array()) return items;
  for (const auto& entry : *list) {
    if (!entry.is_object()) return {};
    const auto service = entry.find("service");
    const auto account = entry.find("account");
    const auto data = entry.find("data");
    if (service == entry.end() || account == entry.end() || data == entry.end() || !service->is_string() ||
        !account->is_string() || !data->is_string()) {
      return {};
    }
    auto value = fromHex(data->get<std::string>());
    if (!value) return {};
    items.push_back({service->get<std::string>(), account->get<std::string>(), std::move(*value)});
  }
  return items;
}

bool save(const std::vector<Item>& items) {
  // The folder keeps everyone else out, including while the temporary file
  // of the atomic write exists; the file itself is then narrowed to 0600.
  const std::string folder = folderPath();
  NSFileManager::defaultManager()->createDirectoryAtPath(folder, true);
  if (::chmod(folder.c_str(), S_IRWXU) != 0) return false;

  json list = json::array();
  for (const auto& item : items) {
    list.push_back({{"service", item.service}, {"account", item.account}, {"data", toHex(item.value)}});
  }
  const json root = {{"version", 1}, {"items", std::move(list)}};
  const std::string path = zv::Keychain::storePath();
  if (!writeToFileAtomically(dataFromString(root.dump()), path)) return false;
  return ::chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0;
}

std::vector<Item>::iterator find(std::vector<Item>& items, const SecItemQuery& query) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->service == query.service && it->account == query.account) return it;
  }
  return items.end();
}

}  // namespace

OSStatus SecItemAdd(const SecItemQuery& item, const NSData& value) {
  if (item.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto items = load();
  if (find(items, item) != items.end()) return errSecDuplicateItem;
  items.push_back({item.service, item.account, value});
  return save(items) ? errSecSuccess : errSecIO;
}

OSStatus SecItemCopyMatching(const SecItemQuery& query, NSData* result) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto items = load();
  const auto it = find(items, query);
  if (it == items.end()) return errSecItemNotFound;
  if (result) *result = it->value;
  return errSecSuccess;
}

OSStatus SecItemUpdate(const SecItemQuery& query, const NSData& value) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto items = load();
  const auto it = find(items, query);
  if (it == items.end()) return errSecItemNotFound;
  it->value = value;
  return save(items) ? errSecSuccess : errSecIO;
}

OSStatus SecItemDelete(const SecItemQuery& query) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto items = load();
  const auto it = find(items, query);
  if (it == items.end()) return errSecItemNotFound;
  items.erase(it);
  return save(items) ? errSecSuccess : errSecIO;
}

namespace zv {

bool Keychain::setString(const std::string& value, const std::string& key) {
  const SecItemQuery query{kService, key};
  const NSData data = dataFromString(value);
  // Another thread may add the item between the two calls; then update it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    OSStatus status = SecItemUpdate(query, data);
    if (status == errSecItemNotFound) status = SecItemAdd(query, data);
    if (status != errSecDuplicateItem) return status == errSecSuccess;
  }
  return false;
}

std::optional<std::string> Keychain::stringForKey(const std::string& key) {
  NSData data;
  if (SecItemCopyMatching({kService, key}, &data) != errSecSuccess) return std::nullopt;
  return stringFromData(data);
}

bool Keychain::removeItemForKey(const std::string& key) { return SecItemDelete({kService, key}) == errSecSuccess; }

std::string Keychain::storePath() { return folderPath() + "/keychain.json"; }

}  // namespace zv
