#pragma once

#include <memory>

#include "platform/quartz/CGContext.h"
#include "platform/quartz/CGGeometry.h"

class UIImage;

// The current drawing context: a view's drawRect, a layer being drawn, or an
// image context. One stack for the main thread, as on the platform.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();

// scale 0 means the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
void UIGraphicsBeginImageContext(CGSize size);
// null when the current context is not an image context.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

void UIRectFill(CGRect rect);
void UIRectFrame(CGRect rect);
