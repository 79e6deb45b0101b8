/*
 * Draws Quartz-style calls through a QPainter onto a QImage. The graphics state (CTM, colours,
 * pen, blend mode) sits in the context and reaches the painter just before something is drawn,
 * while the clip lives only in the painter, so saving and restoring must move both together. The
 * current path is collected in device space: each point is mapped by the CTM in force when it is
 * added, and later CTM changes leave it where it is. Fills use that device path directly, strokes
 * map it back to user space first, and images are either copied pixel for pixel or resampled.
 */
#include "platform/quartz/CGContext.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/foundation/detail/QtApplication.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/QtBridge.h"

using zv::detail::CGContextState;
using zv::detail::toQColor;

namespace {

// A bitmap is capped in each side and in area; larger asks get a lower scale.
constexpr int kMaxPixels = 16384;
// 16,777,216 pixels, for example 4096 x 4096; at four bytes a pixel that is 64 MiB.
constexpr double kMaxArea = 16.0 * 1024 * 1024;

// The switch has no default, so a value outside the listed modes falls through to plain
// source-over.
QPainter::CompositionMode toComposition(CGBlendMode m) {
  switch (m) {
    case CGBlendMode::normal: return QPainter::CompositionMode_SourceOver;
    case CGBlendMode::multiply: return QPainter::CompositionMode_Multiply;
    case CGBlendMode::screen: return QPainter::CompositionMode_Screen;
    case CGBlendMode::overlay: return QPainter::CompositionMode_Overlay;
    case CGBlendMode::darken: return QPainter::CompositionMode_Darken;
    case CGBlendMode::lighten: return QPainter::CompositionMode_Lighten;
    case CGBlendMode::clear: return QPainter::CompositionMode_Clear;
    case CGBlendMode::copy: return QPainter::CompositionMode_Source;
    case CGBlendMode::sourceIn: return QPainter::CompositionMode_SourceIn;
    case CGBlendMode::sourceOut: return QPainter::CompositionMode_SourceOut;
    case CGBlendMode::sourceAtop: return QPainter::CompositionMode_SourceAtop;
    case CGBlendMode::destinationOver: return QPainter::CompositionMode_DestinationOver;
    case CGBlendMode::destinationIn: return QPainter::CompositionMode_DestinationIn;
    case CGBlendMode::destinationOut: return QPainter::CompositionMode_DestinationOut;
    case CGBlendMode::destinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case CGBlendMode::xOR: return QPainter::CompositionMode_Xor;
    case CGBlendMode::plusLighter: return QPainter::CompositionMode_Plus;
  }
  return QPainter::CompositionMode_SourceOver;
}

// The gate of the calls that draw or change state: it gives null for a null context and for one
// whose painter is not running (an empty bitmap, or pixels already taken), and callers then do
// nothing.
CGContextState* st(CGContextRef c) {
  if (!c) return nullptr;
  CGContextState& s = c->state();
  return s.painter.isActive() ? &s : nullptr;
}

// Maps a user-space point to device space with the CTM as it is now; path points are stored in
// this form.
QPointF user(CGContextState& s, double x, double y) { return s.g.ctm.map(QPointF(x, y)); }

// Appends a user-space CGPath built by f to the context path, joined to the current point.
template <class F>
void appendUser(CGContextState& s, F build) {
  // The piece is built in user space, where arcs are true circles, and mapped afterwards, so a CTM
  // with unequal scales turns them into ellipses.
  CGPath tmp;
  bool invertible = false;
  const QTransform inv = s.g.ctm.inverted(&invertible);
  // Without an inverse the current point cannot be expressed in user space; the path stays
  // unchanged.
  if (!invertible) return;
  if (s.hasCurrentPoint) {
    const QPointF u = inv.map(s.current);
    // Starting the piece at the current point lets the builder relate its geometry to it, as a
    // tangent arc must.
    tmp.moveTo({u.x(), u.y()});
  }
  build(tmp);
  if (tmp.isEmpty()) return;
  const QPainterPath dev = s.g.ctm.map(zv::detail::toQPainterPath(tmp));
  if (s.hasCurrentPoint) {
    // The piece already begins at the current point, so the join adds no visible line; addPath
    // here would start a separate subpath and break the outline.
    s.path.connectPath(dev);
  } else {
    s.path.addPath(dev);
    // With no current point the piece opens a subpath of its own, and its first point is where a
    // later close returns to.
    s.subpathStart = user(s, tmp.elements().front().points[0].x, tmp.elements().front().points[0].y);
  }
  const CGPoint cp = tmp.currentPoint();
  s.current = user(s, cp.x, cp.y);
  s.hasCurrentPoint = true;
}

void resetPath(CGContextState& s) {
  s.path = QPainterPath();
  s.hasCurrentPoint = false;
}

// Copies the graphics state into the painter. The setters only change s.g, and clipping code
// leaves the painter with an identity transform, so this must run after both and right before
// drawing. It does not touch the clip.
void setupPainter(CGContextState& s, const QTransform& t) {
  s.painter.setTransform(t);
  s.painter.setOpacity(std::clamp(s.g.alpha, 0.0, 1.0));
  s.painter.setRenderHint(QPainter::Antialiasing, s.g.antialias && s.g.allowsAntialias);
  s.painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  s.painter.setCompositionMode(toComposition(s.g.blend));
}

// Builds the pen in user-space units; strokeDevicePath lets the painter's transform scale it.
QPen makePen(const CGContextState& s) {
  QPen pen(QBrush(toQColor(s.g.stroke)), s.g.lineWidth);
  pen.setCapStyle(s.g.cap == CGLineCap::round ? Qt::RoundCap : s.g.cap == CGLineCap::square ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(s.g.join == CGLineJoin::round   ? Qt::RoundJoin
                   : s.g.join == CGLineJoin::bevel ? Qt::BevelJoin
                                                   : Qt::SvgMiterJoin);
  pen.setMiterLimit(s.g.miterLimit / 2);
  if (!s.g.dash.empty()) {
    // Qt measures dashes in pen widths, not in units of length: with a line width of 2, lengths
    // {4, 2} become {2, 1}. A zero width divides by 1 instead.
    const double w = s.g.lineWidth > 0 ? s.g.lineWidth : 1;
    QList<qreal> pattern;
    bool any = false;
    for (CGFloat l : s.g.dash) {
      pattern << std::max(0.0, l) / w;
      any = any || l > 0;
    }
    // Qt needs dash and gap in pairs, so an odd list is repeated once: {1, 2, 3} becomes {1, 2, 3,
    // 1, 2, 3}. The copy avoids appending the list to itself while it grows.
    if (pattern.size() % 2) pattern += QList<qreal>(pattern);
    // A list with no positive length would draw nothing but zero dashes; the pen stays solid
    // instead.
    if (any) {
      pen.setDashPattern(pattern);
      pen.setDashOffset(s.g.dashPhase / w);
    }
  }
  return pen;
}

// Adds the user-space rectangle, mapped to device space, as a closed subpath.
void addDeviceRect(const CGContextState& s, QPainterPath& path, CGRect r) {
  // Mapped as a polygon, since a rotated or skewed rectangle is no longer a QRectF.
  path.addPolygon(s.g.ctm.map(QPolygonF(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height))));
  path.closeSubpath();
}

// Expects a path already in device space, hence the identity transform. The path is taken by value
// so that setting the fill rule leaves the caller's copy alone.
void fillDevicePath(CGContextState& s, QPainterPath path, bool evenOdd) {
  // A clear colour paints nothing in normal drawing, but copy and clear still change the pixels
  // underneath and must go on.
  if (CGColorIsClear(s.g.fill) && s.g.blend != CGBlendMode::copy && s.g.blend != CGBlendMode::clear) return;
  path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  setupPainter(s, QTransform());
  s.painter.fillPath(path, toQColor(s.g.fill));
}

void strokeDevicePath(CGContextState& s, const QPainterPath& path) {
  if (CGColorIsClear(s.g.stroke) && s.g.blend != CGBlendMode::copy && s.g.blend != CGBlendMode::clear) return;
  bool invertible = false;
  const QTransform inv = s.g.ctm.inverted(&invertible);
  if (!invertible) return;
  setupPainter(s, s.g.ctm);
  s.painter.strokePath(inv.map(path), makePen(s));
}

QRectF deviceRect(const CGContextState& s) { return QRectF(0, 0, s.image.width(), s.image.height()); }

// The area to paint in user space: the device (or the clip) mapped back.
QRectF userPaintArea(CGContextState& s, const QTransform& inv) {
  QRectF dev = deviceRect(s);
  if (s.painter.hasClipping()) {
    // clipBoundingRect answers in the painter's current coordinates; with the identity transform
    // those are device pixels. The transform is left that way, so callers run setupPainter before
    // they draw.
    s.painter.setTransform(QTransform());
    dev = dev.intersected(s.painter.clipBoundingRect());
  }
  // One user unit is added on each side so that rounding in the inverse mapping leaves no
  // unpainted edge.
  return inv.mapRect(dev).adjusted(-1, -1, 1, 1);
}

// Reads a location for every colour, so the gradient must hold at least as many locations as
// colours.
QGradientStops stopsOf(const CGGradient& g) {
  QGradientStops stops;
  for (size_t i = 0; i < g.colors.size(); ++i) stops.append({g.locations[i], toQColor(g.colors[i])});
  return stops;
}

}  // namespace

