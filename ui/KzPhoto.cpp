/*
 * Sets the tapped thumbnail together with the two pictures taken from it, and draws a view into an
 * image; a null view clears all three fields.
 */
#include "ui/KzPhoto.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

void KzPhoto::setSrcImageView(const std::shared_ptr<UIImageView>& view) {
  srcImageView_ = view;
  placeholder_ = view ? view->image() : nullptr;
  capture_ = capture(view);
}

std::shared_ptr<UIImage> KzPhoto::capture(const std::shared_ptr<UIView>& view) {
  if (!view) return nullptr;
  const CGSize size = view->bounds().size;
  if (!(size.width > 0) || !(size.height > 0)) return nullptr;
  UIGraphicsBeginImageContextWithOptions(size, true, 0);
  view->layer()->renderInContext(UIGraphicsGetCurrentContext());
  // Must be read before the context ends, which discards its bitmap.
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}
