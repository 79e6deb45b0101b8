#pragma once

// Qt side of the view layer, for the platform's own sources only.

#include <QColor>
#include <QFont>
#include <QImage>

#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

class QPaintDevice;

namespace zv::detail {

// A font whose pixel size on the device equals the UIFont's point size (one
// point per unit of the device before any painter transform).
QFont qFont(const UIFont& font, const QPaintDevice* device = nullptr);
// The measuring device: 72 dots per inch, so a point is a unit.
const QPaintDevice* measureDevice();

inline QColor qColor(const UIColor& c) { return QColor::fromRgbF(float(c.red()), float(c.green()), float(c.blue()), float(c.alpha())); }
inline QColor qColor(const std::shared_ptr<UIColor>& c) { return c ? qColor(*c) : QColor(Qt::transparent); }

}  // namespace zv::detail
