// Reading a reply once and writing the log line without secrets: the part of
// the adaptor that outside bytes reach (and the fuzzer with them).
#include <cctype>
#include <string_view>

#include "api/ZVHttpAdaptor.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/network/NSURLError.h"

namespace {

// Longer replies are logged cut, with their size.
constexpr size_t kMaxLoggedReply = 16 * 1024;

// Cuts the action out of a request address: one ending in "newapp/index.php/Home/Bug/type?x=1"
// gives "Bug/type". An address without that path gives the empty text, which matches none of the
// personal-data actions.
std::string actionOf(const std::string& URLString) {
  static const std::string kPath = "newapp/index.php/Home/";
  const auto at = URLString.find(kPath);
  if (at == std::string::npos) return {};
  std::string action = URLString.substr(at + kPath.size());
  if (auto query = action.find_first_of("?#"); query != std::string::npos) action.erase(query);
  return action;
}

}  // namespace

// Splits the name into lower-case words and tests each as it ends, so "accessToken" is checked as
// "access" and "token", and "code_type" is secret through its first word. The last word has no
// boundary after it and is tested on return.
bool ZVHttpAdaptor::isSecretFieldName(const std::string& name) {
  static constexpr std::string_view kFamilies[] = {"password", "passwd", "pwd", "code", "token", "key", "secret"};
  // A word counts when it ends with one of the families, after its trailing digits are dropped:
  // "newpwd2" becomes "newpwd" and matches "pwd". "keyword" does not match, as "key" only begins
  // it.
  auto secret = [](std::string word) {
    while (!word.empty() && std::isdigit(static_cast<unsigned char>(word.back()))) word.pop_back();
    for (auto family : kFamilies) {
      if (word.size() >= family.size() && word.compare(word.size() - family.size(), family.size(), family) == 0) {
        return true;
      }
    }
    return false;
  };
  std::string word;
  char previous = 0;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Words end at anything but letters and digits, and where a lower-case
    // letter meets an upper-case one ("accessToken").
    const bool boundary = !std::isalnum(u) || (std::isupper(u) && std::islower(static_cast<unsigned char>(previous)));
    if (boundary && !word.empty()) {
      if (secret(word)) return true;
      word.clear();
    }
    if (std::isalnum(u)) word.push_back(static_cast<char>(std::tolower(u)));
    previous = c;
  }
  return !word.empty() && secret(word);
}

NSError ZVHttpAdaptor::notAnObjectError() {
  return NSError(NSURLErrorDomain, NSURLErrorCannotParseResponse,
                 {{NSLocalizedDescriptionKey, "The server's reply is not a JSON object."}});
}

// On success the model is never null: an object that maps to no model gets a default one, whose
// code is 0. On failure the error is written only when the caller passed a place for it.
std::optional<ZVHttpAdaptor::Reply> ZVHttpAdaptor::readReply(const NSData& data, NSError* error) {
  Reply reply;
  reply.object = NSJSONSerialization::JSONObjectWithData(data);
  if (!reply.object.is_object()) {
    if (error) *error = notAnObjectError();
    return std::nullopt;
  }
  reply.model = zv::ModelMapper::objectWithKeyValues<ZVBaseModel>(reply.object);
  if (!reply.model) reply.model = std::make_shared<ZVBaseModel>();
  return reply;
}

// Builds a masked copy and leaves the input alone. The walk goes into objects and arrays at any
// depth, but a value under a secret name is replaced whole, whatever its type, so nothing nested
// in it is copied.
nlohmann::json ZVHttpAdaptor::maskedParameters(const nlohmann::json& parameters) {
  if (parameters.is_array()) {
    nlohmann::json masked = nlohmann::json::array();
    for (const auto& item : parameters) masked.push_back(maskedParameters(item));
    return masked;
  }
  if (!parameters.is_object()) return parameters;
  nlohmann::json masked = nlohmann::json::object();
  for (const auto& [name, value] : parameters.items()) {
    masked[name] = isSecretFieldName(name) ? nlohmann::json("******") : maskedParameters(value);
  }
  return masked;
}

nlohmann::json ZVHttpAdaptor::maskedReply(const nlohmann::json& reply) {
  nlohmann::json masked = maskedParameters(reply);
  if (reply.is_object()) {
    // "code" is itself a secret name, yet a reply's own result code is needed to read the log, so
    // it is put back. This holds for the top level and plain values only: a "code" deeper down, or
    // one that is an object or array, stays masked.
    if (auto code = reply.find("code"); code != reply.end() && !code->is_structured()) masked["code"] = *code;
  }
  return masked;
}

// Compares the whole action, case included. A match reduces the logged reply to its size and masks
// the parameters in logText, so an action added here is covered on both sides.
bool ZVHttpAdaptor::isPersonalDataAction(const std::string& action) {
  static constexpr std::string_view kActions[] = {"Zpointstore/lst_address", "Zpointstore/add_address",
                                                  "Zpointstore/confirm_order", "Zpointstore/order_record",
                                                  "Zpointstore/lucky_draw_record"};
  for (auto personal : kActions) {
    if (action == personal) return true;
  }
  return false;
}

// The checks by action come first, so those replies are turned away before their content is looked
// at. Bytes that are not UTF-8 must be stopped before the text is built. A parsed reply is written
// from its masked copy, not from the received bytes.
std::string ZVHttpAdaptor::replyText(const std::string& URLString, const NSData& data, const nlohmann::json* parsed) {
  const std::string action = actionOf(URLString);
  if (action == kUnloggedReplyAction) return "(not logged)";
  if (isPersonalDataAction(action)) return "(" + std::to_string(data.size()) + " bytes)";
  if (!NSString::isValidUTF8({reinterpret_cast<const char*>(data.data()), data.size()})) {
    return "(not UTF-8 text, " + std::to_string(data.size()) + " bytes)";
  }
  std::string text = parsed ? maskedReply(*parsed).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                            : stringFromData(data);
  if (text.size() > kMaxLoggedReply) {
    // The loop steps back while the byte at the cut continues a character. If a three-byte
    // character starts at byte 16383, the cut moves from 16384 to 16383 and drops it entirely. The
    // size given is that of the received data, not of the masked text.
    size_t cut = kMaxLoggedReply;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    text = text.substr(0, cut) + "... (" + std::to_string(data.size()) + " bytes)";
  }
  return text;
}

// Only the parameters are masked here. The result is written as given, so a reply has to come
// through replyText first. The multipart flag changes nothing but the line layout.
std::string ZVHttpAdaptor::logText(const std::string& URLString, const nlohmann::json& parameters,
                                   const std::string& result, bool multipart) {
  nlohmann::json masked = maskedParameters(parameters);
  // For these actions the field names tell too little, so each top-level value except "language"
  // is hidden, whatever it is called.
  if (isPersonalDataAction(actionOf(URLString)) && masked.is_object()) {
    for (auto& [name, value] : masked.items()) {
      if (name != "language") value = "******";
    }
  }
  // Dumping throws by default on text that is not valid UTF-8; with the replace handler a bad
  // parameter cannot make logging fail.
  const std::string fields = masked.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return NSString::stringWithFormat(multipart ? "url: %@\n para:%@\n result:%@\n" : "url: %@\npara:%@\nresult:%@\n",
                                    URLString, fields, result);
}

