/*
 * Finds resource files and localized texts in the resources folder. A text lookup picks the
 * localization from the preferred languages, then takes the lock and asks for the string table,
 * which is parsed from its file on first use and kept in tables_. The localization is worked out
 * anew from the folder's contents at each lookup, while a parsed table stays until the reset hook
 * clears it.
 */
#include "platform/foundation/NSBundle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <filesystem>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ResetHooks.h"

#ifndef ZV_RESOURCE_DIR
#define ZV_RESOURCE_DIR "resources"
#endif

namespace fs = std::filesystem;

NSBundle* NSBundle::mainBundle() {
  static NSBundle* bundle = [] {
    auto* created = new NSBundle;  // lives as long as the process
    // Only the tables are dropped; the bundle object stays, so pointers from mainBundle remain
    // valid after a reset.
    zv::ResetHooks::add([created] {
      std::lock_guard lock(created->mutex_);
      created->tables_.clear();
    });
    return created;
  }();
  return bundle;
}

std::string NSBundle::resourcePath() const {
  if (const char* folder = std::getenv("ZV_RESOURCE_DIR"); folder && *folder) return folder;
  return ZV_RESOURCE_DIR;
}

std::vector<std::string> NSBundle::localizations() const {
  std::vector<std::string> found;
  std::error_code error;
  // The error code keeps a missing folder from throwing: the iterator then equals the end and the
  // list is empty.
  for (fs::directory_iterator it(resourcePath(), error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (it->is_directory() && name.ends_with(".lproj")) found.push_back(name.substr(0, name.size() - 6));
  }
  // Folder entries come in no fixed order; sorting makes the answer repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::string NSBundle::preferredLocalization() const {
  const auto available = localizations();
  // The order of the languages decides before the length of the match: the first language with a
  // match wins, even if a later one would match more closely.
  for (const auto& language : NSLocale::preferredLanguages()) {
    // The longest localization that is the language or a prefix of it at a '-'.
    std::string best;
    for (const auto& localization : available) {
      // For zh-Hans-CN both zh and zh-Hans match and the longer one is kept. The '-' test stops en
      // from matching a language such as enx.
      const bool matches = language == localization ||
                           (language.starts_with(localization) && language[localization.size()] == '-');
      if (matches && localization.size() > best.size()) best = localization;
    }
    if (!best.empty()) return best;
  }
  return "en";
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type,
                                      const std::string& directory) const {
  if (name.empty() || name.find("..") != std::string::npos) return "";
  const std::string file = type.empty() ? name : name + "." + type;
  const fs::path root(resourcePath());
  std::error_code error;
  // The localized folder comes first, so its file hides one of the same name in directory. An
  // empty directory leaves the root itself.
  for (const fs::path& folder : {root / (preferredLocalization() + ".lproj"), root / directory}) {
    const fs::path candidate = folder / file;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return "";
}

// The caller must hold mutex_ until it has copied what it needs, because the reference points into
// tables_. Adding other tables does not move it, but the reset hook clears the map. A table
// without a readable file is kept as an empty one, so the file is not tried again at each lookup.
const std::map<std::string, std::string>& NSBundle::tableFor(const std::string& localization,
                                                             const std::string& table) const {
  const std::string key = localization + "/" + table;
  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second;
  std::map<std::string, std::string> entries;
  const auto path = fs::path(resourcePath()) / (localization + ".lproj") / (table + ".strings");
  if (auto data = dataWithContentsOfFile(path.string())) entries = zv::parseStringsFile(stringFromData(*data));
  return tables_.emplace(key, std::move(entries)).first->second;
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                            const std::string& table) const {
  const std::string localization = preferredLocalization();
  std::lock_guard lock(mutex_);
  const auto& entries = tableFor(localization, table.empty() ? "Localizable" : table);
  if (auto it = entries.find(key); it != entries.end()) return it->second;
  return value.empty() ? key : value;
}

namespace zv {
namespace {

// Moves i to the next meaningful character or to the end of the text. An unclosed block comment
// swallows the rest.
void skipSpaceAndComments(const std::string& text, size_t& i) {
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) i = text.size();
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      i = i == std::string::npos ? text.size() : i + 2;
    } else {
      return;
    }
  }
}

// A quoted text with the table format's escapes; nullopt when it is not one.
std::optional<std::string> readQuoted(const std::string& text, size_t& i) {
  if (i >= text.size() || text[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char escaped = text[++i];
    switch (escaped) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'U':
      case 'u': {
        if (i + 4 >= text.size()) return std::nullopt;
        const std::string hex = text.substr(i + 1, 4);
        char* end = nullptr;
        const long unit = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 4) return std::nullopt;
        out += NSString::fromUtf16(std::u16string(1, static_cast<char16_t>(unit)));
        i += 4;
        break;
      }
      // Covers the escaped quote and backslash, which stand for themselves.
      default: out += escaped; break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, std::string> parseStringsFile(const std::string& text) {
  std::map<std::string, std::string> entries;
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Each pass consumes one entry or skips past a semicolon, so the loop moves on even in broken
  // text. In a = "b"; "c" = "d"; the unquoted a fails, the skip lands after the first semicolon,
  // and c is still read. When a key appears twice the later value wins.
  while (i < text.size()) {
    skipSpaceAndComments(text, i);
    if (i >= text.size()) break;
    auto key = readQuoted(text, i);
    skipSpaceAndComments(text, i);
    std::optional<std::string> value;
    if (key && i < text.size() && text[i] == '=') {
      ++i;
      skipSpaceAndComments(text, i);
      value = readQuoted(text, i);
      skipSpaceAndComments(text, i);
    }
    if (key && value && i < text.size() && text[i] == ';') {
      entries[*key] = *value;
      ++i;
      continue;
    }
    // Malformed: skip to the end of this entry.
    const auto semicolon = text.find(';', i);
    i = semicolon == std::string::npos ? text.size() : semicolon + 1;
  }
  return entries;
}

}  // namespace zv
