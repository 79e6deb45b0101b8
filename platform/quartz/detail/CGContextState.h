#pragma once

// Platform-internal: the state behind a CGContext.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <vector>

#include "platform/quartz/CGContext.h"

namespace zv::detail {

struct CGGState {
  QTransform ctm;  // user space to pixels
  CGColor fill{0, 0, 0, 1};
  CGColor stroke{0, 0, 0, 1};
  CGFloat lineWidth = 1;
  CGLineCap cap = CGLineCap::butt;
  CGLineJoin join = CGLineJoin::miter;
  CGFloat miterLimit = 10;
  std::vector<CGFloat> dash;
  CGFloat dashPhase = 0;
  CGFloat alpha = 1;
  bool antialias = true;
  bool allowsAntialias = true;
  CGBlendMode blend = CGBlendMode::normal;
};

struct CGContextState {
  QImage image;
  QPainter painter;
  CGFloat scale = 1;
  CGSize pointSize{};
  CGGState g;
  std::vector<CGGState> stack;
  QPainterPath path;  // in pixels
  bool hasCurrentPoint = false;
  QPointF current;  // pixels
  QPointF subpathStart;
  // Drawn for a window's frames (CARenderer): a resampled picture may be
  // drawn the faster of two ways that differ by a unit in a few pixels.
  // Pictures (snapshots, the screen's saved pictures) always take the same way.
  bool forScreen = false;

  // Sets the painter for drawing in device space (identity transform) or user space.
  void applyCommon();
};

}  // namespace zv::detail