namespace zv::detail {

// Lends the context's painter to code that draws with Qt directly, with the CTM, alpha and blend
// mode already applied. The context must not be null. The save here is paired with the restore in
// the destructor, so changes the borrower makes to the painter end with this object.
NativePainter::NativePainter(CGContextRef ctx) : painter_(&ctx->state().painter), ctx_(ctx) {
  CGContextState& s = ctx->state();
  painter_->save();
  if (painter_->isActive()) setupPainter(s, s.g.ctm);
}

NativePainter::~NativePainter() { painter_->restore(); }

QColor NativePainter::fillColor() const { return toQColor(ctx_->state().g.fill); }

void ensureGuiApplication() { ensureQtApplication(); }

// The painter must have a transform that keeps pixels one to one, as the callers here ensure by
// setting the identity. Both smoothing hints are off for the copy, so pixels arrive unchanged, and
// are then put back as found.
void drawPixelsAligned(QPainter& painter, QPoint at, const QImage& image) {
  const bool antialias = painter.testRenderHint(QPainter::Antialiasing);
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(at, image);
  painter.setRenderHint(QPainter::Antialiasing, antialias);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace zv::detail

CGContext::CGContext() : state_(std::make_unique<CGContextState>()) {}

CGContext::~CGContext() {
  // Painting has to end while the image still exists; doing it here avoids relying on the order in
  // which the state's members are destroyed.
  if (state_->painter.isActive()) state_->painter.end();
}

std::shared_ptr<CGContext> CGContext::createBitmap(CGSize size, CGFloat scale) {
  return zv::detail::createBitmapReusing(size, scale, QImage());
}

namespace zv::detail {

struct ContextFactory {
  // std::make_shared would construct from inside the library and so need a public constructor; new
  // needs only this struct to have access.
  static std::shared_ptr<CGContext> make() { return std::shared_ptr<CGContext>(new CGContext); }
};

// Makes a clear bitmap of size points, in the given pixel buffer when that fits, else in one from
// spare, else in a new one. The scale may come out lower than asked, so callers should read it
// back from the context.
std::shared_ptr<CGContext> createBitmapReusing(CGSize size, CGFloat scale, QImage recycled, QImage (*spare)(int, int)) {
  // Starts without an image or a running painter. A size with no pixels stays that way, and calls
  // that go through st() then do nothing.
  auto c = makeContext(QImage(), 1);
  // Written as a negated comparison so that NaN is caught along with zero and negative scales.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  CGContextState& s = c->state();
  // Negative, infinite and NaN sides count as zero, which leads to a context without pixels.
  const double rw = std::isfinite(size.width) ? std::max(0.0, size.width) : 0;
  const double rh = std::isfinite(size.height) ? std::max(0.0, size.height) : 0;
  // Shrink the scale of a bitmap that would be too large in a side or in area.
  if (rw * scale > kMaxPixels) scale *= kMaxPixels / (rw * scale);
  if (rh * scale > kMaxPixels) scale *= kMaxPixels / (rh * scale);
  // Both sides shrink by the square root of the excess. For 10000 x 10000 points at scale 2, the
  // side limit first lowers the scale to 1.6384 (16384 pixels a side); the area is then 16 times
  // too large, so the scale is divided by 4 to 0.4096, giving 4096 x 4096.
  if (rw * rh * scale * scale > kMaxArea) scale *= std::sqrt(kMaxArea / (rw * rh * scale * scale));
  // Rounds up so that a partly covered last pixel is kept: 33.3 points at scale 2 are 66.6, so 67
  // pixels. The small subtraction stops rounding noise such as 100.0000001 from adding a pixel.
  auto px = [&](double v) { return static_cast<int>(std::min<double>(kMaxPixels, std::ceil(v * scale - 1e-6))); };
  s.scale = scale;
  // Keeps the size asked for in points, even when the pixels were rounded up or the scale was
  // lowered.
  s.pointSize = {rw, rh};
  const int w = px(rw), h = px(rh);
  s.g.ctm = QTransform::fromScale(scale, scale);
  if (w > 0 && h > 0) {
    // spare is asked only when the first buffer does not fit, and what it returns goes through the
    // same checks below.
    if ((recycled.width() != w || recycled.height() != h) && spare) recycled = spare(w, h);
    // The format counts as well as the size, since a reused buffer is taken without conversion.
    if (recycled.width() == w && recycled.height() == h && recycled.format() == QImage::Format_ARGB32_Premultiplied) {
      s.image = std::move(recycled);
    } else {
      s.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    }
    // Needed on both ways here: a reused buffer holds its old picture, and a new QImage holds
    // uninitialised memory.
    s.image.fill(Qt::transparent);
    // The painter keeps the address of s.image, so the buffer must be in its final place before
    // this.
    s.painter.begin(&s.image);
  }
  return c;
}

// Wraps an existing image so that drawing goes on top of it. A null image gives a context whose
// painter never starts here.
std::shared_ptr<CGContext> makeContext(QImage image, double scale) {
  auto c = ContextFactory::make();
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  CGContextState& s = c->state();
  s.scale = scale;
  s.g.ctm = QTransform::fromScale(scale, scale);
  if (!image.isNull()) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The point size follows from the pixels: 200 pixels at scale 2 are 100 points.
    s.pointSize = {image.width() / scale, image.height() / scale};
    s.image = std::move(image);
    s.painter.begin(&s.image);
  }
  return c;
}

// Ends painting first, because an image must not be moved away beneath a running painter.
// Afterwards st() gives null for this context, so further drawing is ignored.
QImage takePixels(CGContext& ctx) {
  CGContextState& s = ctx.state();
  if (s.painter.isActive()) s.painter.end();
  return std::move(s.image);
}

// Hands the pixels over without the copy that CGContext::makeImage makes, at the price of ending
// the context's drawing.
CGImageRef takeImage(CGContext& ctx) {
  const double scale = ctx.scale();
  return makeImage(takePixels(ctx), scale);
}

}  // namespace zv::detail

CGSize CGContext::pointSize() const { return state_->pointSize; }
CGFloat CGContext::scale() const { return state_->scale; }
size_t CGContext::pixelWidth() const { return static_cast<size_t>(state_->image.width()); }
size_t CGContext::pixelHeight() const { return static_cast<size_t>(state_->image.height()); }

CGImageRef CGContext::makeImage() const {
  if (state_->image.isNull()) return nullptr;
  // A deep copy, since the painter goes on writing to the original and the finished image must not
  // change with it.
  return zv::detail::makeImage(state_->image.copy(), state_->scale);
}

// Saves to two stacks at once: s->stack for the graphics state and the painter's own for the clip.
// The current path belongs to neither and survives a restore.
void CGContextSaveGState(CGContextRef c) {
  if (auto* s = st(c)) {
    s->stack.push_back(s->g);
    s->painter.save();
  }
}

void CGContextRestoreGState(CGContextRef c) {
  // A restore without a matching save is ignored, which keeps the two stacks at the same depth.
  if (auto* s = st(c); s && !s->stack.empty()) {
    s->g = s->stack.back();
    s->stack.pop_back();
    s->painter.restore();
  }
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  // Qt multiplies row vectors, so the new step goes on the left to act before the existing CTM:
  // after a scale of 2, a translation by 10 moves the origin by 20 pixels. The other CTM calls
  // follow the same order.
  if (auto* s = st(c)) s->g.ctm = QTransform::fromTranslate(tx, ty) * s->g.ctm;
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (auto* s = st(c)) s->g.ctm = QTransform::fromScale(sx, sy) * s->g.ctm;
}
void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  if (auto* s = st(c)) {
    const double co = std::cos(angle), si = std::sin(angle);
    // The angle is in radians, and a positive one turns the x axis towards the y axis.
    s->g.ctm = QTransform(co, si, -si, co, 0, 0) * s->g.ctm;
  }
}
void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (auto* s = st(c)) s->g.ctm = zv::detail::toQTransform(t) * s->g.ctm;
}
// Reads the state without asking for a running painter. The result includes the bitmap's scale, so
// a fresh context at scale 2 reports 2 on the diagonal.
CGAffineTransform CGContextGetCTM(CGContextRef c) {
  if (!c) return CGAffineTransformIdentity;
  const QTransform& t = c->state().g.ctm;
  return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

void CGContextSetAlpha(CGContextRef c, CGFloat a) {
  if (auto* s = st(c)) s->g.alpha = std::clamp(a, 0.0, 1.0);
}
void CGContextSetBlendMode(CGContextRef c, CGBlendMode m) {
  if (auto* s = st(c)) s->g.blend = m;
}
void CGContextSetShouldAntialias(CGContextRef c, bool on) {
  if (auto* s = st(c)) s->g.antialias = on;
}
void CGContextSetAllowsAntialiasing(CGContextRef c, bool on) {
  if (auto* s = st(c)) s->g.allowsAntialias = on;
}
void CGContextSetLineWidth(CGContextRef c, CGFloat w) {
  // Infinite and NaN widths leave the old width in place; negative ones become 0.
  if (auto* s = st(c); s && std::isfinite(w)) s->g.lineWidth = std::max(0.0, w);
}
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  if (auto* s = st(c)) s->g.cap = cap;
}
void CGContextSetLineJoin(CGContextRef c, CGLineJoin j) {
  if (auto* s = st(c)) s->g.join = j;
}
void CGContextSetMiterLimit(CGContextRef c, CGFloat l) {
  if (auto* s = st(c)) s->g.miterLimit = l;
}
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count) {
  if (auto* s = st(c)) {
    // A null pointer gives an empty range whatever the count, which clears the dash and makes
    // lines solid again.
    s->g.dash.assign(lengths, lengths ? lengths + count : lengths);
    s->g.dashPhase = phase;
  }
}
void CGContextSetFillColorWithColor(CGContextRef c, CGColor color) {
  if (auto* s = st(c)) s->g.fill = color;
}
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColor color) {
  if (auto* s = st(c)) s->g.stroke = color;
}
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  CGContextSetFillColorWithColor(c, {r, g, b, a});
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  CGContextSetStrokeColorWithColor(c, {r, g, b, a});
}
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a) {
  CGContextSetFillColorWithColor(c, {gray, gray, gray, a});
}
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat a) {
  CGContextSetStrokeColorWithColor(c, {gray, gray, gray, a});
}

