/*
 * Maps the font names an app asks for onto installed families and measures the result with Qt. A
 * name is split into family and style, two tables turn these into a Face, and the UIFont keeps
 * that Face next to the requested name. Metrics and drawing both obtain their QFont from qFont,
 * which scales for the target device, so that measured and painted text agree. Measuring uses a
 * shared one-pixel image set to 72 dots per inch, where one point equals one pixel.
 */
#include "platform/uikit/UIFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/uikit/detail/UIKitQt.h"

namespace {

// The one table of font names: families the app names -> installed families.
// A name is "<family>[-<style>]"; the style part sets weight and slant.
struct FamilyEntry {
  const char* name;
  const char* family;
  // Carried separately because the condensed names share a family with the normal ones; qFont
  // turns the flag into a stretch.
  bool condensed;
};
// Names must match exactly, including case and spaces, which is why spellings with and without a
// space have rows of their own. No row may contain a dash, since the name is cut there before the
// search.
constexpr FamilyEntry kFamilies[] = {
    {"System", "DejaVu Sans", false},          {".SFUIText", "DejaVu Sans", false},
    {"Helvetica", "DejaVu Sans", false},       {"HelveticaNeue", "DejaVu Sans", false},
    {"Helvetica Neue", "DejaVu Sans", false},  {"Arial", "DejaVu Sans", false},
    {"ArialMT", "DejaVu Sans", false},         {"Avenir", "DejaVu Sans", false},
    {"PingFangSC", "DejaVu Sans", false},      {"PingFang SC", "DejaVu Sans", false},
    {"DINCond", "DejaVu Sans", true},          {"DIN Condensed", "DejaVu Sans", true},
    {"Courier", "DejaVu Sans Mono", false},    {"CourierNewPSMT", "DejaVu Sans Mono", false},
    {"Menlo", "DejaVu Sans Mono", false},      {"TimesNewRomanPSMT", "DejaVu Serif", false},
    {"Times", "DejaVu Serif", false},          {"Georgia", "DejaVu Serif", false},
    {"STHeitiSC", "WenQuanYi Micro Hei", false}, {"Heiti SC", "WenQuanYi Micro Hei", false},
    {"DejaVuSans", "DejaVu Sans", false},      {"DejaVu Sans", "DejaVu Sans", false},
};

struct StyleEntry {
  const char* suffix;
  int weight;
  bool italic;
};
// The whole style part is compared, not pieces of it, so combinations such as BoldItalic need
// their own row.
constexpr StyleEntry kStyles[] = {
    {"Regular", 400, false}, {"Roman", 400, false},    {"Book", 400, false},        {"Bold", 700, false},
    {"Medium", 500, false},  {"Semibold", 600, false}, {"Light", 300, false},       {"Thin", 200, false},
    {"UltraLight", 200, false}, {"Heavy", 800, false}, {"Black", 900, false},       {"Italic", 400, true},
    {"Oblique", 400, true},  {"BoldItalic", 700, true}, {"BoldOblique", 700, true}, {"LightItalic", 300, true},
    {"MediumItalic", 500, true},
};

constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

// Splits at the first dash: "HelveticaNeue-BoldItalic" gives the family HelveticaNeue and the
// style BoldItalic, hence DejaVu Sans, weight 700, italic. A name without a dash has no style and
// stays at weight 400.
UIFont::Face faceForName(const std::string& name, bool* known) {
  std::string family = name, style;
  if (auto dash = name.find('-'); dash != std::string::npos) {
    family = name.substr(0, dash);
    style = name.substr(dash + 1);
  }
  UIFont::Face face{"DejaVu Sans", 400, false, false};
  *known = false;
  for (const auto& e : kFamilies) {
    if (family == e.name) {
      face.family = e.family;
      face.condensed = e.condensed;
      *known = true;
      break;
    }
  }
  // A style missing from the table does not make the name unknown: the family is kept, with
  // regular weight and no slant.
  for (const auto& s : kStyles) {
    if (style == s.suffix) {
      face.weight = s.weight;
      face.italic = s.italic;
      break;
    }
  }
  return face;
}

// NaN, infinity, zero and negative sizes become 12, and 5000 is cut to 4096, so a QFont is not
// given a size it cannot use.
CGFloat safeSize(CGFloat size) { return std::isfinite(size) && size > 0 ? std::min<CGFloat>(size, 4096) : 12; }

}  // namespace

