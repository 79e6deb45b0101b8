#pragma once

#include <memory>
#include <string>

class UIImage;
class UIImageView;
class UIView;

// One picture of the browser: where it comes from, the thumbnail that was
// tapped, and the picture once loaded.
class KzPhoto {
 public:
  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }
  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(const std::shared_ptr<UIImage>& image) { image_ = image; }
  std::shared_ptr<UIImageView> srcImageView() const { return srcImageView_; }
  // Also takes the thumbnail's picture as the placeholder and a snapshot of it.
  void setSrcImageView(const std::shared_ptr<UIImageView>& view);
  std::shared_ptr<UIImage> placeholder() const { return placeholder_; }
  std::shared_ptr<UIImage> capture() const { return capture_; }
  bool save() const { return save_; }
  void setSave(bool saved) { save_ = saved; }
  int index() const { return index_; }
  void setIndex(int index) { index_ = index; }

  // The view drawn into an opaque picture of its size at the screen's scale.
  static std::shared_ptr<UIImage> capture(const std::shared_ptr<UIView>& view);

 private:
  std::string url_;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIImageView> srcImageView_;
  std::shared_ptr<UIImage> placeholder_;
  std::shared_ptr<UIImage> capture_;
  bool save_ = false;
  int index_ = 0;
};
