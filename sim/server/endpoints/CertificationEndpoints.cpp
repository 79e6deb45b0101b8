// Owner certification of a vehicle, its count and its release by a code sent
// to the owner's phone.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// Credited for each certified vehicle and reported to the app as "integral".
constexpr int kCertificationPoints = 20;

EndpointReply certify(EndpointContext& c) {
  if (c.anyMissing({"wnumber", "tel", "email", "language"})) return EndpointReply::withCode("01");
  const std::string wnumber = c.field("wnumber");
  if (!endpoint::isSerialNumber(wnumber)) return EndpointReply::withCode("03");
  // Looked up by serial alone, so a serial is taken whoever certified it; the member's own second
  // attempt gets "04" too.
  if (c.state.certifications.find(wnumber)) return EndpointReply::withCode("04");
  if (!endpoint::isEmail(c.field("email"))) return EndpointReply::withCode("05");
  if (!endpoint::isPhoneNumber(c.field("tel"))) return EndpointReply::withCode("06");
  c.state.certifications.add({wnumber, c.user->uid, c.field("tel"), c.field("email")});
  c.state.accounts.addPoints(c.user->uid, kCertificationPoints);
  return EndpointReply::withCode("02", {{"integral", std::to_string(kCertificationPoints)}});
}

// Without "code" it sends the owner a release code; with one it releases.
EndpointReply release(EndpointContext& c) {
  // Whether the field was sent picks the step, not what it holds.
  const bool releasing = c.request.field("code").has_value();
  if (releasing ? c.anyMissing({"wnumber", "code", "action", "language"}) : c.anyMissing({"wnumber", "action"})) {
    return EndpointReply::withCode("01");
  }
  const std::string wnumber = c.field("wnumber");
  const auto certification = c.state.certifications.find(wnumber);
  // A serial nobody certified and one certified by another member get the same reply.
  if (!certification || certification->uid != c.user->uid) return EndpointReply::withCode("08");
  // The serial is part of the purpose, so a code sent for one vehicle doesn't release another one
  // certified with the same phone.
  const std::string purpose = "delauth:" + wnumber;
  if (!releasing) {
    // The code goes to the phone stored with the certification, not to one named in the request.
    // "03" means that a code went out less than a minute ago.
    if (!c.state.sendCode(certification->tel, purpose)) return EndpointReply::withCode("03");
    // Where the code went, beside the envelope.
    EndpointReply reply = EndpointReply::withCode("07");
    reply.extra = {{"tel", endpoint::maskedPhone(certification->tel)},
                   {"email", endpoint::maskedEmail(certification->email)}};
    return reply;
  }
  // Checked with the same phone and purpose the code was made for; the certification is removed
  // only on Check::ok.
  if (c.state.codes.check(certification->tel, purpose, c.field("code"), true) != TextCodeTable::Check::ok) {
    return EndpointReply::withCode("09");
  }
  c.state.certifications.remove(wnumber);
  // The same "07" as when a code is sent, but without "tel" and "email".
  return EndpointReply::withCode("07");
}

}  // namespace

// All three actions need a session, since their handlers use c.user without testing it.
void registerCertificationEndpoints(EndpointRegistry& registry) {
  registry.add("Index/auth", EndpointAccess::session, certify);
  registry.add("Index/authcount", EndpointAccess::session, [](EndpointContext& c) {
    nlohmann::json vehicles = nlohmann::json::array();
    for (const Certification& each : c.state.certifications.of(c.user->uid)) vehicles.push_back({{"wnumber", each.wnumber}});
    EndpointReply reply = EndpointReply::withCode("01", vehicles);
    // Sent as text, taken from the list itself so that the two agree.
    reply.extra["count"] = std::to_string(vehicles.size());
    return reply;
  });
  registry.add("Delauth/delauth", EndpointAccess::session, release);
}

}  // namespace zv::sim
