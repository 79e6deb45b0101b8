/*
 * Holds the stateless drawing helpers for posts: text measuring, colours, picture sizing and
 * views, and the picture browser. Record fields are read through ZVPostRecord, so missing or
 * mistyped values arrive as empty text or 0, and each helper gives those a usable result.
 */
#include "community/ZVPostLook.h"

#include <algorithm>

#include "common/NSNumber+TimeStamp.h"
#include "common/ZVDateHelper.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/NSString.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "ui/KzPhoto.h"
#include "ui/KzPhotoBrowser.h"
#include "ui/ZVAvatar.h"
#include "ui/ZVStyle.h"

namespace {
// Without the line-fragment origin option UIKit measures the text as a single line, so wrapped
// text would come out too low.
constexpr NSStringDrawingOptions kMeasure =
    NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;
}

CGFloat ZVPostLook::screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// The height of 0 in the size sets no limit. The result is returned as measured, without rounding
// up.
CGFloat ZVPostLook::textHeight(const std::string& text, CGFloat fontSize, CGFloat width) {
  return boundingRectWithSize(text, CGSizeMake(width, 0), kMeasure,
                              {{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}})
      .size.height;
}

CGFloat ZVPostLook::textWidth(const std::string& text, CGFloat fontSize, bool bold) {
  auto font = bold ? UIFont::boldSystemFontOfSize(fontSize) : UIFont::systemFontOfSize(fontSize);
  return sizeWithAttributes(text, {{NSFontAttributeName, font}}).width;
}

std::shared_ptr<UIColor> ZVPostLook::linkColour() { return ZVStyle::rgb(58, 182, 227); }

// A "p_groupid" of 2 or "2" gives red; 4, or a missing one read as 0, gives the link colour.
std::shared_ptr<UIColor> ZVPostLook::nameColour(const nlohmann::json& record) {
  const int64_t group = ZVPostRecord::integer(record, "p_groupid");
  return group >= 1 && group <= 3 ? UIColor::redColor() : linkColour();
}

// Sets no title; the caller adds the count.
std::shared_ptr<UIButton> ZVPostLook::countButton(const char* icon) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setImage(UIImage::imageNamed(icon), UIControlStateNormal);
  button->setTitleColor(ZVStyle::secondaryText(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  return button;
}

// With a limit of 200, 800 x 400 becomes 200 x 100, 300 x 600 becomes 100 x 200, and 100 x 50
// stays as it is, since pictures are never enlarged. The shorter side is worked out first because
// it needs the longer side's old value.
CGSize ZVPostLook::fitPicture(const nlohmann::json& entry, CGFloat limit) {
  CGFloat w = ZVPostRecord::number(entry, "width"), h = ZVPostRecord::number(entry, "height");
  // A picture without a size takes the wide shape.
  if (w <= 0 || h <= 0) return CGSizeMake(limit, limit / 2);
  if (w >= h && w > limit) {
    h = limit * h / w;
    w = limit;
  } else if (h > w && h > limit) {
    w = w * limit / h;
    h = limit;
  }
  return CGSizeMake(w, h);
}

std::string ZVPostLook::praiseNames(const nlohmann::json& praises) {
  std::string names;
  if (!praises.is_array()) return names;
  for (const auto& entry : praises) {
    const std::string name = ZVPostRecord::text(entry, "username");
    if (name.empty()) continue;
    // The separator goes in only once a name is present, so "A", "", "B" gives "A、B" with no
    // doubled mark.
    names += names.empty() ? name : NSString::stringWithFormat("、%@", name);
  }
  return names;
}

std::string ZVPostLook::timeText(const nlohmann::json& record) {
  const nlohmann::json seconds = ZVPostRecord::integer(record, "time");
  return ZVDateHelper::intervalSinceNowBeShortOfYear(NSNumberTimeStamp::timeFromNumer(seconds),
                                                     NSNumberTimeStamp::timeFromNumerShort(seconds));
}

void ZVPostLook::showPictures(const nlohmann::json& pictures, int64_t index,
                              const std::vector<std::shared_ptr<UIImageView>>& views) {
  // Also protects the clamp below, whose upper bound would be -1 for an empty list.
  if (!pictures.is_array() || pictures.empty()) return;
  std::vector<std::shared_ptr<KzPhoto>> photos;
  for (size_t i = 0; i < pictures.size(); ++i) {
    auto photo = std::make_shared<KzPhoto>();
    const std::string full = ZVPostRecord::text(pictures[i], "img");
    photo->setUrl(full.empty() ? ZVPostRecord::text(pictures[i], "thumb_img") : full);
    // There may be fewer views than pictures; the remaining photos get no source view.
    if (i < views.size()) photo->setSrcImageView(views[i]);
    photos.push_back(photo);
  }
  auto browser = KzPhotoBrowser::init();
  browser->setPhotos(photos);
  // With three pictures, an index of 5 opens the last one and -1 the first.
  browser->setCurrentPhotoIndex(static_cast<uint64_t>(std::clamp<int64_t>(index, 0, int64_t(photos.size()) - 1)));
  browser->show();
}

std::shared_ptr<UIImageView> ZVPostLook::pictureView(const nlohmann::json& entry, CGRect frame) {
  auto view = std::make_shared<UIImageView>(frame);
  view->setContentMode(UIViewContentMode::ScaleAspectFill);
  // Aspect fill lets the picture reach past the frame, so it has to be clipped.
  view->setClipsToBounds(true);
  view->setBackgroundColor(ZVStyle::rgb(241, 241, 241));
  UIImageViewWebImage::setImageWithURL(view, ZVPostRecord::text(entry, "thumb_img"),
                                       UIImage::imageNamed(ZVAvatar::kPlaceholder));
  // UIImageView ignores touches by default, so a tap recogniser added by the caller would not fire
  // without this.
  view->setUserInteractionEnabled(true);
  return view;
}
