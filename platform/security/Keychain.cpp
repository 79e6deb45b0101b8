#include "platform/security/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/FileSafety.h"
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

// A keychain of a few pairing codes is tiny; anything near this is not one.
constexpr uint64_t kMaxStoreLength = 4 * 1024 * 1024;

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

// The items the file holds, as far as they can be read.
struct Store {
  std::vector<Item> items;
  // Missing, or read whole. Otherwise the file is unreadable or damaged in
  // part: it is moved aside before anything replaces it.
  bool intact = true;
  std::string problem;  // for the log line
};

std::optional<Item> itemFrom(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto service = entry.find("service");
  const auto account = entry.find("account");
  const auto data = entry.find("data");
  if (service == entry.end() || account == entry.end() || data == entry.end() || !service->is_string() ||
      !account->is_string() || !data->is_string()) {
    return std::nullopt;
  }
  auto value = fromHex(data->get<std::string>());
  if (!value) return std::nullopt;
  return Item{service->get<std::string>(), account->get<std::string>(), std::move(*value)};
}

Store load() {
  Store store;
  const std::string path = zv::Keychain::storePath();
  const auto read = zv::readFile(path, kMaxStoreLength);
  if (read.status == zv::FileRead::missing) return store;
  if (!read.isOK()) {
    store.intact = false;
    store.problem = read.reason(kMaxStoreLength);
    return store;
  }
  // Items are taken as they complete, so a file cut short or spoilt further
  // on still gives every item before the damage.
  std::string listKey;
  size_t bad = 0;
  bool sawList = false;
  const json root = json::parse(
      read.data.begin(), read.data.end(),
      [&](int depth, json::parse_event_t event, json& value) {
        if (depth >= NSJSONSerialization::kMaxDepth) return false;
        if (depth == 1 && event == json::parse_event_t::key) listKey = value.is_string() ? value.get<std::string>() : "";
        if (depth == 1 && event == json::parse_event_t::array_start && listKey == "items") sawList = true;
        if (depth == 2 && listKey == "items" &&
            (event == json::parse_event_t::object_end || event == json::parse_event_t::value)) {
          if (auto item = itemFrom(value)) {
            store.items.push_back(std::move(*item));
          } else {
            ++bad;
          }
          return false;  // taken: not kept in the tree as well
        }
        return true;
      },
      false);
  if (root.is_discarded() || !root.is_object() || !sawList || bad > 0) {
    store.intact = false;
    store.problem = (root.is_discarded() || !root.is_object() || !sawList) ? "damaged" : "damaged in part";
    store.problem += " (" + std::to_string(store.items.size()) + " items read, " + std::to_string(bad) + " unreadable)";
  }
  return store;
}

// The folder must be a folder of our own: a link or a file there is moved
// aside (never chmod-ed or written through) and a real one made.
bool ensureFolder() {
  const std::string folder = folderPath();
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    const auto aside = zv::moveAside(folder, "moved");
    if (!aside) {
      std::fprintf(stderr, "Keychain: %s is not a folder and can't be moved aside; nothing written\n", folder.c_str());
      return false;
    }
    std::fprintf(stderr, "Keychain: %s was not a folder; moved to %s\n", folder.c_str(), aside->c_str());
  }
  NSFileManager::defaultManager()->createDirectoryAtPath(stringByDeletingLastPathComponent(folder), true);
  ::mkdir(folder.c_str(), S_IRWXU);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool narrowed = ::fchmod(fd, S_IRWXU) == 0;
  ::close(fd);
  return narrowed;
}

// Before a change replaces a file that was not read whole, the file is kept
// aside; when that fails, nothing replaces it.
bool setAsideIfDamaged(const Store& store) {
  if (store.intact) return true;
  const std::string path = zv::Keychain::storePath();
  const auto aside = zv::moveAside(path, "damaged");
  if (!aside) {
    std::fprintf(stderr, "Keychain: %s is %s and can't be moved aside; nothing written\n", path.c_str(),
                 store.problem.c_str());
    return false;
  }
  std::fprintf(stderr, "Keychain: %s was %s; kept as %s\n", path.c_str(), store.problem.c_str(), aside->c_str());
  return true;
}

bool save(const Store& store) {
  if (!ensureFolder() || !setAsideIfDamaged(store)) return false;
  json list = json::array();
  for (const auto& item : store.items) {
    list.push_back({{"service", item.service}, {"account", item.account}, {"data", toHex(item.value)}});
  }
  const json root = {{"version", 1}, {"items", std::move(list)}};
  return zv::writeFileAtomically(dataFromString(root.dump()), zv::Keychain::storePath(), S_IRUSR | S_IWUSR);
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
  auto store = load();
  if (find(store.items, item) != store.items.end()) return errSecDuplicateItem;
  store.items.push_back({item.service, item.account, value});
  return save(store) ? errSecSuccess : errSecIO;
}

OSStatus SecItemCopyMatching(const SecItemQuery& query, NSData* result) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto store = load();
  const auto it = find(store.items, query);
  if (it == store.items.end()) return store.intact ? errSecItemNotFound : errSecIO;
  if (result) *result = it->value;
  return errSecSuccess;
}

OSStatus SecItemUpdate(const SecItemQuery& query, const NSData& value) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto store = load();
  const auto it = find(store.items, query);
  if (it == store.items.end()) return errSecItemNotFound;
  it->value = value;
  return save(store) ? errSecSuccess : errSecIO;
}

OSStatus SecItemDelete(const SecItemQuery& query) {
  if (query.account.empty()) return errSecParam;
  std::lock_guard lock(storeMutex());
  auto store = load();
  const auto it = find(store.items, query);
  if (it == store.items.end()) return errSecItemNotFound;
  store.items.erase(it);
  return save(store) ? errSecSuccess : errSecIO;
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
