// The feedback screen's report (its problem categories, "Bug/type", are a fixture).
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

void registerFeedbackEndpoints(EndpointRegistry& registry) {
  registry.add("Bug/add", EndpointAccess::session, [](EndpointContext& c) {
    if (c.field("content").empty()) return EndpointReply::withCode("02");
    c.state.reports.add({c.request.action, c.user->uid, c.request.fields(), {}, {}, {}});
    return EndpointReply::withCode("01");
  });
}

}  // namespace zv::sim
