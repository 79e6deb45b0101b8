/*
 * Turns black-box records into CSV text and supplies the file name and folder for it. Writing the
 * file is left to the caller, who joins folder, name and text.
 */
#include "account/ZVBlackBoxFile.h"

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"

namespace {

bool keptInName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted field is doubled, as CSV readers expect: a"b becomes "a""b". Text
    // without special characters is returned unchanged above.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string ZVBlackBoxFile::safeSerial(const std::string& serial) {
  std::string kept;
  for (char c : serial) {
    // Other characters are dropped, not replaced, so "AB/12 3" becomes "AB123" and no path
    // separator gets into the name.
    if (keptInName(c)) kept += c;
  }
  return kept.empty() ? "vehicle" : kept;
}

std::string ZVBlackBoxFile::fileName(const std::string& serial, const NSDate& day) {
  // "yyyy" is the calendar year; "YYYY" would be the week's year, a year
  // ahead in the last days of some Decembers.
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd");
  return safeSerial(serial) + "_BlackData_" + formatter.stringFromDate(day) + ".csv";
}

std::string ZVBlackBoxFile::csv(const std::vector<ZVBlackItem>& records) {
  std::string text = "board,running time,error code,extra\n";
  for (const ZVBlackItem& item : records) {
    text += field(item.zvfrom) + "," + field(item.zvtime) + "," + field(item.zvblackcode) + "," +
            field(item.zvadditionInfor) + "\n";
  }
  return text;
}

std::string ZVBlackBoxFile::folder() {
  const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
  // The temporary folder stands in when the system names no Documents folder.
  const std::string path = stringByAppendingPathComponent(documents.empty() ? NSTemporaryDirectory() : documents.front(),
                                                          "BlackBox");
  NSFileManager::defaultManager()->createDirectoryAtPath(path, true);
  return path;
}
