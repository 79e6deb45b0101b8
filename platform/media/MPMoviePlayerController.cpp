/*
 * Plays one movie file behind a small state machine, with time kept either by a decoder or by a
 * start time and an end timer. Loading a URL resolves its path, reads the duration from the file
 * and opens a decoder where possible. play, pause and stop drive whichever source is active and
 * pass through setState, which updates the button and notifies observers. The end of the movie, a
 * read error and the Done button meet in finish. The view is built on demand, and full screen
 * moves that same view into the key window and back.
 */
#include "platform/media/MPMoviePlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/media/detail/VideoDecoder.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIWindow.h"

namespace {

constexpr CGFloat kControlsHeight = 40;

// Text without the file scheme is returned untouched, so percent signs in a plain path are not
// decoded.
std::string pathOfURL(const std::string& url) {
  const std::string scheme = "file://";
  if (url.compare(0, scheme.size(), scheme) != 0) return url;
  std::string path = url.substr(scheme.size());
  // Undo percent escapes, as a file URL's path carries them.
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // A percent sign counts as an escape only with two hex digits after it: "a%20b" becomes "a b",
    // while "50%" stays as it is.
    if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out += static_cast<char>(std::strtol(path.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

// The folder part is cut first, so a dot in a folder name is not taken for the extension:
// "/v1.2/intro.hd.mp4" gives "intro.hd".
std::string stemOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// White line glyphs of the controls, drawn once per kind.
enum class Glyph { play, pause, enterFullscreen, exitFullscreen };

std::shared_ptr<UIImage> glyph(Glyph kind) {
  const CGFloat size = 24;
  // The scale of 0 asks for the screen's own scale. The image must be fetched before the context
  // is ended below.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(size, size), false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSetLineWidth(c, 2);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetLineJoin(c, kCGLineJoinRound);
  switch (kind) {
    case Glyph::play:
      CGContextMoveToPoint(c, 7, 5);
      CGContextAddLineToPoint(c, 19, 12);
      CGContextAddLineToPoint(c, 7, 19);
      CGContextClosePath(c);
      CGContextFillPath(c);
      break;
    case Glyph::pause:
      CGContextFillRect(c, CGRectMake(7, 5, 3.5, 14));
      CGContextFillRect(c, CGRectMake(13.5, 5, 3.5, 14));
      break;
    case Glyph::enterFullscreen:
    case Glyph::exitFullscreen: {
      // Four corners pointing out, or in.
      const bool out = kind == Glyph::enterFullscreen;
      // Each corner bends at a, and its arms end at b. With 4 and 9 the top left one runs (4,9),
      // (4,4), (9,4) and points outwards; with the values swapped it bends at (9,9), towards the
      // middle.
      const CGFloat a = out ? 4 : 9, b = out ? 9 : 4;
      const CGPoint corners[4][3] = {{{a, b}, {a, a}, {b, a}},
                                     {{size - b, a}, {size - a, a}, {size - a, b}},
                                     {{size - a, size - b}, {size - a, size - a}, {size - b, size - a}},
                                     {{b, size - a}, {a, size - a}, {a, size - b}}};
      for (const auto& corner : corners) {
        CGContextMoveToPoint(c, corner[0].x, corner[0].y);
        CGContextAddLineToPoint(c, corner[1].x, corner[1].y);
        CGContextAddLineToPoint(c, corner[2].x, corner[2].y);
      }
      CGContextStrokePath(c);
      break;
    }
  }
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// The platform's own label of the button, in the phone's language.
std::string doneTitle() {
  return NSBundle::mainBundle()->preferredLocalization().rfind("zh", 0) == 0 ? "完成" : "Done";
}

// The file stores numbers with the high byte first. Widening each shifted byte beforehand keeps a
// high byte of 0x80 or more out of the sign bit of an int.
uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint64_t be64(const unsigned char* p) { return (uint64_t{be32(p)} << 32) | be32(p + 4); }

}  // namespace

NSTimeInterval MPMoviePlayerController::movieDurationOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  // Walk the top-level boxes to "moov", then its children to "mvhd".
  auto findBox = [&in](const char* type, uint64_t end, uint64_t& bodyStart, uint64_t& bodyEnd) {
    // The search starts where the stream stands. A hit leaves it at the start of the box's body,
    // which is how the second search descends into the box found by the first.
    uint64_t at = static_cast<uint64_t>(in.tellg());
    while (at + 8 <= end) {
      unsigned char header[16];
      in.seekg(static_cast<std::streamoff>(at));
      if (!in.read(reinterpret_cast<char*>(header), 8)) return false;
      uint64_t size = be32(header);
      uint64_t headerSize = 8;
      // A size of 1 means the real size follows as 64 bits, making the header 16 bytes long; a
      // size of 0 means the box runs to the end of the enclosing range.
      if (size == 1) {
        if (!in.read(reinterpret_cast<char*>(header + 8), 8)) return false;
        size = be64(header + 8);
        headerSize = 16;
      } else if (size == 0) {
        size = end - at;
      }
      // A box smaller than its own header ends the search: a 64-bit size of 0 would otherwise
      // leave the position unchanged and loop forever.
      if (size < headerSize || at + size > end) return false;
      if (std::memcmp(header + 4, type, 4) == 0) {
        bodyStart = at + headerSize;
        bodyEnd = at + size;
        in.seekg(static_cast<std::streamoff>(bodyStart));
        return true;
      }
      at += size;
    }
    return false;
  };
  in.seekg(0, std::ios::end);
  const auto fileSize = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  uint64_t moovStart = 0, moovEnd = 0, mvhdStart = 0, mvhdEnd = 0;
  if (!findBox("moov", fileSize, moovStart, moovEnd)) return 0;
  if (!findBox("mvhd", moovEnd, mvhdStart, mvhdEnd)) return 0;
  unsigned char body[32];
  // 32 bytes reach the end of the duration in the longer layout; the shorter one needs only 20.
  const uint64_t length = std::min<uint64_t>(sizeof body, mvhdEnd - mvhdStart);
  if (length < 20 || !in.read(reinterpret_cast<char*>(body), static_cast<std::streamsize>(length))) return 0;
  uint32_t timescale;
  uint64_t duration;
  // Version 1 stores its two dates in 64 bits each, which moves the timescale from offset 12 to 20
  // and the duration from 16 to 24, where it is 64 bits wide too.
  if (body[0] == 1) {
    if (length < 32) return 0;
    timescale = be32(body + 20);
    duration = be64(body + 24);
  } else {
    timescale = be32(body + 12);
    duration = be32(body + 16);
  }
  // A duration of all ones means unknown, and a zero timescale would divide by zero. Otherwise
  // 9000 units at 600 per second give 15 seconds.
  if (timescale == 0 || duration == UINT32_MAX || duration == UINT64_MAX) return 0;
  return static_cast<double>(duration) / timescale;
}

bool MPMoviePlayerController::decodingAvailable() {
  if (Clock::isVirtual() || !zv::detail::VideoDecoder::isBuiltIn()) return false;
  const char* setting = std::getenv("ZV_VIDEO_DECODE");
  // Only the exact value "0" switches decoding off; an unset or empty variable leaves it on.
  return !(setting && std::string(setting) == "0");
}

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const std::string& url) {
  auto player = std::make_shared<MPMoviePlayerController>();
  // Loaded after construction, because the decoder callbacks need weak_from_this, which is still
  // empty while the constructor runs.
  player->setContentURL(url);
  return player;
}

MPMoviePlayerController::MPMoviePlayerController() = default;

MPMoviePlayerController::~MPMoviePlayerController() {
  stopClock();
  decoder_.reset();
  // The window also holds a full-screen view, so it would stay on screen after its player was
  // gone.
  if (fullscreen_ && view_) view_->removeFromSuperview();
}

void MPMoviePlayerController::setContentURL(const std::string& url) {
  // Stopping comes first, so observers of the state change still see the old URL, and the old
  // decoder is stopped before it is dropped.
  stop();
  decoder_.reset();
  contentURL_ = url;
  path_ = pathOfURL(url);
  duration_ = movieDurationOfFile(path_);
  // Kept apart from the duration: a file that opens but yields no duration can still be played,
  // while one that does not open makes play finish with an error.
  readable_ = !path_.empty() && std::ifstream(path_, std::ios::binary).good();
  poster_ = path_.empty() ? nullptr : UIImage::imageNamed(stemOf(path_) + "_poster");
  if (decodingAvailable() && !path_.empty()) {
    // The player owns the decoder, so the callbacks hold the player weakly and do nothing once it
    // is gone.
    std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
    decoder_ = zv::detail::VideoDecoder::open(
        path_,
        [weak](const std::shared_ptr<UIImage>& frame) {
          if (auto self = weak.lock()) self->showFrame(frame);
        },
        [weak](bool failed) {
          auto self = weak.lock();
          if (!self) return;
          if (failed) {
            // Not decodable after all: the poster and the clock take over.
            self->decoder_.reset();
            self->showFrame(self->poster_);
            // The state stays Playing, so no notification is posted; the clock goes on from the
            // position last stored in position_.
            if (self->state_ == MPMoviePlaybackState::Playing) self->startClock();
            return;
          }
          self->finish(MPMovieFinishReason::PlaybackEnded);
        });
  }
  // Without a view there is nothing to update yet; buildView shows the poster itself.
  if (view_) showFrame(poster_);
}

std::shared_ptr<UIView> MPMoviePlayerController::view() {
  // Until the first call the button accessors return null.
  if (!view_) buildView();
  return view_;
}

// The button handlers capture weak_from_this, so the player must already be owned by a shared_ptr
// or the taps would do nothing.
void MPMoviePlayerController::buildView() {
  view_ = std::make_shared<UIView>(CGRectMake(0, 0, 320, 180));
  view_->setBackgroundColor(UIColor::blackColor());
  view_->setClipsToBounds(true);
  picture_ = std::make_shared<UIImageView>(view_->bounds());
  picture_->setContentMode(UIViewContentMode::ScaleAspectFit);
  picture_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  view_->addSubview(picture_);

  controls_ = std::make_shared<UIView>(CGRectZero);
  controls_->setBackgroundColor(UIColor::colorWithWhite(0, 0.45));
  view_->addSubview(controls_);
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  playButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  playButton_->setImage(glyph(Glyph::play), UIControlStateNormal);
  playButton_->setImage(glyph(Glyph::pause), UIControlStateSelected);
  playButton_->addTarget(
      this,
      [weak](UIControl*) {
        auto self = weak.lock();
        if (!self) return;
        if (self->state_ == MPMoviePlaybackState::Playing) {
          self->pause();
        } else {
          self->play();
        }
      },
      UIControlEventTouchUpInside);
  controls_->addSubview(playButton_);
  fullscreenButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  fullscreenButton_->setImage(glyph(Glyph::enterFullscreen), UIControlStateNormal);
  fullscreenButton_->setImage(glyph(Glyph::exitFullscreen), UIControlStateSelected);
  fullscreenButton_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto self = weak.lock()) self->setFullscreen(!self->fullscreen_, true);
      },
      UIControlEventTouchUpInside);
  controls_->addSubview(fullscreenButton_);

  doneButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  doneButton_->setTitle(doneTitle(), UIControlStateNormal);
  doneButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  doneButton_->setBackgroundColor(UIColor::colorWithWhite(0, 0.45));
  doneButton_->layer()->setCornerRadius(4);
  doneButton_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto self = weak.lock()) self->done();
      },
      UIControlEventTouchUpInside);
  view_->addSubview(doneButton_);
  showFrame(poster_);
  // Comes last because layoutControls uses the bar and all three buttons without checking them.
  layoutControls();
}

