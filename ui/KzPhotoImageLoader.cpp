#include "ui/KzPhotoImageLoader.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NSData.h"
#include "platform/network/AFHTTPRequestOperation.h"
#include "platform/uikit/UIImage.h"

namespace {

bool isWebAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Loads over the platform's HTTP client; a picture that is no picture fails.
class HTTPPhotoLoader : public KzPhotoImageLoader {
 public:
  Cancel loadImageWithURL(const std::string& url, Progress progress, Completion completion) override {
    if (!isWebAddress(url)) {
      if (completion) completion(nullptr);
      return {};
    }
    NSMutableURLRequest request;
    request.URL = url;
    auto operation = AFHTTPRequestOperation::initWithRequest(request);
    auto serializer = AFHTTPResponseSerializer::serializer();
    serializer->setAcceptableStatusCodes(200, 299);
    operation->setResponseSerializer(serializer);
    if (progress) {
      operation->setDownloadProgressBlock([progress](uint64_t, int64_t received, int64_t expected) {
        progress(received, expected);
      });
    }
    operation->setCompletionBlockWithSuccess(
        [completion](const std::shared_ptr<AFHTTPRequestOperation>& op, const AFResponseObject&) {
          const auto& bytes = op->responseData();
          const NSData data(bytes.begin(), bytes.end());
          auto image = UIImage::animatedImageWithGIFData(data);
          if (!image) image = UIImage::imageWithData(data);
          if (completion) completion(image);
        },
        [completion](const std::shared_ptr<AFHTTPRequestOperation>& op, const NSError&) {
          if (completion && !op->isCancelled()) completion(nullptr);
        });
    operation->start();
    std::weak_ptr<AFHTTPRequestOperation> weak = operation;
    return [weak] {
      if (auto op = weak.lock()) op->cancel();
    };
  }
};

}  // namespace

std::shared_ptr<KzPhotoImageLoader> KzPhotoImageLoader::standardLoader() { return std::make_shared<HTTPPhotoLoader>(); }
