/*
 * Fetches the problem categories and sends a feedback report in two chained requests: the photos
 * first, then the report naming them. The report's parts are kept on the object while the upload
 * is under way, and the second step builds its fields from there, so one object carries one report
 * at a time. The upload's answer decides only which image list the report gets, while a transport
 * error ends the chain before the report. Objects must be owned by a shared_ptr, since the
 * upload's reply block holds one to keep the object alive.
 */
#include "api/ZVBugFeedRequest.h"

#include "api/DataRequestManger.h"
#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/AFHTTPSessionManager.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "ui/ZVProgressHUD.h"

void ZVBugFeedRequest::requestBugTypeFinishedBlock(ReplyBlock block) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Bug/type"), {{"language", ZVHttpRequest::language()}}, block);
}

std::string ZVBugFeedRequest::deviceName() const {
  const auto device = UIDevice::currentDevice();
  return device->model() + " " + device->systemName() + " " + device->systemVersion();
}

void ZVBugFeedRequest::feedBackBugsAction(const std::vector<std::shared_ptr<UIImage>>& photos,
                                          const std::string& text, const nlohmann::json& category,
                                          ReplyBlock andFinishedBlock) {
  // These must be set before the upload starts: the reply block passes on only the finished block,
  // and sendActionFinishedBlock reads the text, category and image list from the object.
  selectPhotoArray = photos;
  content = text;
  type = category;
  // A report carries its own photos only.
  imgUrlArr = nlohmann::json::array();
  const nlohmann::json fields = {{"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                                 {"mac", ZVHelper::sharedManager()->uuid()}};
  std::vector<NSData> jpegs;
  for (const auto& photo : photos) jpegs.push_back(UIImageJPEGRepresentation(photo, 0.8));

  auto client = AFHTTPSessionManager::manager();
  auto reader = AFJSONResponseSerializer::serializer();
  // The reader rejects a reply whose content type is not in this list, and that would end in the
  // failure block with no report sent. The list therefore also takes JSON that is labelled as HTML
  // or CSS.
  reader->setAcceptableContentTypes({"application/json", "text/json", "text/javascript", "text/html", "text/css"});
  client->setResponseSerializer(reader);
  auto self = shared_from_this();
  // The number of parts sent, kept for the reply: uploadedEntries needs one entry for each of
  // them.
  const size_t count = jpegs.size();
  client->POST(
      ZVHttpRequest::URLForPath("Bug/upload"), fields,
      [jpegs](AFMultipartFormData& form) {
        for (size_t i = 0; i < jpegs.size(); ++i) {
          // The part's number is its place in the photo list, so two photos go up as "Filedata0"
          // and "Filedata1". uploadedEntries looks for the same names in the reply.
          form.appendPartWithFileData(jpegs[i], NSString::stringWithFormat("Filedata%d", static_cast<int>(i)),
                                      "image.png", "FILES");
        }
      },
      [self, count, andFinishedBlock](const std::shared_ptr<NSURLSessionDataTask>&, const AFResponseObject& object) {
        const nlohmann::json reply = object.json() ? *object.json() : nlohmann::json();
        // Entries are taken all or none: with three photos and only two entries back, the list
        // stays empty and the report goes without pictures. The message depends on the count
        // because a report without photos has lost nothing when the upload is refused.
        if (auto entries = DataRequestManger::uploadedEntries(reply, count)) {
          self->imgUrlArr = std::move(*entries);
        } else if (count > 0) {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_feedback_photo_fail"));
        }
        self->sendActionFinishedBlock(andFinishedBlock);
      },
      [andFinishedBlock](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
        if (andFinishedBlock) andFinishedBlock(nullptr, error);
      });
}

void ZVBugFeedRequest::sendActionFinishedBlock(ReplyBlock block) {
  // Reads the object as it stands, so a direct call sends whatever the fields hold. A category
  // that was never set goes as an empty text instead of a JSON null, and an empty image list gives
  // an empty "img".
  const nlohmann::json fields = {{"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                                 {"mac", ZVHelper::sharedManager()->uuid()},
                                 {"content", content},
                                 {"type", type.is_null() ? nlohmann::json("") : type},
                                 {"img", DataRequestManger::imageListText(imgUrlArr)},
                                 {"device", deviceName()},
                                 {"language", ZVHttpRequest::language()}};
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Bug/add"), fields, block);
}
