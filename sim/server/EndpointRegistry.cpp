/*
 * Maps action names to handlers with their access level, and supplies the replies and checks those
 * handlers share. At start-up registerAllEndpoints passes one registry through the areas, each
 * adding its actions; a request's action is then looked up with find. A handler reads fields from
 * its EndpointContext and returns an EndpointReply, built by withCode or fixtureFile and, for a
 * login, extended by withSession. The helpers in the endpoint namespace keep no state of their
 * own; changePoints alone writes, through the context's ServerState.
 */
#include "sim/server/EndpointRegistry.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/foundation/NSDateFormatter.h"

namespace zv::sim {

// Absent and empty fields count alike, because field() turns both into "". A field holding "0" or
// a blank is present, and an empty list of names gives false.
bool EndpointContext::anyMissing(std::initializer_list<const char*> names) const {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return field(name).empty(); });
}

EndpointReply EndpointReply::withCode(std::string code, nlohmann::json data) {
  EndpointReply reply;
  reply.code = std::move(code);
  reply.data = std::move(data);
  return reply;
}

// The code stays empty here: fromFixture tells the sender to take the whole envelope from the
// fixture.
EndpointReply EndpointReply::fixtureFile() {
  EndpointReply reply;
  reply.fromFixture = true;
  return reply;
}

namespace {

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string httpDate(NSTimeInterval time) {
  NSDateFormatter formatter;
  // GMT is quoted, so it is fixed text and not a zone the formatter works out. The zone set below
  // must therefore stay UTC, or the label would be wrong.
  formatter.setDateFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'");
  formatter.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
  return formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(std::floor(time)));
}

}  // namespace

EndpointReply& EndpointReply::withSession(const SessionTable::Opened& session) {
  // Whole seconds left, never below zero: 59.6 seconds become 60, and a session already past its
  // end gives Max-Age=0, which makes the client drop the cookie at once.
  const auto maxAge = static_cast<int64_t>(std::max(0.0, std::round(session.expires - Clock::now())));
  headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + session.token + "; Path=/; Expires=" +
                                         httpDate(session.expires) + "; Max-Age=" + std::to_string(maxAge) +
                                         "; HttpOnly");
  // Returns the same reply for chaining. Called on a temporary, the result has to be copied within
  // that statement.
  return *this;
}

void EndpointRegistry::add(const std::string& action, EndpointAccess access, EndpointHandler handler) {
  // Adding an action a second time replaces its entry, so the last registration wins.
  entries_[action] = Entry{access, std::move(handler)};
}

// The pointer leads into the map and stays good while other actions are added, as map nodes do not
// move. It is null for an unknown action.
const EndpointRegistry::Entry* EndpointRegistry::find(const std::string& action) const {
  auto it = entries_.find(action);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> EndpointRegistry::actions() const {
  std::vector<std::string> out;
  for (const auto& [action, entry] : entries_) out.push_back(action);
  return out;
}

void registerAllEndpoints(EndpointRegistry& registry) {
  registerAccountEndpoints(registry);
  registerPhoneCodeEndpoints(registry);
  registerProfileEndpoints(registry);
  registerCertificationEndpoints(registry);
  registerUploadEndpoints(registry);
  registerCircleEndpoints(registry);
  registerFeedbackEndpoints(registry);
  registerMileageEndpoints(registry);
  registerPostEndpoints(registry);
  registerNewsEndpoints(registry);
  registerSearchEndpoints(registry);
  registerLetterEndpoints(registry);
  registerMallEndpoints(registry);
  registerLotteryEndpoints(registry);
  registerPointsEndpoints(registry);
  registerMapPushEndpoints(registry);
  registerOutsideServiceEndpoints(registry);
}

namespace endpoint {

// The sign is not counted: "+8613800000000" has 13 digits and passes, while "+" alone has none and
// fails.
bool isPhoneNumber(const std::string& text) {
  const size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  const size_t digits = text.size() - start;
  return digits >= 6 && digits <= 15 &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isEmail(const std::string& text) {
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  const auto dot = text.find('.', at + 2);
  return dot != std::string::npos && dot + 1 < text.size() &&
         std::none_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

bool isSerialNumber(const std::string& text) {
  return text.size() == 14 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string maskedEmail(const std::string& email) {
  const auto at = email.find('@');
  // Text without an "@" is hidden whole, since there is no domain part to keep.
  if (email.empty() || at == std::string::npos) return email.empty() ? "" : "***";
  return email.substr(0, at == 0 ? 0 : 1) + "***" + email.substr(at);
}

std::string maskedPhone(const std::string& tel) {
  if (tel.empty()) return "";
  // Head and tail together never exceed the length, so the count of stars cannot wrap below zero.
  // "12345678" keeps 3 and 4 and becomes "123*5678"; "12345" keeps 1 and 2 and becomes "1**45"; a
  // single character has a tail of 0.
  const size_t head = tel.size() >= 8 ? 3 : 1;
  const size_t tail = tel.size() >= 8 ? 4 : std::min<size_t>(2, tel.size() - 1);
  return tel.substr(0, head) + std::string(tel.size() - head - tail, '*') + tel.substr(tel.size() - tail);
}

// Email and phone go out unmasked here, unlike in maskedEmail and maskedPhone. The two numbers are
// sent as text.
nlohmann::json userRecord(const Account& account) {
  return {{"uid", account.uid},
          {"username", account.username},
          {"email", account.email},
          {"avatar", account.avatar},
          {"tel", account.tel},
          {"avatarstatus", std::to_string(account.avatarstatus)},
          {"groupid", std::to_string(account.groupid)}};
}

void changePoints(EndpointContext& c, int64_t delta, const std::string& description) {
  // A change of zero leaves no line in the history. Beyond this point c.user must be set, so the
  // caller has to be an endpoint with session access.
  if (delta == 0) return;
  c.state.accounts.addPoints(c.user->uid, delta);
  // The history keeps direction and amount apart: a delta of -30 is stored as type 2 with 30
  // points.
  c.state.pointsRecords.add({c.user->uid, description, delta > 0 ? 1 : 2, delta > 0 ? delta : -delta, Clock::now()});
}

std::string pictureAddress(const std::string& path, const std::string& baseAddress) {
  // The two parts are joined without a separator, so baseAddress must end in a slash.
  return path.empty() || path.find("://") != std::string::npos ? path : baseAddress + path;
}

std::optional<std::pair<int, int>> pictureSize(const std::vector<uint8_t>& bytes) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  // The buffer reads from data without owning it, so data has to outlive both the buffer and the
  // reader.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // No format is given to the reader, so it is detected from the bytes themselves; a file name or
  // a claimed type plays no part.
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "gif") return std::nullopt;
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return std::make_pair(size.width(), size.height());
}

}  // namespace endpoint

}  // namespace zv::sim
