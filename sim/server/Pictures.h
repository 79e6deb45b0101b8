#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::sim {

// The pictures the server hands out besides the riders' uploads: thumbnails
// of uploaded photos, and the sample photos of the seeded posts, which are
// drawn when asked for ("samples/<name>") rather than kept.
namespace pictures {

// The longer side of a thumbnail, in pixels; smaller pictures keep their size.
inline constexpr int kThumbnailSide = 360;

// A JPEG of the picture (PNG, JPEG or GIF) no larger than the thumbnail side;
// nullopt when the bytes are no picture.
std::optional<std::vector<uint8_t>> thumbnailOf(const std::vector<uint8_t>& bytes);

// The names of a seeded sample photo of the size (the variant picks its
// colours and scene) and of its thumbnail.
std::string sampleName(int variant, int width, int height);
std::string sampleThumbnailName(int variant, int width, int height);
// The JPEG of a sample name; nullopt for a name that is none (or too large).
std::optional<std::vector<uint8_t>> sample(const std::string& name);

}  // namespace pictures

}  // namespace zv::sim