// Places everything from the view's current bounds: at 320 by 180 the bar starts at y 140 and the
// full-screen button at x 272. The autoresizing masks then follow later changes of size, so this
// need only run again when the style or full-screen state changes.
void MPMoviePlayerController::layoutControls() {
  if (!view_) return;
  const CGRect b = view_->bounds();
  const bool shown = controlStyle_ != MPMovieControlStyle::None;
  controls_->setHidden(!shown);
  controls_->setFrame(CGRectMake(0, b.size.height - kControlsHeight, b.size.width, kControlsHeight));
  controls_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
  playButton_->setFrame(CGRectMake(4, 0, 44, kControlsHeight));
  fullscreenButton_->setFrame(CGRectMake(b.size.width - 48, 0, 44, kControlsHeight));
  fullscreenButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  fullscreenButton_->setSelected(fullscreen_);
  playButton_->setSelected(state_ == MPMoviePlaybackState::Playing);
  doneButton_->setFrame(CGRectMake(10, 10, 64, 30));
  // Done needs both full screen and visible controls; the None style hides it even in full screen.
  doneButton_->setHidden(!fullscreen_ || !shown);
  view_->bringSubviewToFront(controls_);
  view_->bringSubviewToFront(doneButton_);
}

void MPMoviePlayerController::setControlStyle(MPMovieControlStyle style) {
  controlStyle_ = style;
  layoutControls();
}