void CGContextBeginPath(CGContextRef c) {
  if (auto* s = st(c)) resetPath(*s);
}
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  if (auto* s = st(c)) {
    // Remembers the start of the subpath as well, so that closing can return the current point to
    // it.
    s->current = s->subpathStart = user(*s, x, y);
    s->path.moveTo(s->current);
    s->hasCurrentPoint = true;
  }
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  // A line needs a point to start from; without one the call is ignored, as are the curve calls
  // below.
  if (auto* s = st(c); s && s->hasCurrentPoint) {
    s->current = user(*s, x, y);
    s->path.lineTo(s->current);
  }
}
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
  if (auto* s = st(c); s && s->hasCurrentPoint) {
    s->current = user(*s, x, y);
    s->path.cubicTo(user(*s, cp1x, cp1y), user(*s, cp2x, cp2y), s->current);
  }
}
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
  if (auto* s = st(c); s && s->hasCurrentPoint) {
    s->current = user(*s, x, y);
    s->path.quadTo(user(*s, cpx, cpy), s->current);
  }
}
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
  // The arc goes through appendUser, so it continues the current subpath when there is one.
  if (auto* s = st(c)) appendUser(*s, [&](CGPath& p) { p.addArc({x, y}, radius, startAngle, endAngle, clockwise != 0); });
}
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
  // The arc is tangent to the line from the current point to (x1, y1), so it has no meaning
  // without a current point.
  if (auto* s = st(c); s && s->hasCurrentPoint) appendUser(*s, [&](CGPath& p) { p.addArcToPoint({x1, y1}, {x2, y2}, radius); });
}
void CGContextAddRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    CGPath p;
    p.addRect(r);
    // Added as a subpath of its own, without a line from the previous point; the rectangle's
    // minimum corner becomes the new current point.
    s->path.addPath(s->g.ctm.map(zv::detail::toQPainterPath(p)));
    s->current = s->subpathStart = user(*s, CGRectGetMinX(r), CGRectGetMinY(r));
    s->hasCurrentPoint = true;
  }
}
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count) {
  for (size_t i = 0; rects && i < count; ++i) CGContextAddRect(c, rects[i]);
}
void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count) {
  if (!points || count == 0) return;
  // The first point starts a new subpath, so the lines are not joined to what came before.
  CGContextMoveToPoint(c, points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i) CGContextAddLineToPoint(c, points[i].x, points[i].y);
}
void CGContextAddEllipseInRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    CGPath p;
    p.addEllipseInRect(r);
    s->path.addPath(s->g.ctm.map(zv::detail::toQPainterPath(p)));
    // The current point becomes the middle of the right edge, at angle zero of the ellipse.
    s->current = s->subpathStart = user(*s, CGRectGetMaxX(r), CGRectGetMidY(r));
    s->hasCurrentPoint = true;
  }
}
void CGContextAddPath(CGContextRef c, const CGPathRef& path) {
  if (auto* s = st(c); s && path && !path->isEmpty()) {
    s->path.addPath(s->g.ctm.map(zv::detail::toQPainterPath(*path)));
    const CGPoint cp = path->currentPoint();
    // Later lines continue from the end of the added path.
    s->current = user(*s, cp.x, cp.y);
    s->hasCurrentPoint = true;
  }
}
void CGContextClosePath(CGContextRef c) {
  if (auto* s = st(c); s && s->hasCurrentPoint) {
    s->path.closeSubpath();
    // Closing moves the current point back to the start, so a following line leaves from there.
    s->current = s->subpathStart;
  }
}
bool CGContextIsPathEmpty(CGContextRef c) {
  auto* s = st(c);
  return !s || s->path.elementCount() == 0;
}
CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
  auto* s = st(c);
  if (!s || !s->hasCurrentPoint) return CGPointZero;
  // Mapped back by the CTM of now, not the one the point was added under: a point added at (10,
  // 10) with the identity reads as (5, 5) after scaling by 2.
  const QPointF u = s->g.ctm.inverted().map(s->current);
  return {u.x(), u.y()};
}
CGRect CGContextGetPathBoundingBox(CGContextRef c) {
  auto* s = st(c);
  if (!s || s->path.elementCount() == 0) return CGRectZero;
  // The path itself is mapped back before it is measured; mapping back a device-space box would
  // give too large a result under a rotation.
  const QRectF r = s->g.ctm.inverted().map(s->path).boundingRect();
  return CGRectMake(r.x(), r.y(), r.width(), r.height());
}
// Returns the path in the present user space and leaves the context's own in place. Without a
// usable context the result is an empty path, not null.
CGPathRef CGContextCopyPath(CGContextRef c) {
  auto* s = st(c);
  auto out = std::make_shared<CGPath>();
  if (!s) return out;
  const QPainterPath u = s->g.ctm.inverted().map(s->path);
  for (int i = 0; i < u.elementCount(); ++i) {
    const auto e = u.elementAt(i);
    if (e.isMoveTo()) {
      out->moveTo({e.x, e.y});
    } else if (e.isLineTo()) {
      out->lineTo({e.x, e.y});
    } else if (e.isCurveTo() && i + 2 < u.elementCount()) {
      // Qt stores a cubic as three elements in a row: the first control point, the second, and the
      // end point. The two extra ones are read here and then skipped.
      const auto c2 = u.elementAt(i + 1), p = u.elementAt(i + 2);
      out->curveTo({e.x, e.y}, {c2.x, c2.y}, {p.x, p.y});
      i += 2;
    }
  }
  return out;
}

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  auto* s = st(c);
  if (!s) return;
  const QPainterPath path = s->path;
  // The path is used up by drawing, even when the colour is clear and nothing appears; the copy
  // above is what gets drawn.
  resetPath(*s);
  if (path.elementCount() == 0) return;
  switch (mode) {
    case CGPathDrawingMode::fill: fillDevicePath(*s, path, false); break;
    case CGPathDrawingMode::eoFill: fillDevicePath(*s, path, true); break;
    case CGPathDrawingMode::stroke: strokeDevicePath(*s, path); break;
    case CGPathDrawingMode::fillStroke:
      // The fill goes first so that the inner half of the stroke lies on top of it.
      fillDevicePath(*s, path, false);
      strokeDevicePath(*s, path);
      break;
    case CGPathDrawingMode::eoFillStroke:
      fillDevicePath(*s, path, true);
      strokeDevicePath(*s, path);
      break;
  }
}
void CGContextFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextEOFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathEOFill); }
void CGContextStrokePath(CGContextRef c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    // Uses a path of its own, so the context's current path is neither drawn nor lost.
    QPainterPath p;
    addDeviceRect(*s, p, r);
    fillDevicePath(*s, p, false);
  }
}
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count) {
  for (size_t i = 0; rects && i < count; ++i) CGContextFillRect(c, rects[i]);
}
void CGContextStrokeRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    QPainterPath p;
    addDeviceRect(*s, p, r);
    strokeDevicePath(*s, p);
  }
}
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect r, CGFloat width) {
  if (auto* s = st(c)) {
    const CGFloat old = s->g.lineWidth;
    s->g.lineWidth = std::max(0.0, width);
    CGContextStrokeRect(c, r);
    // The old width is put back by hand, which spares a full state save.
    s->g.lineWidth = old;
  }
}
void CGContextClearRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    const CGBlendMode old = s->g.blend;
    s->g.blend = CGBlendMode::clear;
    setupPainter(*s, s->g.ctm);
    // Overrides the context's alpha, since a partial opacity would clear the pixels only in part.
    s->painter.setOpacity(1);
    s->painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), Qt::transparent);
    s->g.blend = old;
  }
}
void CGContextFillEllipseInRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    CGPath p;
    p.addEllipseInRect(r);
    fillDevicePath(*s, s->g.ctm.map(zv::detail::toQPainterPath(p)), false);
  }
}
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    CGPath p;
    p.addEllipseInRect(r);
    strokeDevicePath(*s, s->g.ctm.map(zv::detail::toQPainterPath(p)));
  }
}
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count) {
  if (auto* s = st(c); s && points) {
    QPainterPath p;
    // Points are taken in pairs and an odd last one is ignored: 5 points make 2 segments. Writing
    // the test as i + 1 < count also keeps a count of 0 from wrapping round.
    for (size_t i = 0; i + 1 < count; i += 2) {
      p.moveTo(user(*s, points[i].x, points[i].y));
      p.lineTo(user(*s, points[i + 1].x, points[i + 1].y));
    }
    strokeDevicePath(*s, p);
  }
}

