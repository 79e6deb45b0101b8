#pragma once

#include <string>

// Transforms of text between scripts and forms, by their platform names.
using CFStringRef = const char*;

// Any script to Latin letters (Chinese to pinyin with tone marks).
extern const CFStringRef kCFStringTransformToLatin;
// Removes accents and tone marks.
extern const CFStringRef kCFStringTransformStripDiacritics;

// Transforms the UTF-8 text in place, or applies the reverse transform.
// False, with the text unchanged, for an unknown transform or text that is
// not UTF-8.
bool CFStringTransform(std::string& string, CFStringRef transform, bool reverse);