void MPMoviePlayerController::showFrame(const std::shared_ptr<UIImage>& frame) {
  // A null image clears the picture, and frames that arrive before the view is built are dropped.
  if (picture_) picture_->setImage(frame);
}

NSTimeInterval MPMoviePlayerController::currentPlaybackTime() const {
  if (decoder_) return decoder_->position();
  if (state_ != MPMoviePlaybackState::Playing) return position_;
  // Started at clock time 10 from position 3, the movie stands at 5 when the clock reads 12. The
  // cap covers an end timer that fires late.
  const NSTimeInterval now = position_ + (Clock::now() - startedAt_);
  return duration_ > 0 ? std::min(now, duration_) : now;
}

// Setting the same state again posts nothing. State and button change before the notification, so
// observers find both up to date.
void MPMoviePlayerController::setState(MPMoviePlaybackState state) {
  if (state_ == state) return;
  state_ = state;
  if (playButton_) playButton_->setSelected(state == MPMoviePlaybackState::Playing);
  NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackStateDidChangeNotification, this);
}

// Counts from position_, so the caller must have stored the right position first. At position 6 of
// a 15 second movie the end timer is set for 9 seconds.
void MPMoviePlayerController::startClock() {
  stopClock();
  startedAt_ = Clock::now();
  if (duration_ <= 0) return;  // unknown length: plays until stopped
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  endTimer_ = NSTimer::scheduledTimerWithTimeInterval(std::max(0.0, duration_ - position_), false, [weak](NSTimer*) {
    if (auto self = weak.lock()) self->finish(MPMovieFinishReason::PlaybackEnded);
  });
}

