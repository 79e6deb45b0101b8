#pragma once

#include <memory>
#include <string>

#include "platform/network/WebImageManager.h"

class UIImage;
class UIImageView;

// Loads a remote picture into an image view through the shared image loader.
// A view has at most one load running: a new one (also of an address that
// is not http(s), which loads nothing) cancels the one before, and a view
// that goes away drops its load. The view is held weakly.
struct UIImageViewWebImage {
  // Shows the placeholder at once (or the picture, when it is in memory),
  // then the loaded picture; the blocks run on the main queue.
  static void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                              const std::shared_ptr<UIImage>& placeholder,
                              WebImageOptions options = WebImageOptionNone, WebImageProgressBlock progress = {},
                              WebImageCompletionBlock completion = {});
  static void cancelCurrentImageRequest(const std::shared_ptr<UIImageView>& view);
  // The view's running load, or null.
  static std::shared_ptr<WebImageOperation> currentImageRequest(const std::shared_ptr<UIImageView>& view);
};
