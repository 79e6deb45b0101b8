#pragma once

// The vehicle pages redraw from the register mirror while they are on
// screen: each reply the link has parsed ("Notification_BLEInformation")
// calls the page's handler, from the moment it appears until it goes. The
// page is held weakly; starting again replaces the page's observers.
#include <memory>

#include "platform/foundation/NSNotificationCenter.h"
#include "vehicle/link/BLEComunicationManager.h"

template <class Page>
void ZVObserveVehicleReplies(Page* page, void (Page::*handler)()) {
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page->self());
  auto center = NSNotificationCenter::defaultCenter();
  center->removeObserver(page);
  center->addObserver(page, kNotification_BLEInformation, [weak, handler](const NSNotification&) {
    if (auto me = weak.lock()) (me.get()->*handler)();
  });
}

inline void ZVStopObservingVehicleReplies(const void* page) { NSNotificationCenter::defaultCenter()->removeObserver(page); }

// A page that shows a block of registers, on appearing: drawn from the
// mirror at once, the block asked of the vehicle, and drawn again at every
// reply until it stops observing.
template <class Page>
void ZVReadAndObserveVehicle(Page* page, void (Page::*read)(), void (Page::*redraw)()) {
  (page->*redraw)();
  (page->*read)();
  ZVObserveVehicleReplies(page, redraw);
}
