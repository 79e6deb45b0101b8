// Owner certification of a vehicle, its count and its release by a code sent
// to the owner's phone.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

EndpointReply certify(EndpointContext& c) {
  if (c.anyMissing({"wnumber", "tel", "email", "language"})) return EndpointReply::withCode("01");
  const std::string wnumber = c.field("wnumber");
  if (!endpoint::isSerialNumber(wnumber)) return EndpointReply::withCode("03");
  if (c.state.certifications.find(wnumber)) return EndpointReply::withCode("04");
  if (!endpoint::isEmail(c.field("email"))) return EndpointReply::withCode("05");
  if (!endpoint::isPhoneNumber(c.field("tel"))) return EndpointReply::withCode("06");
  c.state.certifications.add({wnumber, c.user->uid, c.field("tel"), c.field("email")});
  return EndpointReply::withCode("02");
}

// Without "code" it sends the owner a release code; with one it releases.
EndpointReply release(EndpointContext& c) {
  const bool releasing = c.request.field("code").has_value();
  if (releasing ? c.anyMissing({"wnumber", "code", "action", "language"}) : c.anyMissing({"wnumber", "action"})) {
    return EndpointReply::withCode("01");
  }
  const std::string wnumber = c.field("wnumber");
  const auto certification = c.state.certifications.find(wnumber);
  if (!certification || certification->uid != c.user->uid) return EndpointReply::withCode("08");
  const std::string purpose = "delauth:" + wnumber;
  if (!releasing) {
    return EndpointReply::withCode(c.state.sendCode(certification->tel, purpose) ? "07" : "03");
  }
  if (c.state.codes.check(certification->tel, purpose, c.field("code"), true) != TextCodeTable::Check::ok) {
    return EndpointReply::withCode("09");
  }
  c.state.certifications.remove(wnumber);
  return EndpointReply::withCode("07");
}

}  // namespace

void registerCertificationEndpoints(EndpointRegistry& registry) {
  registry.add("Index/auth", EndpointAccess::session, certify);
  registry.add("Index/authcount", EndpointAccess::session, [](EndpointContext& c) {
    return EndpointReply::withCode("01", {{"count", std::to_string(c.state.certifications.countOf(c.user->uid))}});
  });
  registry.add("Delauth/delauth", EndpointAccess::session, release);
}

}  // namespace zv::sim