namespace {
// Narrows the clip by a device-space path. The first clip replaces, later ones intersect, so the
// visible area only shrinks until a restore brings the wider one back. The painter is left with
// the identity transform.
void clipDevice(CGContextState& s, QPainterPath path, bool evenOdd) {
  path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  s.painter.setTransform(QTransform());
  s.painter.setClipPath(path, s.painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}
}  // namespace

void CGContextClip(CGContextRef c) {
  if (auto* s = st(c)) {
    clipDevice(*s, s->path, false);
    // Clipping uses up the path, as drawing does.
    resetPath(*s);
  }
}
void CGContextEOClip(CGContextRef c) {
  if (auto* s = st(c)) {
    clipDevice(*s, s->path, true);
    resetPath(*s);
  }
}
void CGContextClipToRect(CGContextRef c, CGRect r) {
  if (auto* s = st(c)) {
    QPainterPath p;
    addDeviceRect(*s, p, r);
    clipDevice(*s, p, false);
  }
}
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count) {
  if (auto* s = st(c); s && rects) {
    // The rectangles go into one path so that the clip is their union; clipping to them one by one
    // would leave only their overlap.
    QPainterPath p;
    for (size_t i = 0; i < count; ++i) {
      addDeviceRect(*s, p, rects[i]);
    }
    clipDevice(*s, p, false);
  }
}
CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  auto* s = st(c);
  if (!s) return CGRectZero;
  QRectF dev = deviceRect(*s);
  if (s->painter.hasClipping()) {
    // With the identity transform the clip's bounds come back in device pixels, to match dev; the
    // result is mapped to user space afterwards.
    s->painter.setTransform(QTransform());
    dev = dev.intersected(s->painter.clipBoundingRect());
  }
  const QRectF u = s->g.ctm.inverted().mapRect(dev);
  return CGRectMake(u.x(), u.y(), u.width(), u.height());
}

