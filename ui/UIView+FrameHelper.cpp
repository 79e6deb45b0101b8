/*
 * Reads and writes single parts of a view's frame. The setters share one pattern: copy the whole
 * frame, change one part and pass the copy to setFrame, so the view receives a complete rectangle
 * each time.
 */
#include "ui/UIView+FrameHelper.h"

#include "platform/uikit/UIView.h"

CGFloat UIViewFrameHelper::x(const UIView& view) { return view.frame().origin.x; }
CGFloat UIViewFrameHelper::y(const UIView& view) { return view.frame().origin.y; }
CGFloat UIViewFrameHelper::width(const UIView& view) { return view.frame().size.width; }
CGFloat UIViewFrameHelper::height(const UIView& view) { return view.frame().size.height; }
CGSize UIViewFrameHelper::size(const UIView& view) { return view.frame().size; }
CGPoint UIViewFrameHelper::origin(const UIView& view) { return view.frame().origin; }

void UIViewFrameHelper::setX(UIView& view, CGFloat x) {
  CGRect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

void UIViewFrameHelper::setY(UIView& view, CGFloat y) {
  CGRect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

// The origin stays put, so the right edge moves: a frame with x 10 and width 100 ends at 110, and
// after setWidth(50) it ends at 60.
void UIViewFrameHelper::setWidth(UIView& view, CGFloat width) {
  CGRect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}

void UIViewFrameHelper::setHeight(UIView& view, CGFloat height) {
  CGRect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}

void UIViewFrameHelper::setSize(UIView& view, CGSize size) {
  CGRect frame = view.frame();
  frame.size = size;
  view.setFrame(frame);
}

void UIViewFrameHelper::setOrigin(UIView& view, CGPoint origin) {
  CGRect frame = view.frame();
  frame.origin = origin;
  view.setFrame(frame);
}
