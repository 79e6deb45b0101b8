#pragma once

#include <functional>
#include <memory>
#include <string>

class UIImage;

namespace zv::detail {

// Frames of a movie file from the platform's media framework, delivered on
// the main queue while it plays. Real time only.
class VideoDecoder {
 public:
  using FrameHandler = std::function<void(const std::shared_ptr<UIImage>&)>;
  // true: the file turned out not to be playable here.
  using EndHandler = std::function<void(bool failed)>;

  // Null when no decoder is built in.
  static std::unique_ptr<VideoDecoder> open(const std::string& path, FrameHandler frame, EndHandler end);
  static bool isBuiltIn();
  virtual ~VideoDecoder() = default;

  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  // Seconds into the movie.
  virtual double position() const = 0;
};

}  // namespace zv::detail
