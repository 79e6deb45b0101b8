// The push registration of the connected vehicle's line.
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVLog.h"
#include "community/ZVPushModel.h"

// Posts the vehicle type to PushNumber/index and hands the reply to success as a ZVPushModel. The
// mapping runs for code 1 only; codes 2 and 3 are just logged and others are ignored. Without a
// robotType nothing is sent, and a request error ends in the log, not in the Failure argument.
void ZVHttpRequest::pushNotificationWithRobotType(const Text& robotType, ModelSuccess<ZVPushModel> success, Failure) {
  if (!robotType) return;
  auto mapped = zv::api::mappedReply<ZVPushModel>(std::move(success));
  adaptor_->ZVPOST(URLForPath("PushNumber/index"), {{"type", *robotType}},
                   [mapped](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     switch (model->code) {
                       case 1: mapped(data, model, reply); break;
                       case 2: ZVLog("失败"); break;
                       case 3: ZVLog("已添加"); break;
                       default: break;
                     }
                   },
                   [](const NSError& error) { ZVLog("上传车辆型号错误，%@", error.description()); });
}
