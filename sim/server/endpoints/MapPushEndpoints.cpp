// The rider's position for the friends map, the public account's banner and
// the push registration of vehicle lines.
#include <cstdlib>

#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

std::optional<double> coordinate(const std::string& text, double limit) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(value >= -limit && value <= limit)) return std::nullopt;
  return value;
}

// Code 3 without a coordinate, 2 for one that is no place on earth.
EndpointReply position(EndpointContext& c) {
  if (c.anyMissing({"longitude", "latitude"})) return EndpointReply::withCode("03");
  if (!coordinate(c.field("longitude"), 180) || !coordinate(c.field("latitude"), 90)) return EndpointReply::withCode("02");
  c.state.positions.set(c.user->uid, {c.field("nationality"), c.field("city"), c.field("longitude"),
                                      c.field("latitude"), c.field("wnumber"), Clock::now()});
  return EndpointReply::withCode("01");
}

// The banner is the fixture's "_banner"; "unread" is 1 until the session's
// user marked it read (0 without a session).
EndpointReply banner(EndpointContext& c) {
  EndpointReply reply = EndpointReply::withCode("01", c.fixture.value("_banner", nlohmann::json::object()));
  reply.extra["unread"] = c.user && !c.state.bannerReads.hasRead(c.user->uid) ? 1 : 0;
  return reply;
}

EndpointReply bannerRead(EndpointContext& c) {
  c.state.bannerReads.markRead(c.user->uid);
  return EndpointReply::withCode("01");
}

// A line is 0 to 4; code 3 when the rider has it already.
EndpointReply pushLine(EndpointContext& c) {
  const std::string line = c.field("type");
  if (line.size() != 1 || line[0] < '0' || line[0] > '4') return EndpointReply::withCode("02");
  if (!c.state.pushLines.add(c.user->uid, line)) return EndpointReply::withCode("03");
  EndpointReply reply = EndpointReply::withCode("01", "registered");
  reply.extra["uid"] = c.user->uid;
  reply.extra["type"] = line;
  return reply;
}

}  // namespace

void registerMapPushEndpoints(EndpointRegistry& registry) {
  registry.add("Position/position", EndpointAccess::session, position);
  registry.add("Generalize/index", EndpointAccess::open, banner);
  registry.add("Generalize/read", EndpointAccess::session, bannerRead);
  registry.add("PushNumber/index", EndpointAccess::session, pushLine);
}

}  // namespace zv::sim
