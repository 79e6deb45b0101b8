#pragma once

// The choice sheet of the settings pages: the view kit's sheet menu
// (YxActionView). Until the menus are part of the build the choice rows
// open nothing and kZVHasChoiceSheet is false; the pages need no change
// when they arrive.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if __has_include("ui/YxActionView.h")
#include "ui/YxActionView.h"
inline constexpr bool kZVHasChoiceSheet = true;
#else
inline constexpr bool kZVHasChoiceSheet = false;
#endif

inline void ZVShowChoices(const std::string& title, const std::vector<std::string>& items, int64_t selectedIndex,
                          std::function<void(uint64_t index)> handler) {
#if __has_include("ui/YxActionView.h")
  YxActionView::showSheetWithTitle(title, items, selectedIndex, std::move(handler));
#else
  (void)title, (void)items, (void)selectedIndex, (void)handler;
#endif
}
