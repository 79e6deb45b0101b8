#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGGeometry.h"

class NSTimer;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIView;

enum class MPMoviePlaybackState : int64_t { Stopped = 0, Playing = 1, Paused = 2 };
enum class MPMovieFinishReason : int64_t { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MPMovieControlStyle : int64_t { None = 0, Embedded = 1, Fullscreen = 2, Default = Embedded };

// Posted with the player as sender. The finish carries the reason in its user
// info under MPMoviePlayerPlaybackDidFinishReasonUserInfoKey (a number).
inline constexpr const char* MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* MPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr const char* MPMoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* MPMoviePlayerWillEnterFullscreenNotification = "MPMoviePlayerWillEnterFullscreenNotification";
inline constexpr const char* MPMoviePlayerDidEnterFullscreenNotification = "MPMoviePlayerDidEnterFullscreenNotification";
inline constexpr const char* MPMoviePlayerWillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
inline constexpr const char* MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace zv::detail {
class VideoDecoder;
}

// Plays a local movie file in its view: embedded where the app places the
// view, or full screen over the key window (the Done button there closes the
// player). Where the desktop can decode the file and the clock runs in real
// time, the frames come from the platform's media framework; otherwise the
// view shows the clip's poster picture (the image named "<file name without
// extension>_poster" among the resources) and playback runs on the clock for
// the duration written in the file. Main thread only.
class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
 public:
  // A file URL ("file:///...") or a plain path.
  static std::shared_ptr<MPMoviePlayerController> initWithContentURL(const std::string& url);
  MPMoviePlayerController();
  ~MPMoviePlayerController();
  MPMoviePlayerController(const MPMoviePlayerController&) = delete;
  MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

  const std::string& contentURL() const { return contentURL_; }
  // Stops what plays and loads the new file (not yet playing).
  void setContentURL(const std::string& url);

  std::shared_ptr<UIView> view();
  MPMovieControlStyle controlStyle() const { return controlStyle_; }
  void setControlStyle(MPMovieControlStyle style);

  void prepareToPlay() {}
  // A file that cannot be read ends at once with PlaybackError.
  void play();
  void pause();
  void stop();
  MPMoviePlaybackState playbackState() const { return state_; }
  NSTimeInterval currentPlaybackTime() const;
  // From the file's header; 0 when it cannot be read.
  NSTimeInterval duration() const { return duration_; }

  bool isFullscreen() const { return fullscreen_; }
  void setFullscreen(bool fullscreen) { setFullscreen(fullscreen, false); }
  void setFullscreen(bool fullscreen, bool animated);

  // What the rider taps: play/pause, the full-screen toggle and, in full
  // screen, Done, which leaves full screen and ends playback as the user's exit.
  std::shared_ptr<UIButton> playButton() const { return playButton_; }
  std::shared_ptr<UIButton> fullscreenButton() const { return fullscreenButton_; }
  std::shared_ptr<UIButton> doneButton() const { return doneButton_; }
  void done();

  // Whether the poster stands in for decoded frames.
  bool isShowingPoster() const { return !decoder_; }
  std::shared_ptr<UIImage> posterImage() const { return poster_; }

  // The duration written in an MP4/QuickTime file's movie header; 0 when the
  // file has none or cannot be read.
  static NSTimeInterval movieDurationOfFile(const std::string& path);
  // Whether frames may come from the media framework (real-time clock, a
  // decoder built in, not switched off by ZV_VIDEO_DECODE=0).
  static bool decodingAvailable();

 private:
  void buildView();
  void layoutControls();
  void setState(MPMoviePlaybackState state);
  void finish(MPMovieFinishReason reason);
  void showFrame(const std::shared_ptr<UIImage>& frame);
  void startClock();
  void stopClock();

  std::string contentURL_;
  std::string path_;
  NSTimeInterval duration_ = 0;
  bool readable_ = false;
  MPMovieControlStyle controlStyle_ = MPMovieControlStyle::Default;
  MPMoviePlaybackState state_ = MPMoviePlaybackState::Stopped;
  bool fullscreen_ = false;

  // Playback on the clock: the position when it last started, and since when.
  NSTimeInterval position_ = 0;
  NSTimeInterval startedAt_ = 0;
  std::shared_ptr<NSTimer> endTimer_;

  std::shared_ptr<UIImage> poster_;
  std::unique_ptr<zv::detail::VideoDecoder> decoder_;

  std::shared_ptr<UIView> view_;
  std::shared_ptr<UIImageView> picture_;
  std::shared_ptr<UIView> controls_;
  std::shared_ptr<UIButton> playButton_;
  std::shared_ptr<UIButton> fullscreenButton_;
  std::shared_ptr<UIButton> doneButton_;
  // Where the view was before full screen.
  std::weak_ptr<UIView> embeddedSuperview_;
  CGRect embeddedFrame_{};
};
