#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSData.h"

// The platform's secure store, as far as the app uses it: generic-password
// items named by a service and an account, holding bytes.
//
// Stand-in: the items live in one file that only the user can read (mode
// 0600, in a folder of mode 0700) below the app's data folder, at
// Library/Keychains/keychain.json. Every change replaces the file atomically;
// a link in place of the file or the folder is replaced, never followed for
// a write or a mode change. A file that is damaged in part gives every item
// that can still be read; one that is unreadable, not a regular file or
// damaged is moved aside (keychain.json.damaged-<date>-<n>, logged) before a
// change replaces it, and when it can't be moved the change fails (errSecIO)
// rather than lose it. Nothing here ever logs a value.

using OSStatus = int32_t;

enum : OSStatus {
  errSecSuccess = 0,
  errSecIO = -36,
  errSecParam = -50,
  errSecDuplicateItem = -25299,
  errSecItemNotFound = -25300,
};

// Which item: both fields must match. An empty account is refused
// (errSecParam); the service may be empty.
struct SecItemQuery {
  std::string service;
  std::string account;
};

// Adds an item; errSecDuplicateItem when one of that name exists.
OSStatus SecItemAdd(const SecItemQuery& item, const NSData& value);
// Copies the item's bytes into *result (when not null).
OSStatus SecItemCopyMatching(const SecItemQuery& query, NSData* result);
// Replaces the bytes of an existing item.
OSStatus SecItemUpdate(const SecItemQuery& query, const NSData& value);
OSStatus SecItemDelete(const SecItemQuery& query);

namespace zv {

// Text items of the app's own service, named by a key: the shape app code
// uses ("ble_paircode_" + serial).
class Keychain {
 public:
  static constexpr const char* kService = "Zelvane";

  // Adds or replaces. False when the store could not be written.
  static bool setString(const std::string& value, const std::string& key);
  static std::optional<std::string> stringForKey(const std::string& key);
  // True when an item was removed.
  static bool removeItemForKey(const std::string& key);

  // Where the items live (for tests and diagnostics).
  static std::string storePath();
};

}  // namespace zv
