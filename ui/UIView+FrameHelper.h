#pragma once

#include "platform/quartz/CGGeometry.h"

class UIView;

// Shortcuts to parts of a view's frame; a setter keeps the rest of the frame.
struct UIViewFrameHelper {
  static CGFloat x(const UIView& view);
  static CGFloat y(const UIView& view);
  static CGFloat width(const UIView& view);
  static CGFloat height(const UIView& view);
  static CGSize size(const UIView& view);
  static CGPoint origin(const UIView& view);
  static void setX(UIView& view, CGFloat x);
  static void setY(UIView& view, CGFloat y);
  static void setWidth(UIView& view, CGFloat width);
  static void setHeight(UIView& view, CGFloat height);
  static void setSize(UIView& view, CGSize size);
  static void setOrigin(UIView& view, CGPoint origin);
};
