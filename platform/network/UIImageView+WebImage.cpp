/*
 * Binds remote pictures to image views by keeping one running load per view in a main-thread map.
 * A new request first cancels the view's earlier load, then shows a picture from memory, or the
 * placeholder while the shared manager loads the rest. The result comes back through a block that
 * holds the view weakly, updates it, removes the finished load from the map and then calls the
 * caller's block.
 */
#include "platform/network/UIImageView+WebImage.h"

#include <map>
#include <mutex>

#include "platform/foundation/ResetHooks.h"
#include "platform/network/WebImageCache.h"
#include "platform/uikit/UIImageView.h"

namespace {

// The running load of each view (main thread). Entries of views that went
// away are dropped, and their loads cancelled, at the next call.
std::map<std::weak_ptr<UIImageView>, std::shared_ptr<WebImageOperation>, std::owner_less<>>& loads() {
  // Keys compare by owner, not by address, so an entry keeps its place and can still be found and
  // erased after its view is gone.
  static std::map<std::weak_ptr<UIImageView>, std::shared_ptr<WebImageOperation>, std::owner_less<>> map;
  static std::once_flag hooked;
  std::call_once(hooked, [] { zv::ResetHooks::add([] { map.clear(); }); });
  return map;
}

void dropGoneViews() {
  auto& map = loads();
  for (auto it = map.begin(); it != map.end();) {
    if (it->first.expired()) {
      if (it->second) it->second->cancel();
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void UIImageViewWebImage::cancelCurrentImageRequest(const std::shared_ptr<UIImageView>& view) {
  dropGoneViews();
  auto& map = loads();
  auto it = map.find(view);
  if (it == map.end()) return;
  if (it->second) it->second->cancel();
  map.erase(it);
}

// A load that has finished but not yet left the map counts as none.
std::shared_ptr<WebImageOperation> UIImageViewWebImage::currentImageRequest(const std::shared_ptr<UIImageView>& view) {
  auto& map = loads();
  auto it = map.find(view);
  return it == map.end() || !it->second || it->second->isFinished() ? nullptr : it->second;
}

void UIImageViewWebImage::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                          const std::shared_ptr<UIImage>& placeholder, WebImageOptions options,
                                          WebImageProgressBlock progress, WebImageCompletionBlock completion) {
  if (!view) return;
  cancelCurrentImageRequest(view);
  auto manager = WebImageManager::sharedManager();
  if (!(options & WebImageOptionRefreshImageCache)) {
    if (auto cached = manager->cache()->imageForKey(url, WebImageCache::memory)) {
      view->setImage(cached);
      if (completion) {
        manager->requestImageWithURL(url, options, nullptr, nullptr, completion);  // answers from memory, later
      }
      return;
    }
  }
  view->setImage(placeholder);
  std::weak_ptr<UIImageView> weak = view;
  auto operation = manager->requestImageWithURL(
      url, options, std::move(progress), nullptr,
      [weak, completion](const std::shared_ptr<UIImage>& image, const std::string& address, WebImageFromType from,
                         const std::optional<NSError>& error) {
        auto shown = weak.lock();
        // With the view gone, the caller's completion is not called either.
        if (!shown) return;
        if (image) shown->setImage(image);
        auto& map = loads();
        // Only a finished load is erased: if the view has begun another one meanwhile, that entry
        // must stay so it can be cancelled.
        if (auto it = map.find(shown); it != map.end() && it->second && it->second->isFinished()) map.erase(it);
        if (completion) completion(image, address, from, error);
      });
  loads()[view] = operation;
}