UIFont::UIFont(std::string name, CGFloat size, Face face) : name_(std::move(name)), size_(safeSize(size)), face_(face) {}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat size) {
  return std::make_shared<UIFont>(".SFUIText", size, Face{"DejaVu Sans", 400, false, false});
}
std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) {
  return std::make_shared<UIFont>(".SFUIText-Semibold", size, Face{"DejaVu Sans", 700, false, false});
}
std::shared_ptr<UIFont> UIFont::italicSystemFontOfSize(CGFloat size) {
  return std::make_shared<UIFont>(".SFUIText-Italic", size, Face{"DejaVu Sans", 400, true, false});
}

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& name, CGFloat size) {
  bool known = false;
  Face face = faceForName(name, &known);
  // The requested name is lost in this case: fontName answers the system font's name.
  if (!known) return systemFontOfSize(size);
  return std::make_shared<UIFont>(name, size, face);
}

// Reuses the stored face without another lookup, so weight and slant survive the change of size.
std::shared_ptr<UIFont> UIFont::fontWithSize(CGFloat size) const { return std::make_shared<UIFont>(name_, size, face_); }

std::string UIFont::familyName() const { return face_.family; }

namespace {
QFontMetricsF metrics(const UIFont& f) { return QFontMetricsF(zv::detail::qFont(f), zv::detail::measureDevice()); }
}  // namespace

CGFloat UIFont::ascender() const { return metrics(*this).ascent(); }
// Qt reports the descent as a positive distance; the sign is turned to match the platform.
CGFloat UIFont::descender() const { return -metrics(*this).descent(); }
CGFloat UIFont::leading() const { return std::max<CGFloat>(0, metrics(*this).leading()); }
// Leaves out the leading; a caller that wants the gap between lines has to add it.
CGFloat UIFont::lineHeight() const {
  auto m = metrics(*this);
  return m.ascent() + m.descent();
}
CGFloat UIFont::capHeight() const { return metrics(*this).capHeight(); }
CGFloat UIFont::xHeight() const { return metrics(*this).xHeight(); }

namespace zv::detail {

// Created on first use and kept for the life of the process. 72 / 0.0254 is about 2834.6, rounded
// to 2835 dots per metre, which Qt reads back as 72 dots per inch.
const QPaintDevice* measureDevice() {
  static QImage* device = [] {
    auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(72.0 / 0.0254));
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device;
}

QFont qFont(const UIFont& font, const QPaintDevice* device) {
  // Qt needs its GUI application object before fonts can be used, so this must stay ahead of the
  // first QFont.
  ensureGuiApplication();
  if (!device) device = measureDevice();
  QFont q;
  // The second family supplies glyphs that the first lacks, such as Chinese characters.
  q.setFamilies({QString::fromUtf8(font.face().family), QString::fromUtf8(kCjkFamily)});
  q.setWeight(static_cast<QFont::Weight>(font.face().weight));
  q.setItalic(font.face().italic);
  if (font.face().condensed) q.setStretch(QFont::Condensed);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::PreferAntialias);
  const int dpi = std::max(1, device->logicalDpiY());
  // Qt multiplies point sizes by dpi / 72, and this cancels it. Size 17 on a 96 dpi device is set
  // as 12.75, which Qt draws 17 pixels high, the same as on the 72 dpi measuring image.
  q.setPointSizeF(font.pointSize() * 72.0 / dpi);
  return q;
}

}  // namespace zv::detail
