/*
 * Lays out an on-screen keyboard from rows of key descriptions and turns taps into key presses.
 * The keyboard type and the current page select the rows, and build() makes a cap and a button for
 * each key, with widths based on one common unit. A tap either sends its press to the key window
 * or calls turnTo, which removes the caps and builds the other page. The first build waits for
 * layout, since it needs the bounds and a shared owner.
 */
#include "platform/uikit/controls/detail/KeyboardKeys.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/detail/SheetButton.h"

namespace zv::detail {

namespace {

// Used between keys, between rows and as the least margin at the edges.
constexpr CGFloat kGap = 6;
constexpr const char* kDelete = "\u232B";  // erase to the left

using Page = KeyboardKeys::Page;

// When turn is set it wins over press, so a page key sends nothing.
struct Key {
  std::string title;        // what the cap shows
  UIKeyPress press;         // what a tap sends; key 0 sends nothing
  CGFloat width = 1;        // in units of a letter key
  bool dark = false;        // a function key, drawn on the darker grey
  std::optional<Page> turn;  // a key that shows another page instead
};

Key typing(const std::string& text) {
  Key k;
  k.title = text;
  // Only the first byte becomes the key code, while the text is sent whole: ".com" has the code of
  // "." and the text ".com".
  k.press.key = static_cast<unsigned char>(text[0]);
  k.press.text = text;
  return k;
}

Key control(const std::string& title, int code, CGFloat width) {
  Key k;
  k.title = title;
  // No text is set, so the receiver has to act on the code alone.
  k.press.key = code;
  k.width = width;
  k.dark = true;
  return k;
}

Key blank(const std::string& title, CGFloat width) {
  Key k;
  k.title = title;
  k.width = width;
  k.dark = true;
  return k;
}

Key turning(const std::string& title, Page page, CGFloat width) {
  Key k = blank(title, width);
  k.turn = page;
  return k;
}

// The bottom row of the letter and symbol pages: the page key, what the
// keyboard's type wants at hand, return.
std::vector<Key> bottomRow(UIKeyboardType type, Page page) {
  Key other = page == Page::symbols ? turning("ABC", Page::letters, 2) : turning("123", Page::symbols, 2);
  Key space = typing(" ");
  // Changed after typing(), so the cap shows the word while the press still carries a single
  // space.
  space.title = "space";
  space.width = 5;
  const Key ret = control("return", UIKeyPress::Return, 2.5);
  if (type == UIKeyboardType::EmailAddress) {
    // An address needs its "@" and "." at hand, beside a shorter space bar.
    space.width = 3;
    // The units add up to 2 + 3 + 1 + 1 + 2.5 = 9.5, the same as the plain row's 2 + 5 + 2.5.
    return {other, space, typing("@"), typing("."), ret};
  }
  if (type == UIKeyboardType::URL) {
    // No spaces in an address: its separators instead.
    Key com = typing(".com");
    com.width = 2;
    return {other, typing("."), typing("/"), com, ret};
  }
  return {other, space, ret};
}

std::vector<std::vector<Key>> padRows(UIKeyboardType type) {
  std::vector<std::vector<Key>> rows;
  for (const char* row : {"123", "456", "789"}) {
    std::vector<Key> keys;
    for (const char* c = row; *c; ++c) keys.push_back(typing(std::string(1, *c)));
    rows.push_back(keys);
  }
  // The corner stays in the row even when blank, which keeps "0" in the middle column.
  Key corner = blank("", 1);
  if (type == UIKeyboardType::DecimalPad) corner = typing(".");
  if (type == UIKeyboardType::PhonePad) corner = typing("+");
  rows.push_back({corner, typing("0"), control(kDelete, UIKeyPress::Backspace, 1)});
  return rows;
}

std::vector<std::vector<Key>> letterRows(UIKeyboardType type, bool shifted) {
  std::vector<std::vector<Key>> rows;
  for (std::string row : {"qwertyuiop", "asdfghjkl", "zxcvbnm"}) {
    std::vector<Key> keys;
    // The shift arithmetic relies on the rows being lowercase ASCII: 'q' - 'a' + 'A' is 'Q'.
    for (char c : row) keys.push_back(typing(std::string(1, shifted ? static_cast<char>(c - 'a' + 'A') : c)));
    rows.push_back(keys);
  }
  // On the shifted page this key leads back to the plain letters, so it works as a toggle.
  rows[2].insert(rows[2].begin(), turning(shifted ? "\u2B06" : "\u21E7", shifted ? Page::letters : Page::shifted, 1.4));
  rows[2].push_back(control(kDelete, UIKeyPress::Backspace, 1.4));
  // Both letter pages pass Page::letters, which gives them the "123" key.
  rows.push_back(bottomRow(type, Page::letters));
  return rows;
}

std::vector<std::vector<Key>> symbolRows(UIKeyboardType type) {
  std::vector<std::vector<Key>> rows;
  for (std::string row : {"1234567890", "-/:;()$&@\"", ".,?!'#%"}) {
    std::vector<Key> keys;
    for (char c : row) keys.push_back(typing(std::string(1, c)));
    rows.push_back(keys);
  }
  rows[2].push_back(control(kDelete, UIKeyPress::Backspace, 1.4));
  rows.push_back(bottomRow(type, Page::symbols));
  return rows;
}

bool isPad(UIKeyboardType type) {
  return type == UIKeyboardType::NumberPad || type == UIKeyboardType::DecimalPad ||
         type == UIKeyboardType::PhonePad;
}

}  // namespace

KeyboardKeys::KeyboardKeys(UIKeyboardType type)
    : type_(type), page_(type == UIKeyboardType::NumbersAndPunctuation ? Page::symbols : Page::letters) {
  setBackgroundColor(UIColor::colorWithRed(0.82, 0.84, 0.86, 1));
}

void KeyboardKeys::layoutSubviews() {
  // The flag keeps later layouts from adding a second set of keys.
  if (!built_) build();  // not in the constructor: no shared owner yet
}

void KeyboardKeys::build() {
  built_ = true;
  const bool pad = isPad(type_);
  // A pad has a single page, so its type is tested before page_.
  const auto rows = pad ? padRows(type_) : page_ == Page::symbols ? symbolRows(type_) : letterRows(type_, page_ == Page::shifted);
  const CGRect b = bounds();
  // There is one more gap than rows: four rows in a height of 216 get (216 - 30) / 4 = 46.5 each.
  const CGFloat rowHeight = (b.size.height - kGap * (rows.size() + 1)) / rows.size();
  auto font = UIFont::systemFontOfSize(pad ? 24 : 18);
  auto light = UIColor::whiteColor();
  auto dark = UIColor::colorWithRed(0.67, 0.70, 0.74, 1);
  // Every row spans the keyboard as the top row does; shorter rows centre.
  CGFloat unit = 0;
  // The smallest unit wins, so that the fullest row fits. At a width of 320, ten letters give (320
  // - 66) / 10 = 25.4, while the nine of the second row would allow 28.9.
  for (const auto& row : rows) {
    CGFloat units = 0;
    for (const auto& k : row) units += k.width;
    const CGFloat u = (b.size.width - kGap * (row.size() + 1)) / units;
    if (unit == 0 || u < unit) unit = u;
  }
  CGFloat y = kGap;
  for (const auto& row : rows) {
    // Only the gaps between keys count here. With a unit of 25.4, nine letters take 228.6 + 48 =
    // 276.6, so in a width of 320 the row starts at 21.7.
    CGFloat width = kGap * (row.size() - 1);
    for (const auto& k : row) width += k.width * unit;
    CGFloat x = (b.size.width - width) / 2;
    for (const auto& k : row) {
      const CGRect frame = CGRectMake(x, y, k.width * unit, rowHeight);
      x += frame.size.width + kGap;
      auto cap = std::make_shared<UIView>(frame);
      const bool empty = k.title.empty();
      cap->setBackgroundColor(empty ? UIColor::clearColor() : (k.dark && !pad ? dark : light));
      // On a pad the delete key shows its symbol without a cap behind it.
      if (pad && k.dark) cap->setBackgroundColor(UIColor::clearColor());
      cap->layer()->setCornerRadius(5);
      cap->layer()->setMasksToBounds(true);
      addSubview(cap);
      // x has already moved on, so a blank key still takes up its place.
      if (empty) continue;
      auto button = std::make_shared<SheetButton>(k.title, font, UIColor::blackColor());
      button->setFrame(cap->bounds());
      const UIKeyPress press = k.press;
      // The buttons belong to this view's own tree; a strong reference in their handlers would
      // form a cycle and keep the keyboard alive.
      std::weak_ptr<UIView> weak = self();
      if (k.turn) {
        button->onTap = [weak, page = *k.turn] {
          if (auto me = std::static_pointer_cast<KeyboardKeys>(weak.lock())) me->turnTo(page);
        };
      } else if (press.key != 0) {
        button->onTap = [weak, press] {
          if (auto window = UIApplication::sharedApplication()->keyWindow()) window->sendKeyPress(press);
          // A shift holds for one letter.
          auto me = std::static_pointer_cast<KeyboardKeys>(weak.lock());
          // The keyboard is locked only after the press was sent, as handling it may have removed
          // the keyboard. Space is not a letter, so it leaves the shift on.
          if (me && me->page_ == Page::shifted && std::isalpha(static_cast<unsigned char>(press.key))) me->turnTo(Page::letters);
        };
      } else {
        button->setUserInteractionEnabled(false);
      }
      cap->addSubview(button);
    }
    y += rowHeight + kGap;
  }
}

void KeyboardKeys::turnTo(Page page) {
  // Set before build(), which picks the rows from it.
  page_ = page;
  // The key tapped is still in its handler: its view lives until the next turn.
  retired_ = subviews();
  // Walks the stored copy, because removing a view changes the list of subviews.
  for (const auto& key : retired_) key->removeFromSuperview();
  build();
}

}  // namespace zv::detail
