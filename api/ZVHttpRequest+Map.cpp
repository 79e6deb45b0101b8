// The rider's position for the friends map.
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVLog.h"

// Posts the rider's position to Position/position once both coordinates are present and not empty.
// The reply's code then decides: 1 runs success and logs, 2 and 3 only log, and other codes do
// nothing. A refused position therefore reaches neither block, since ErrorBlock is handed only to
// the failure path of the request.
void ZVHttpRequest::uploadRobotLocationWithNationality(const Text& nationality, const Text& City, const Text& Longitude,
                                                       const Text& Latitude, const std::string& Language,
                                                       const Text& Wnumber, EnvelopeSuccess success,
                                                       Failure ErrorBlock) {
  // Half a position would put the rider somewhere else on the map.
  if (!Longitude || !Latitude || Longitude->empty() || Latitude->empty()) return;
  // A missing nationality, city or wnumber does not stop the request; it goes out as empty text,
  // so all six fields are present.
  const nlohmann::json fields = {{"nationality", nationality.value_or("")}, {"city", City.value_or("")},
                                 {"longitude", *Longitude},                 {"latitude", *Latitude},
                                 {"language", Language},                    {"wnumber", Wnumber.value_or("")}};
  adaptor_->ZVPOST(URLForPath("Position/position"), fields,
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     switch (model->code) {
                       case 1:
                         if (success) success(model);
                         ZVLog("成功");
                         break;
                       case 2: ZVLog("失败"); break;
                       case 3: ZVLog("参数空"); break;
                       default: break;
                     }
                   },
                   zv::api::showingError(std::move(ErrorBlock)));
}
