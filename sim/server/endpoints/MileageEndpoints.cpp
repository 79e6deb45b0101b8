// The vehicle's total mileage as the server keeps it, for restoring it into
// a vehicle (the other-settings page's mileage sync).
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

void registerMileageEndpoints(EndpointRegistry& registry) {
  registry.add("ConnectMedal/syncmileage", EndpointAccess::open, [](EndpointContext& c) {
    const std::string wnumber = c.field("wnumber");
    if (!endpoint::isSerialNumber(wnumber)) return EndpointReply::withCode("03");
    // A vehicle certified to an owner tells its mileage to that owner only.
    if (const auto owner = c.state.certifications.find(wnumber); owner && (!c.user || owner->uid != c.user->uid)) {
      return EndpointReply::withCode("04");
    }
    const nlohmann::json km = c.state.mileages.of(wnumber);
    if (km.is_null()) return EndpointReply::withCode("01", nlohmann::json::object());
    return EndpointReply::withCode("01", {{"mileage", km}});
  });
}

}  // namespace zv::sim
