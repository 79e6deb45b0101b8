#pragma once

#include <memory>
#include <vector>

#include "platform/quartz/CALayer.h"

// Draws a layer tree into a bitmap it keeps from frame to frame, as a screen
// does. Each frame first finds what changed since the last one (layers added,
// removed, moved, redrawn, changed in any property, or moved by an animation)
// and then redraws only those parts, from presentation values taken at the
// frame's time. The layer is drawn at its frame's origin, its own coordinates
// offset by it, in a bitmap of bounds * scale pixels.
//
//   renderer.beginFrameAtTime(CACurrentMediaTime());
//   if (!CGRectIsEmpty(renderer.updateBounds())) renderer.render();
//   renderer.endFrame();
class CARenderer {
 public:
  CARenderer();
  ~CARenderer();
  CARenderer(const CARenderer&) = delete;
  CARenderer& operator=(const CARenderer&) = delete;

  std::shared_ptr<CALayer> layer() const;
  void setLayer(const std::shared_ptr<CALayer>& layer);
  // The area drawn, in points, and the pixels per point. Changing either (or
  // the layer, or the colour behind it) redraws everything.
  CGRect bounds() const;
  void setBounds(CGRect bounds);
  CGFloat scale() const;
  void setScale(CGFloat scale);
  // What shows where no layer draws; opaque black unless set.
  CGColor backgroundColor() const;
  void setBackgroundColor(CGColor color);

  // Starts a frame at a media time (CACurrentMediaTime): lays the tree out,
  // redraws contents that need it and finds the damaged parts.
  void beginFrameAtTime(NSTimeInterval time);
  // Adds a rectangle (points) to what this frame redraws.
  void addUpdateRect(CGRect rect);
  // What this frame redraws, in points; empty when nothing changed.
  CGRect updateBounds() const;
  // The same as rectangles in pixels of the bitmap.
  std::vector<CGRect> updateRects() const;
  // Redraws the damaged parts into the bitmap.
  void render();
  void endFrame();

  size_t pixelWidth() const;
  size_t pixelHeight() const;
  // The bitmap the frames are drawn into.
  CGContext& context();
  // A copy of the pixels drawn so far.
  CGImageRef makeImage() const;

 private:
  struct State;
  std::unique_ptr<State> d_;
};
