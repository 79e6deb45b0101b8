/*
 * Adapts the platform's web image manager to the small interface the browser uses, passing on only
 * the picture and wrapping the operation in a cancel function.
 */
#include "ui/KzPhotoImageLoader.h"

#include "platform/network/WebImageManager.h"
#include "platform/uikit/UIImage.h"

namespace {

// The platform's remote image loader: http(s) only, cached, cancellable.
class WebPhotoLoader : public KzPhotoImageLoader {
 public:
  Cancel loadImageWithURL(const std::string& url, Progress progress, Completion completion) override {
    auto operation = WebImageManager::sharedManager()->requestImageWithURL(
        url, WebImageOptionNone, std::move(progress), {},
        [completion = std::move(completion)](const std::shared_ptr<UIImage>& image, const std::string&,
                                             WebImageFromType, const std::optional<NSError>&) {
          if (completion) completion(image);
        });
    // Held weakly so a cancel function kept by the caller does not keep the operation alive; once
    // that is gone, calling it does nothing.
    std::weak_ptr<WebImageOperation> weak = operation;
    return [weak] {
      if (auto op = weak.lock()) op->cancel();
    };
  }
};

}  // namespace

std::shared_ptr<KzPhotoImageLoader> KzPhotoImageLoader::standardLoader() { return std::make_shared<WebPhotoLoader>(); }
