// The rider's points: their history, their member level, and the one-use
// keys that sign lottery draws, for the session's user.
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// "data": the changes, newest first; "my_zpoints": the balance.
EndpointReply history(EndpointContext& c) {
  nlohmann::json rows = nlohmann::json::array();
  for (const PointsRecord& record : c.state.pointsRecords.of(c.user->uid)) {
    rows.push_back({{"miaoshu", record.miaoshu},
                    {"time", endpoint::timeText(record.time)},
                    {"type", std::to_string(record.type)},
                    {"point", std::to_string(record.point)}});
  }
  EndpointReply reply = EndpointReply::withCode("01", std::move(rows));
  reply.extra["my_zpoints"] = std::to_string(c.user->points);
  return reply;
}

// The level reached with the points earned in all, the points owned against
// them, and every level.
EndpointReply level(EndpointContext& c) {
  const int64_t earned = c.state.pointsRecords.earnedBy(c.user->uid);
  nlohmann::json levels = nlohmann::json::array();
  for (const Level& level : c.state.levels.all()) {
    levels.push_back({{"point_title", level.point_title},
                      {"point_less", std::to_string(level.point_less)},
                      {"point_count", std::to_string(level.point_count)}});
  }
  const auto reached = c.state.levels.reachedWith(earned);
  EndpointReply reply = EndpointReply::withCode("01", std::move(levels));
  reply.extra["username"] = c.user->username;
  reply.extra["my_level_title"] = reached ? reached->point_title : "";
  reply.extra["my_count"] = std::to_string(c.user->points);
  reply.extra["count_points"] = std::to_string(earned);
  return reply;
}

// A fresh key for the next draw.
EndpointReply serverKey(EndpointContext& c) { return EndpointReply::withCode("01", c.state.serverKeys.issue(c.user->uid)); }

}  // namespace

void registerPointsEndpoints(EndpointRegistry& registry) {
  registry.add("Points/my_points_record", EndpointAccess::session, history);
  registry.add("Points/my_level", EndpointAccess::session, level);
  registry.add("App/app", EndpointAccess::session, serverKey);
}

}  // namespace zv::sim
