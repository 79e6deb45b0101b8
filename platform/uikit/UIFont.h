#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CGGeometry.h"

// A font of a size in points. The names the app asks for map onto the fonts
// installed with the system (one table in UIFont.cpp); Chinese text falls back
// to the CJK family. Immutable: share it freely.
class UIFont {
 public:
  static std::shared_ptr<UIFont> systemFontOfSize(CGFloat size);
  static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat size);
  static std::shared_ptr<UIFont> italicSystemFontOfSize(CGFloat size);
  // Unknown names answer the system font, so a screen never loses its text.
  static std::shared_ptr<UIFont> fontWithName(const std::string& name, CGFloat size);

  std::shared_ptr<UIFont> fontWithSize(CGFloat size) const;

  const std::string& fontName() const { return name_; }
  std::string familyName() const;
  CGFloat pointSize() const { return size_; }
  CGFloat ascender() const;
  CGFloat descender() const;  // negative, as on the platform
  CGFloat leading() const;
  CGFloat lineHeight() const;
  CGFloat capHeight() const;
  CGFloat xHeight() const;

  bool isEqual(const UIFont& other) const { return name_ == other.name_ && size_ == other.size_; }

  // What the name maps onto.
  struct Face {
    const char* family;  // installed family
    int weight;          // 100..900
    bool italic;
    bool condensed;
  };
  const Face& face() const { return face_; }

  UIFont(std::string name, CGFloat size, Face face);

 private:
  std::string name_;
  CGFloat size_;
  Face face_;
};
