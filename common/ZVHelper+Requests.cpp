// The shared services that talk to the server or schedule notifications.
#include <memory>

#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"

void ZVHelper::localNotificationWithDic(const nlohmann::json& dic, const std::string& andAlertbody) {
  auto notification = UILocalNotification::make();
  notification->userInfo = dic.is_object() ? dic : nlohmann::json();
  notification->alertBody = andAlertbody;
  UIApplication::sharedApplication()->scheduleLocalNotification(notification);
}

nlohmann::json ZVHelper::PostImagesToServer(const std::string& url, const nlohmann::json& dicPostParams,
                                            const std::vector<std::shared_ptr<UIImage>>& dicImages) {
  // The reply arrives on the main queue: waiting for it there would never end.
  if (NSThread::isMainThread()) {
    ZVLog("PostImagesToServer on the main thread: not sent");
    return nullptr;
  }
  std::vector<NSData> jpegs;
  for (const auto& image : dicImages) jpegs.push_back(UIImageJPEGRepresentation(image, 0.5));

  // A waiting thread counts as settled, so virtual time may move (a
  // time-out) while this thread waits for the network. The reply is written
  // before the signal and read after the wait.
  auto done = dispatch_semaphore_create(0);
  auto reply = std::make_shared<nlohmann::json>();
  auto finish = [done, reply](nlohmann::json result) {
    *reply = std::move(result);
    dispatch_semaphore_signal(done);
  };

  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  manager->POST(
      url, dicPostParams,
      [jpegs](AFMultipartFormData& formData) {
        for (size_t i = 0; i < jpegs.size(); ++i) {
          formData.appendPartWithFileData(jpegs[i], NSString::stringWithFormat("Filedata%zu", i),
                                          NSString::stringWithFormat("image%zu.jpg", i), "image/jpeg");
        }
      },
      [finish](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& responseObject) {
        const NSData data = responseObject.data() ? *responseObject.data() : NSData();
        // The reader refuses a reply nested deeper than any of ours: copying it would run out of stack.
        finish(NSJSONSerialization::JSONObjectWithData(data));
      },
      [url, finish](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVLog("url: %@\n result:%@\n", url, error.description());
        finish(nullptr);
      });

  dispatch_semaphore_wait(done, DISPATCH_TIME_FOREVER);
  return std::move(*reply);
}
