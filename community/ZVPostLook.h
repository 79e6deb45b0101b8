#pragma once

// What the post row and the post detail draw alike: measures, colours, the
// count buttons, the fitted single picture, the praise names, the time text
// and the picture browser a tapped picture opens.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/quartz/CGGeometry.h"

class UIButton;
class UIColor;
class UIImageView;
class UILabel;

struct ZVPostLook {
  static CGFloat screenWidth();
  // Height of a text in the system font of the size within the width
  // (line-fragment origin, font leading, last-line truncation, unbounded).
  static CGFloat textHeight(const std::string& text, CGFloat fontSize, CGFloat width);
  // Width of a one-line text in the font.
  static CGFloat textWidth(const std::string& text, CGFloat fontSize, bool bold);
  // Names and reply targets: (58, 182, 227).
  static std::shared_ptr<UIColor> linkColour();
  // An author's name: red for the groups with management rights (1 to 3).
  static std::shared_ptr<UIColor> nameColour(const nlohmann::json& record);
  // A praise or comment button: the icon and a "(n)" title at 14 points.
  static std::shared_ptr<UIButton> countButton(const char* icon);
  // One picture alone: its pixel size fitted into limit x limit, keeping its shape.
  static CGSize fitPicture(const nlohmann::json& entry, CGFloat limit);
  // The names of a praise list, "A、B、C"; entries without a name are skipped.
  static std::string praiseNames(const nlohmann::json& praises);
  // The relative time of a record's "time" (Unix seconds).
  static std::string timeText(const nlohmann::json& record);
  // Opens the browser over the pictures of a post at the tapped one.
  static void showPictures(const nlohmann::json& pictures, int64_t index,
                           const std::vector<std::shared_ptr<UIImageView>>& views);
  // A post's picture: thumbnail, placeholder until loaded, aspect-filled and clipped.
  static std::shared_ptr<UIImageView> pictureView(const nlohmann::json& entry, CGRect frame);
};
