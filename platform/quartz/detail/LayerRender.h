#pragma once

// Platform-internal: what layer drawing keeps between frames, and the pieces
// that the renderer (CARenderer) shares with renderInContext.

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/quartz/CALayer.h"

namespace zv::detail {

// Kept by each layer, rebuilt only when what it depends on changes.
struct LayerRenderCache {
  // Calls of setNeedsDisplay from outside (not a drawn key's change), and the
  // count the last presentation's pixels were drawn for: the next one reuses
  // them only while the count and every drawn key stay the same.
  uint64_t displayRequests = 0;
  uint64_t drawnForRequests = ~0ull;
  // Changes of everything but the drawn contents (a drawn key, or an
  // animation of drawn keys only, leaves it): while it stays, the screen
  // redraws only the pixels of the contents that differ.
  uint64_t look = 0;
  // What the layer and its sublayers covered (device pixels) in one frame of
  // a renderer, and that frame's number: redrawing a part of that frame skips
  // the subtree where it lies outside the part.
  uint64_t extentFrame = 0;
  QRect subtreeExtent;
  // The bounds with rounded corners, in layer coordinates.
  bool pathValid = false;
  CGRect pathBounds{};
  double pathRadius = 0;
  QPainterPath rounded;
  // The border band (bounds minus bounds inset by the width).
  bool bandValid = false;
  CGRect bandBounds{};
  double bandRadius = 0, bandWidth = 0;
  QPainterPath band;
  // The blurred shadow last drawn, and what it was made from.
  struct Shadow {
    bool valid = false;
    bool filled = false;
    QTransform ctm;
    QSize target;
    const void* shape = nullptr;  // the path it follows, or null for the rounded bounds
    CGRect bounds{};
    double cornerRadius = 0, radius = 0;
    CGSize offset{};
    CGColor color{};
    QImage image;
    QRect area;
  } shadow;
  // A layer whose shadow follows what its subtree draws: the subtree and its
  // shadow drawn together, kept while nothing in the subtree changes.
  struct AlphaShadowGroup {
    uint64_t key = 0;
    QRect area;
    QImage image;
  } alphaGroup;
  // A shape layer's fill and stroke rasterised at one transform, kept while
  // the layer is unchanged.
  struct ShapeRaster {
    uint64_t generation = 0;
    QTransform ctm;
    QRect area;
    QImage image;
  } shape;
  // A rounded background fill at one transform.
  struct RoundedFill {
    QTransform ctm;
    QRect area;
    CGRect bounds{};
    double radius = 0;
    CGColor color{};
    QImage image;
  } roundedFill;
};

struct RenderAccess {
  static uint64_t generation(const CALayer& layer) { return layer.generation_; }
  // The part of a drawing that the layer's contents hold (see CALayer::drawnPart_).
  static const DrawnPart& drawnPart(const CALayer& layer) { return layer.drawnPart_; }
  // A presentation shares its model's.
  static LayerRenderCache& cache(const CALayer& layer);
  // Whether an animation of a key the layer draws runs at this time: the
  // presentation draws and shows, the model waits until it ends.
  static bool drawsFromPresentation(const CALayer& layer, NSTimeInterval now);
  // Only what the layer draws changed (its look stays).
  static void contentChanged(CALayer& layer);
  // Lays out and draws what waits in the tree (the masks too), passing by
  // subtrees where nothing waits.
  static void layoutAndDisplayTree(CALayer& layer);
  // Newer than every change in the layer's subtree that a frame saw.
  static uint64_t subtreeStamp(const CALayer& layer) { return layer.subtreeStamp_; }
};

// The whole pixels covering r, or nullopt for nonsense geometry (infinite,
// NaN, or beyond what int pixel rectangles hold with room to grow).
inline std::optional<QRect> alignedPixels(const QRectF& r) {
  constexpr double kFar = 1 << 24;
  for (double v : {r.left(), r.right(), r.top(), r.bottom()})
    if (!(std::fabs(v) < kFar)) return std::nullopt;
  return r.toAlignedRect();
}

// A process-wide number for "this layer changed"; never repeats.
uint64_t nextLayerGeneration();

// While set, presentation layers are made for this clock time (nanoseconds, as
// Clock::nowNanos) instead of now: a frame is measured and drawn at one time.
void pinPresentationTime(std::optional<int64_t> nanos);

// Maps a point of the layer (with these values) into its superlayer.
QTransform layerToSuperlayer(const CALayer& values, const CALayer* parentValues);

// The device pixels the layer's own drawing may touch (background, contents,
// shape, border and shadow; not its sublayers) under toDevice.
QRect drawnExtent(const CALayer& values, const QTransform& toDevice);

// The layer's bounds under toDevice, as whole pixels.
QRect deviceBounds(const CALayer& values, const QTransform& toDevice);
// How far (device pixels) a shadow that follows what the layer and its
// sublayers draw reaches beyond it; 0 for a layer without one.
int alphaShadowReach(const CALayer& values, const CALayer& model, const QTransform& toDevice);

// Draws the tree (from presentation values or model values) into ctx. With a
// cull region (device pixels) only layers touching it are drawn; with a frame
// number too, subtrees whose extent in that frame misses the cull are not
// visited at all.
void renderLayerTree(CALayer& layer, CGContextRef ctx, bool presentation, const QRegion* cull, uint64_t extentFrame = 0);

}  // namespace zv::detail
