/*
 * Breaks an attributed text into positioned lines and paints them. The constructor does all the
 * measuring through build, which splits the text at newlines, lets Qt break each paragraph into
 * lines, and stores each line with its own spans, width and top. If a line or height limit cuts
 * the text, the last stored line may be rewritten with an ellipsis. draw then only places the
 * stored lines, so it can run repeatedly without deciding the breaks again.
 */
#include "platform/uikit/detail/TextLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <limits>

#include "platform/uikit/detail/UIKitQt.h"

namespace zv::detail {

namespace {

// Room past the width for the last glyph's overhang (see the line loop).
constexpr qreal kOverhang = 1.0;

// Turns spans into Qt formats with fonts sized for the given device. A span without a colour takes
// the default one, and black when that is null too.
QList<QTextLayout::FormatRange> qFormats(const std::vector<TextLayout::Span>& spans, const QPaintDevice* device,
                                         const std::shared_ptr<UIColor>& defaultColor) {
  QList<QTextLayout::FormatRange> out;
  for (const auto& s : spans) {
    QTextLayout::FormatRange r;
    r.start = s.start;
    r.length = s.length;
    r.format.setFont(qFont(*s.font, device));
    const auto& color = s.color ? s.color : defaultColor;
    r.format.setForeground(qColor(color ? color : UIColor::blackColor()));
    if (s.background) r.format.setBackground(qColor(s.background));
    r.format.setFontUnderline(s.underline);
    r.format.setFontStrikeOut(s.strikethrough);
    out.push_back(r);
  }
  return out;
}

}  // namespace

TextLayout::TextLayout(const NSAttributedString& text, const Defaults& defaults, CGFloat width, int64_t maxLines,
                       CGFloat maxHeight, bool useLeading)
    : defaults_(defaults), alignment_(defaults.alignment) {
  // Qt needs its application object before fonts are used, so this comes ahead of build.
  ensureGuiApplication();
  // From here on the default font is set, so a span that falls back to it can be dereferenced.
  if (!defaults_.font) defaults_.font = UIFont::systemFontOfSize(17);
  build(text, width, maxLines, maxHeight, useLeading);
}

void TextLayout::build(const NSAttributedString& text, CGFloat width, int64_t maxLines, CGFloat maxHeight,
                       bool useLeading) {
  const QString all = QString::fromUtf8(text.string().data(), static_cast<qsizetype>(text.string().size()));
  // Spans of the whole text, in UTF-16 units.
  std::vector<Span> spans;
  NSLineBreakMode mode = defaults_.lineBreakMode;
  CGFloat lineSpacing = 0;
  {
    int at = 0;
    for (const auto& run : text.runs()) {
      Span s{at, static_cast<int>(run.length), attributeFont(run.attributes),
             attributeColor(run.attributes, NSForegroundColorAttributeName),
             attributeColor(run.attributes, NSBackgroundColorAttributeName),
             attributeNumber(run.attributes, NSUnderlineStyleAttributeName) != 0,
             attributeNumber(run.attributes, NSStrikethroughStyleAttributeName) != 0};
      if (!s.font) s.font = defaults_.font;
      // Alignment and line spacing hold for the whole text, so they come from a paragraph style at
      // its very start; styles of later runs are ignored. Its break mode counts only while the
      // default is word wrapping, so another mode asked for by the caller wins.
      if (auto style = attributeParagraphStyle(run.attributes); style && at == 0) {
        alignment_ = style->alignment;
        lineSpacing = std::max<CGFloat>(0, style->lineSpacing);
        if (mode == NSLineBreakMode::ByWordWrapping) mode = style->lineBreakMode;
      }
      spans.push_back(std::move(s));
      at += static_cast<int>(run.length);
    }
    // Covers text that the runs leave over, and gives an empty text one span to take its font
    // from.
    if (spans.empty() || at < all.size())
      spans.push_back({at, static_cast<int>(all.size()) - at, defaults_.font, nullptr, nullptr, false, false});
  }

  const bool wraps = width > 0 && std::isfinite(width);
  // Without wrapping, a width no real line reaches stands in for the missing limit.
  const qreal lineWidth = wraps ? width : 1e9;
  const bool truncate = mode == NSLineBreakMode::ByTruncatingTail || mode == NSLineBreakMode::ByTruncatingHead ||
                        mode == NSLineBreakMode::ByTruncatingMiddle;
  const bool bounded = maxHeight > 0 && std::isfinite(maxHeight);

  // Cuts the spans to a piece of the text and counts them from the piece's start: a span at 3 of
  // length 5, asked for from 5 on, comes back as start 0, length 3. The result is never empty,
  // which the uses of front() rely on.
  auto spansIn = [&](int start, int length) {
    std::vector<Span> out;
    for (const auto& s : spans) {
      const int a = std::max(s.start, start), b = std::min(s.start + s.length, start + length);
      if (b <= a) continue;
      Span c = s;
      c.start = a - start;
      c.length = b - a;
      out.push_back(c);
    }
    if (out.empty()) {
      // An empty line still has the height of the font at that place.
      for (const auto& s : spans)
        if (s.start <= start) out = {Span{0, 0, s.font, s.color, nullptr, false, false}};
      if (out.empty()) out = {Span{0, 0, defaults_.font, nullptr, nullptr, false, false}};
    }
    return out;
  };

  CGFloat y = 0;
  bool stopped = false;
  int paragraphStart = 0;
  // The test includes the end itself, so an empty text, or one ending in a newline, still gets its
  // last empty line: "a\n" makes a second paragraph at 2.
  while (!stopped && paragraphStart <= all.size()) {
    int paragraphEnd = all.indexOf(QChar('\n'), paragraphStart);
    if (paragraphEnd < 0) paragraphEnd = static_cast<int>(all.size());
    const QString paragraph = all.mid(paragraphStart, paragraphEnd - paragraphStart);
    const auto paragraphSpans = spansIn(paragraphStart, paragraph.size());

    QTextLayout layout(paragraph, qFont(*paragraphSpans.front().font), const_cast<QPaintDevice*>(measureDevice()));
    layout.setFormats(qFormats(paragraphSpans, measureDevice(), defaults_.color));
    QTextOption option;
    option.setWrapMode(!wraps ? QTextOption::NoWrap
                       : mode == NSLineBreakMode::ByCharWrapping ? QTextOption::WrapAnywhere
                                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
      QTextLine qline = layout.createLine();
      if (!qline.isValid()) break;
      // Qt breaks a line when the last glyph's overhang passes the width, while
      // measured widths leave the overhang out: allow it, so that text exactly
      // as wide as it measured (a label sized to fit) stays on its line.
      qline.setLineWidth(wraps ? lineWidth + kOverhang : lineWidth);
      Line line;
      const int start = qline.textStart();
      int length = qline.textLength();
      line.ascent = qline.ascent();
      line.height = qline.ascent() + qline.descent() + (useLeading ? std::max<qreal>(0, qline.leading()) : 0);
      // Spacing goes between lines, so the first has none above it and the total height has none
      // below the last.
      const CGFloat top = lines_.empty() ? 0 : y + lineSpacing;
      // The limits are checked before a line is stored. The first line stays even when it is
      // taller than maxHeight, and the small tolerance absorbs rounding: at 20 per line and a
      // maxHeight of 40, the second line ends at 40 and stays, the third would end at 60 and stops
      // the layout.
      if ((maxLines > 0 && static_cast<int64_t>(lines_.size()) >= maxLines) ||
          (bounded && !lines_.empty() && top + line.height > maxHeight + 0.001)) {
        stopped = true;
        // What did not fit ends the last visible line with an ellipsis.
        if (truncate && !lines_.empty()) {
          // From where the last line starts in the text, so the spaces it
          // wrapped at stay between their words.
          Line& last = lines_.back();
          // Runs to the end of the whole text, not just the paragraph, so the elided line can go
          // on with words from later paragraphs.
          const QString rest = all.mid(last.source);
          QFontMetricsF fm(qFont(*last.spans.front().font), measureDevice());
          const Qt::TextElideMode elide = mode == NSLineBreakMode::ByTruncatingHead     ? Qt::ElideLeft
                                          : mode == NSLineBreakMode::ByTruncatingMiddle ? Qt::ElideMiddle
                                                                                         : Qt::ElideRight;
          QString simplified = rest;
          // A newline would have no meaning inside the single line being rebuilt.
          simplified.replace(QChar('\n'), QChar(' '));
          last.text = fm.elidedText(simplified, elide, lineWidth);
          // "One\nTwo" held to one line that has room for both words comes back from Qt as "One
          // Two", unmarked. Its last character gives way, leaving "One Tw" and the ellipsis.
          if (!last.text.endsWith(QChar(0x2026)) && elide == Qt::ElideRight) {
            // The text fits the width but more lines were cut: mark it anyway.
            QString t = simplified.left(std::max<qsizetype>(0, last.text.size() - 1));
            while (!t.isEmpty() && fm.horizontalAdvance(t + QChar(0x2026)) > lineWidth) t.chop(1);
            last.text = t + QChar(0x2026);
          }
          // The old spans no longer match the new text, so the whole line takes the font and
          // colour of its first span and drops background and underline.
          last.spans = {Span{0, static_cast<int>(last.text.size()), last.spans.front().font,
                             last.spans.front().color, nullptr, false, false}};
          last.width = std::min<CGFloat>(fm.horizontalAdvance(last.text), lineWidth);
        }
        // Leaves the line loop only; stopped ends the paragraph loop after endLayout has run.
        break;
      }
      // Trailing spaces of a wrapped line take no room.
      while (length > 0 && paragraph.at(start + length - 1).isSpace()) --length;
      line.text = paragraph.mid(start, length);
      // Counted in the whole text rather than the paragraph, since truncation reads on from here.
      line.source = paragraphStart + start;
      line.spans = spansIn(paragraphStart + start, length);
      // Taken between cursor positions, so the trimmed spaces don't push centred or right-aligned
      // text aside.
      line.width = length > 0 ? qline.cursorToX(start + length) - qline.cursorToX(start) : 0;
      line.top = top;
      y = top + line.height;
      lines_.push_back(std::move(line));
    }
    layout.endLayout();
    // Stops here when no newline was left; otherwise the next paragraph starts just after it.
    if (paragraphEnd >= all.size()) break;
    paragraphStart = paragraphEnd + 1;
  }
  // Measured at the end: truncating may change the last line.
  CGFloat maxWidth = 0;
  for (const auto& line : lines_) maxWidth = std::max(maxWidth, line.width);
  size_ = {maxWidth, y};
}

void TextLayout::draw(QPainter& painter, CGRect rect) const {
  const QPaintDevice* device = painter.device();
  for (const auto& line : lines_) {
    // Each line is laid out again for the painter's device, whose resolution may differ from the
    // measuring one. Wrapping is off and the width huge, so the breaks made by build stand.
    QTextLayout layout(line.text, qFont(*line.spans.front().font, device), const_cast<QPaintDevice*>(device));
    layout.setFormats(qFormats(line.spans, device, defaults_.color));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine qline = layout.createLine();
    if (qline.isValid()) qline.setLineWidth(1e9);
    layout.endLayout();
    CGFloat x = rect.origin.x;
    // Uses the measured width: a 60 wide line in a 100 wide rectangle starts 20 in when centred
    // and 40 in when right-aligned. Other alignments start at the left edge.
    if (alignment_ == NSTextAlignment::Center) x += (rect.size.width - line.width) / 2;
    if (alignment_ == NSTextAlignment::Right) x += rect.size.width - line.width;
    layout.draw(&painter, QPointF(x, rect.origin.y + line.top));
  }
}

}  // namespace zv::detail