namespace {

// Where pixels drawn into target under ctm land one to one on whole device
// pixels: the device pixel of their top left corner.
std::optional<QPoint> alignedOrigin(const QTransform& ctm, const QRectF& target, QSize pixels) {
  // A mirroring scale (negative) must not take the copy: mapRect loses the flip.
  if (ctm.type() > QTransform::TxScale || !(ctm.m11() > 0) || !(ctm.m22() > 0)) return std::nullopt;
  // For example, a 20 x 10 target at (5, 5) under scale 2 covers 40 x 20 device pixels from (10,
  // 10), so a 40 x 20 picture can be copied there. At x = 5.25 the corner falls on 10.5 and the
  // picture has to be resampled.
  const QRectF dev = ctm.mapRect(target);
  const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
  if (std::fabs(dev.width() - pixels.width()) < 1e-6 && std::fabs(dev.height() - pixels.height()) < 1e-6 && whole(dev.x()) &&
      whole(dev.y()))
    return QPoint(static_cast<int>(std::lround(dev.x())), static_cast<int>(std::lround(dev.y())));
  return std::nullopt;
}

// In a window's frames, a large picture that is mostly clear (a faint ring
// drawn in a view the size of the screen) and only scaled is resampled only
// where it holds something: its pieces (see drawnPieces) tile the part of
// the picture that matters, and each device pixel is drawn by the piece its
// sample falls in, which reaches a pixel further for the smoothing, so it
// reads the picture round it as the whole drawing would. A pixel whose
// sample falls in no piece would have stayed as it is (its picture pixels
// all clear). Answers whether it drew.
bool drawResampledPieces(CGContextState& s, const QRectF& target, const QImage& pixels, const CGImage& image) {
  constexpr qint64 kSmallest = 256 * 256;
  const QTransform& ctm = s.g.ctm;
  const qint64 all = static_cast<qint64>(pixels.width()) * pixels.height();
  // Small pictures gain too little from being split, and under a rotation the pieces would no
  // longer be upright rectangles of device pixels.
  if (all < kSmallest || ctm.type() > QTransform::TxScale) return false;
  // Device pixels per picture pixel, and where the picture's corner lies.
  const double sx = target.width() / pixels.width() * ctm.m11(), sy = target.height() / pixels.height() * ctm.m22();
  // Turns down shrinking below half size, and also mirrored or NaN scales, which fail the same
  // comparison.
  if (!(sx >= 0.5) || !(sy >= 0.5)) return false;
  const auto& pieces = zv::detail::drawnPieces(image);
  qint64 area = 0;
  for (const QRect& p : pieces) area += static_cast<qint64>(p.width()) * p.height();
  // When the pieces cover more than half of the picture, splitting saves too little. Up to this
  // point the painter is untouched, so the caller can still draw the whole with its setup intact.
  if (area * 2 > all) return false;
  const QPointF corner = ctm.map(target.topLeft());
  // The first device pixel whose sample lies at or past picture coordinate c.
  const auto firstX = [&](double c) { return static_cast<int>(std::ceil(c * sx + corner.x() - 0.5)); };
  // Device pixel i is sampled at i + 0.5, hence the half. With a scale of 1.5 and the corner at
  // 0.25, coordinate 10 lies at 15.25; pixel 14 samples at 14.5, before it, so the answer is 15.
  const auto firstY = [&](double c) { return static_cast<int>(std::ceil(c * sy + corner.y() - 0.5)); };
  // User units per picture pixel, used to place each source rectangle inside target.
  const double ux = target.width() / pixels.width(), uy = target.height() / pixels.height();
  s.painter.setTransform(QTransform());
  // What can be seen, in device pixels, so that pieces outside it are skipped; this relies on the
  // identity transform set just above.
  const QRect shown = s.painter.hasClipping() ? s.painter.clipBoundingRect().toAlignedRect() : QRect(QPoint(0, 0), s.image.size());
  for (const QRect& p : pieces) {
    // QRect's right and bottom are inclusive, hence the + 1 and - 1. Touching pieces compute their
    // shared edge from the same coordinate, so no pixel is drawn twice or left out between them,
    // which would show with partial alpha.
    const QRect device(QPoint(firstX(p.left()), firstY(p.top())), QPoint(firstX(p.right() + 1) - 1, firstY(p.bottom() + 1) - 1));
    if (!device.intersects(shown)) continue;
    // One more picture pixel on each side gives the smoothing its neighbours; the clip below keeps
    // the extra margin from being drawn.
    const QRect source = p.adjusted(-1, -1, 1, 1).intersected(pixels.rect());
    s.painter.save();
    s.painter.setTransform(QTransform());
    // Set before the CTM is applied, because device is in device pixels. The save and restore
    // around each piece keep this clip from narrowing the next one.
    s.painter.setClipRect(device, s.painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    s.painter.setTransform(ctm);
    // The pieces' edges lie outside their device pixels: nothing to smooth.
    s.painter.setRenderHint(QPainter::Antialiasing, false);
    // The target is widened along with the source, so the piece keeps the scale and position it
    // has in the whole picture.
    s.painter.drawImage(QRectF(target.x() + source.x() * ux, target.y() + source.y() * uy, source.width() * ux, source.height() * uy),
                        pixels, source);
    s.painter.restore();
  }
  return true;
}

// Draws pixels resampled into target (user space). image: the picture they
// are (for what is known of it), or null.
void drawResampled(CGContextState& s, const QRectF& target, const QImage& pixels, const CGImage* image) {
  setupPainter(s, s.g.ctm);
  // The pieces keep the opacity and blend mode just set, as they change only the transform, the
  // clip and the antialiasing hint.
  if (s.forScreen && image && drawResampledPieces(s, target, pixels, *image)) return;
  // Counts as 0 when nothing is known of the picture, which keeps the outline smoothed.
  const int clearBorder = s.forScreen && image ? zv::detail::clearBorder(*image) : 0;
  if (s.forScreen) {
    // A picture's outline is smoothed along the way, which Qt does span by
    // span (and, past a hundred spans, on its thread pool). A pixel at the
    // outline takes its colour from the picture's pixels within a pixel (and
    // half a device pixel) of the edge: where those are all clear there is
    // next to nothing to smooth.
    const QTransform toDevice = QTransform::fromScale(target.width() / pixels.width(), target.height() / pixels.height()) * s.g.ctm;
    // The lengths of a picture pixel's two sides in device pixels; the smaller one decides how far
    // the edge reaches into the picture.
    const double narrowest = std::min(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    // At full size a clear border of 2 pixels is enough (1 + ceil(0.5)); at a quarter of the size
    // it takes 3 (1 + ceil(2)). The test for zero guards the division.
    if (narrowest > 0 && clearBorder >= 1 + std::ceil(0.5 / narrowest)) s.painter.setRenderHint(QPainter::Antialiasing, false);
  }
  s.painter.drawImage(target, pixels);
}

}  // namespace

namespace zv::detail {

// Draws a part of a larger picture as if the whole, of size whole, were drawn into r; at is the
// part's offset in pixels. The offset must not be negative and must lie within the whole, since
// the row copy below relies on it.
void drawImagePart(CGContextRef c, CGRect r, const CGImageRef& part, QPoint at, QSize whole) {
  auto* s = st(c);
  if (!s || !part || CGRectIsEmpty(r) || whole.isEmpty()) return;
  r = CGRectStandardize(r);
  const QImage& pixels = qimage(*part);
  const QRectF target(r.origin.x, r.origin.y, r.size.width, r.size.height);
  // Alignment is judged for the whole picture; once that fits, the part's pixel offset can simply
  // be added to the origin.
  if (const auto origin = alignedOrigin(s->g.ctm, target, whole)) {
    setupPainter(*s, QTransform());
    drawPixelsAligned(s->painter, *origin + at, pixels);
    return;
  }
  if (s->forScreen) {
    // User units per pixel of the whole: 200 pixels over 100 units give 0.5, so an offset of 40
    // pixels moves the part by 20 units.
    const double sx = target.width() / whole.width(), sy = target.height() / whole.height();
    drawResampled(*s, QRectF(target.x() + at.x() * sx, target.y() + at.y() * sy, pixels.width() * sx, pixels.height() * sy),
                  pixels, part.get());
    return;
  }
  // Resampled in a picture: from the whole, as it was drawn, pixel for pixel.
  QImage full(whole, QImage::Format_ARGB32_Premultiplied);
  // A new QImage is uninitialised, and the area around the part has to be clear.
  full.fill(Qt::transparent);
  // Rows and columns that would run past the whole are cut off. The factor 4 is the bytes per
  // pixel, so the part must have the same 32-bit premultiplied layout as full.
  for (int y = 0; y < pixels.height() && at.y() + y < whole.height(); ++y)
    std::memcpy(full.scanLine(at.y() + y) + at.x() * 4, pixels.constScanLine(y),
                static_cast<size_t>(std::min(pixels.width(), whole.width() - at.x())) * 4);
  // Passes null because what is known of the part, such as its clear border, does not hold for the
  // assembled picture.
  drawResampled(*s, target, full, nullptr);
}

}  // namespace zv::detail

void CGContextDrawImageUpright(CGContextRef c, CGRect r, const CGImageRef& image) {
  auto* s = st(c);
  if (!s || !image || CGRectIsEmpty(r)) return;
  r = CGRectStandardize(r);
  const QImage& pixels = zv::detail::qimage(*image);
  const QRectF target(r.origin.x, r.origin.y, r.size.width, r.size.height);
  // Pixels that land one to one on whole device pixels are copied, not resampled.
  if (const auto origin = alignedOrigin(s->g.ctm, target, pixels.size())) {
    // The origin is already in device pixels, so the CTM must not be applied again.
    setupPainter(*s, QTransform());
    zv::detail::drawPixelsAligned(s->painter, *origin, pixels);
    return;
  }
  drawResampled(*s, target, pixels, image.get());
}

void CGContextDrawImage(CGContextRef c, CGRect r, const CGImageRef& image) {
  auto* s = st(c);
  if (!s || !image || CGRectIsEmpty(r)) return;
  r = CGRectStandardize(r);
  // Mirrors the picture top to bottom within its own rectangle: for y = 10 and height 20 this is
  // 40, so 10 maps to 30 and 30 to 10. The flip stands left of the CTM and so acts first, in user
  // space.
  const double flipY = 2 * r.origin.y + r.size.height;
  setupPainter(*s, QTransform(1, 0, 0, -1, 0, flipY) * s->g.ctm);
  s->painter.drawImage(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), zv::detail::qimage(*image));
}

void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options) {
  auto* s = st(c);
  if (!s || !gradient || gradient->colors.empty()) return;
  bool invertible = false;
  const QTransform inv = s->g.ctm.inverted(&invertible);
  if (!invertible) return;
  // Taken before the band or circle clips are added, so it covers what the caller's clip leaves
  // visible.
  const QRectF area = userPaintArea(*s, inv);
  QLinearGradient lg(QPointF(start.x, start.y), QPointF(end.x, end.y));
  lg.setStops(stopsOf(*gradient));
  lg.setSpread(QGradient::PadSpread);
  // The restore at the end drops the clip added for this gradient, so the caller's own clip
  // returns.
  s->painter.save();
  const double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
  // With both options set the end colours run on without limit and no band is needed; with start
  // and end at the same point there is no direction to build one from.
  if (len > 0 && (!(options & kCGGradientDrawsBeforeStartLocation) || !(options & kCGGradientDrawsAfterEndLocation))) {
    // Confine to the band between the perpendiculars through start and end.
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // At least as far as the farthest corner of the area is from start, so the open sides of the
    // band lie outside what is painted.
    const double big = std::hypot(area.width(), area.height()) + std::hypot(area.center().x() - start.x, area.center().y() - start.y) + len;
    const double t0 = (options & kCGGradientDrawsBeforeStartLocation) ? -big : 0;
    // For a gradient 100 long with only the after-end option, the band runs from 0 to 100 + big:
    // cut off at the start, open at the end.
    const double t1 = (options & kCGGradientDrawsAfterEndLocation) ? len + big : len;
    QPolygonF band;
    band << QPointF(start.x + ux * t0 + nx * big, start.y + uy * t0 + ny * big)
         << QPointF(start.x + ux * t1 + nx * big, start.y + uy * t1 + ny * big)
         << QPointF(start.x + ux * t1 - nx * big, start.y + uy * t1 - ny * big)
         << QPointF(start.x + ux * t0 - nx * big, start.y + uy * t0 - ny * big);
    QPainterPath bp;
    bp.addPolygon(s->g.ctm.map(band));
    bp.closeSubpath();
    clipDevice(*s, bp, false);
  }
  // Must follow the clipping, which left the identity transform; the area and the gradient's
  // points are in user space.
  setupPainter(*s, s->g.ctm);
  s->painter.fillRect(area, QBrush(lg));
  s->painter.restore();
}

