/*
 * Reads the bundle's Info.plist into a flat map of texts. Both lookups go through infoDictionary,
 * which reads and parses the file again at each call, so nothing is shared or needs a lock.
 */
#include <QXmlStreamReader>

#include <filesystem>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"

std::map<std::string, std::string> NSBundle::infoDictionary() const {
  const auto path = std::filesystem::path(resourcePath()) / "Info.plist";
  const auto data = dataWithContentsOfFile(path.string());
  return data ? zv::parsePropertyList(stringFromData(*data)) : std::map<std::string, std::string>{};
}

std::string NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  const auto info = infoDictionary();
  auto it = info.find(key);
  return it == info.end() ? std::string() : it->second;
}

namespace zv {

std::map<std::string, std::string> parsePropertyList(const std::string& xml) {
  std::map<std::string, std::string> values;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  // Down to the top-level <dict>.
  while (reader.readNextStartElement()) {
    if (reader.name() == u"dict") break;
    if (reader.name() != u"plist") return values;
  }
  if (reader.name() != u"dict") return values;
  std::string key;
  // The loop ends at the closing tag of the dict, so each branch must consume its element up to
  // the end tag. Without that, the end of a value would be taken for the end of the dict.
  while (reader.readNextStartElement()) {
    const auto element = reader.name().toString();
    if (element == "key") {
      key = reader.readElementText().toStdString();
      // Skips the clear below, so the key lasts until the next element, its value.
      continue;
    }
    if (element == "string" || element == "integer" || element == "real" || element == "date") {
      const std::string value = reader.readElementText().toStdString();
      if (!key.empty()) values[key] = value;
    } else if (element == "true" || element == "false") {
      if (!key.empty()) values[key] = std::string(1, element == "true" ? '1' : '0');
      reader.skipCurrentElement();
    } else {
      reader.skipCurrentElement();  // arrays, dictionaries, data
    }
    // A value without a key of its own must not land under the previous key.
    key.clear();
  }
  if (reader.hasError()) values.clear();  // a broken file counts as none
  return values;
}

}  // namespace zv