// Cancels the end timer only, and may be called when none runs; position_ is left for the caller
// to settle.
void MPMoviePlayerController::stopClock() {
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
}

void MPMoviePlayerController::play() {
  if (state_ == MPMoviePlaybackState::Playing) return;
  if (!readable_) {
    // The player is already stopped here, so observers get the finish notification without a state
    // change.
    finish(MPMovieFinishReason::PlaybackError);
    return;
  }
  if (duration_ > 0 && position_ >= duration_) position_ = 0;  // an ended movie starts over
  if (decoder_) {
    decoder_->play();
  } else {
    startClock();
  }
  // Set once the clock or decoder has started, so an observer asking for the time does not get one
  // based on an old startedAt_.
  setState(MPMoviePlaybackState::Playing);
}

void MPMoviePlayerController::pause() {
  if (state_ != MPMoviePlaybackState::Playing) return;
  // Must be read while the state is still Playing, since the clock's elapsed time is counted only
  // then.
  position_ = currentPlaybackTime();
  if (decoder_) {
    decoder_->pause();
  } else {
    stopClock();
  }
  setState(MPMoviePlaybackState::Paused);
}

// Rewinds to the start and, unlike finish, posts no finish notification.
void MPMoviePlayerController::stop() {
  stopClock();
  if (decoder_) decoder_->stop();
  position_ = 0;
  setState(MPMoviePlaybackState::Stopped);
}

void MPMoviePlayerController::finish(MPMovieFinishReason reason) {
  // Keep ourselves alive through the observers, who may drop the player.
  auto keep = shared_from_this();
  // Read before the decoder and state are stopped. A natural end stores the full duration, which
  // is what lets play recognise an ended movie and start it over.
  const NSTimeInterval end = reason == MPMovieFinishReason::PlaybackEnded ? duration_ : currentPlaybackTime();
  stopClock();
  if (decoder_) decoder_->stop();
  position_ = end;
  // Observers hear of the stopped state first and of the finish second.
  setState(MPMoviePlaybackState::Stopped);
  NSNotificationCenter::defaultCenter()->postNotificationName(
      MPMoviePlayerPlaybackDidFinishNotification, this,
      {{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int64_t>(reason)}});
}

void MPMoviePlayerController::done() {
  auto keep = shared_from_this();
  // Full screen is left first, so observers of the finish find the player already out of it.
  if (fullscreen_) setFullscreen(false, false);
  finish(MPMovieFinishReason::UserExited);
}

void MPMoviePlayerController::setFullscreen(bool fullscreen, bool animated) {
  (void)animated;  // the change lands at once: the window has no rotation to animate
  if (fullscreen == fullscreen_) return;
  // Observers of the notifications below may drop the last outside reference to the player.
  auto keep = shared_from_this();
  auto center = NSNotificationCenter::defaultCenter();
  auto v = view();
  if (fullscreen) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Without a key window the call gives up before any notification, and the player stays
    // embedded.
    if (!window) return;
    center->postNotificationName(MPMoviePlayerWillEnterFullscreenNotification, this);
    // Must be saved before addSubview moves the view and its old place is lost.
    embeddedSuperview_ = v->superview();
    embeddedFrame_ = v->frame();
    // Set before layoutControls, which reads it for the toggle's glyph and the Done button.
    fullscreen_ = true;
    window->addSubview(v);
    v->setFrame(window->bounds());
    layoutControls();
    center->postNotificationName(MPMoviePlayerDidEnterFullscreenNotification, this);
  } else {
    center->postNotificationName(MPMoviePlayerWillExitFullscreenNotification, this);
    fullscreen_ = false;
    v->removeFromSuperview();
    // If the old superview is gone, or there was none, the view stays detached but still gets its
    // old frame back.
    if (auto back = embeddedSuperview_.lock()) back->addSubview(v);
    v->setFrame(embeddedFrame_);
    layoutControls();
    center->postNotificationName(MPMoviePlayerDidExitFullscreenNotification, this);
  }
}