void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius,
                                 CGGradientDrawingOptions options) {
  auto* s = st(c);
  if (!s || !gradient || gradient->colors.empty()) return;
  bool invertible = false;
  const QTransform inv = s->g.ctm.inverted(&invertible);
  if (!invertible) return;
  const QRectF area = userPaintArea(*s, inv);
  startRadius = std::max(0.0, startRadius);
  endRadius = std::max(0.0, endRadius);
  // Qt's focal circle plays the part of the start circle and its centre circle that of the end.
  QRadialGradient rg(QPointF(endCenter.x, endCenter.y), endRadius, QPointF(startCenter.x, startCenter.y), startRadius);
  rg.setStops(stopsOf(*gradient));
  rg.setSpread(QGradient::PadSpread);
  s->painter.save();
  if (!(options & kCGGradientDrawsAfterEndLocation)) {
    QPainterPath outer;
    outer.addEllipse(QPointF(endCenter.x, endCenter.y), endRadius, endRadius);
    // Without the after-end option, nothing outside the end circle may be painted.
    clipDevice(*s, s->g.ctm.map(outer), false);
  }
  if (!(options & kCGGradientDrawsBeforeStartLocation) && startRadius > 0) {
    QPainterPath ring;
    ring.addRect(area);
    ring.addEllipse(QPointF(startCenter.x, startCenter.y), startRadius, startRadius);
    // Under the even-odd rule the rectangle with the circle inside it leaves a hole, which keeps
    // the start colour from filling the inside of the start circle.
    clipDevice(*s, s->g.ctm.map(ring), true);
  }
  setupPainter(*s, s->g.ctm);
  s->painter.fillRect(area, QBrush(rg));
  s->painter.restore();
}
