/*
 * Builds small movie files byte by byte and runs them through MPMoviePlayerController, checking
 * duration, playback, full screen and the notifications that follow. The helpers build on each
 * other: numbers go into boxes, boxes into a movie, and the movie into a file in the test's data
 * folder. A Recorder listens to one player, while tap works its buttons with touches sent through
 * a window. Playback follows the virtual Clock, so a test must advance it for the movie to move
 * on, and a tap itself advances it by 0.05 s.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/MPMoviePlayerController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Big-endian, as movie files store numbers: the shift runs 24, 16, 8, 0, so 2400 (0x960) becomes
// 00 00 09 60.
void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
// The high half goes first, which keeps the eight bytes big-endian as a whole.
void put64(Bytes& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v >> 32));
  put32(b, static_cast<uint32_t>(v));
}
// The size field counts its own eight-byte header as well as the body, so a body of 5 bytes is
// written as 13. Exactly four characters of type are copied, so it must have at least that many.
void box(Bytes& out, const char* type, const Bytes& body) {
  put32(out, static_cast<uint32_t>(8 + body.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
}
// A movie header of the given version, timescale and duration, inside a
// moov box after an ftyp box (and a free box to walk past).
Bytes movie(int version, uint32_t timescale, uint64_t duration) {
  // One version byte, then three bytes of flags.
  Bytes mvhd = {static_cast<unsigned char>(version), 0, 0, 0};
  if (version == 1) {
    // Version 1 widens the two leading times and the duration to 64 bits; the timescale stays at
    // 32, so the field offsets differ from version 0.
    put64(mvhd, 0), put64(mvhd, 0), put32(mvhd, timescale), put64(mvhd, duration);
  } else {
    // Version 0 has 32 bits for the duration, so a larger value would lose its upper half here.
    put32(mvhd, 0), put32(mvhd, 0), put32(mvhd, timescale), put32(mvhd, static_cast<uint32_t>(duration));
  }
  // Zeros for the rest of the header. A version 0 body comes to 4 + 16 + 80 = 100 bytes, a version
  // 1 body to 4 + 28 + 80 = 112.
  mvhd.resize(mvhd.size() + 80, 0);
  Bytes moov, file;
  box(moov, "mvhd", mvhd);
  box(file, "ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0});
  box(file, "free", Bytes(5, 0));
  box(file, "moov", moov);
  return file;
}

// The temporary stream closes at the end of its statement, so the file is complete when the path
// is returned. An existing file of the same name is overwritten.
std::string write(const std::string& name, const Bytes& bytes) {
  const auto path = (zv::test::dataFolder() / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Collects one player's notifications in the order they arrive. The callbacks hold this object's
// address, so the destructor must unsubscribe before the object goes away; the player is the
// sender filter, so other players aren't heard.
struct Recorder {
  std::vector<std::string> events;
  std::vector<int64_t> reasons;
  explicit Recorder(const void* player) {
    for (const char* name : {MPMoviePlayerWillEnterFullscreenNotification, MPMoviePlayerDidEnterFullscreenNotification,
                             MPMoviePlayerWillExitFullscreenNotification, MPMoviePlayerDidExitFullscreenNotification,
                             MPMoviePlayerPlaybackDidFinishNotification}) {
      NSNotificationCenter::defaultCenter()->addObserver(
          this, name,
          [this](const NSNotification& n) {
            events.push_back(n.name);
            // The reason is read only from the finish notification, so reasons gains one entry per
            // finish while events takes every notification subscribed to.
            if (n.name == MPMoviePlayerPlaybackDidFinishNotification) {
              reasons.push_back(n.userInfo[MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].get<int64_t>());
            }
          },
          player);
    }
  }
  ~Recorder() { NSNotificationCenter::defaultCenter()->removeObserver(this); }
};

// Presses and releases at the centre of the view, converted to window coordinates because
// sendTouch works on the window. The view must already be in that window, with its frame set, for
// the point to land on it.
void tap(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& view) {
  const CGRect r = view->convertRectToView(view->bounds(), nullptr);
  const CGPoint p = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
  window->sendTouch(1, UITouchPhaseBegan, p);
  Clock::advance(0.05);
  window->sendTouch(1, UITouchPhaseEnded, p);
}

}  // namespace

TEST(MoviePlayer, ReadsTheDurationFromTheMovieHeader) {
  struct Case {
    const char* what;
    Bytes bytes;
    double seconds;
  };
  // The whole file is 145 bytes, so 75 remain. The timescale and duration, at bytes 57 to 64, are
  // still there, but the moov box claims 116 bytes and only 46 are left of it; the expected answer
  // is 0, not 4.
  Bytes truncated = movie(0, 600, 2400);
  truncated.resize(truncated.size() - 70);
  // Seconds are duration over timescale: 2400 / 600 = 4 and 12500 / 1000 = 12.5. A header that
  // can't be used is expected to give 0, including a 32-bit duration of all ones and a box
  // claiming 4096 bytes in a file of ten.
  const Case cases[] = {
      {"version 0", movie(0, 600, 2400), 4.0},
      {"version 1", movie(1, 1000, 12500), 12.5},
      {"zero timescale", movie(0, 0, 2400), 0},
      {"unknown duration", movie(0, 600, 0xFFFFFFFFu), 0},
      {"no movie box", Bytes{0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0}, 0},
      {"cut short", truncated, 0},
      {"a box claiming more than the file", Bytes{0, 0, 0x10, 0, 'm', 'o', 'o', 'v', 0, 0}, 0},
      {"empty", Bytes{}, 0},
  };
  for (const auto& c : cases) {
    // The cases share one file name, so the duration has to be read from the file afresh each
    // time.
    EXPECT_DOUBLE_EQ(MPMoviePlayerController::movieDurationOfFile(write("clip.mp4", c.bytes)), c.seconds) << c.what;
  }
  EXPECT_EQ(MPMoviePlayerController::movieDurationOfFile("/nonexistent/clip.mp4"), 0);
}

TEST(MoviePlayer, PlaysOnTheClockShowingThePosterAndReportsTheEnd) {
  const auto path = write("clip.mp4", movie(0, 600, 2400));
  // Given as a file URL here and as a bare path further down; both have to open.
  auto player = MPMoviePlayerController::initWithContentURL("file://" + path);
  Recorder seen(player.get());
  EXPECT_TRUE(player->isShowingPoster());  // tests run on the virtual clock
  EXPECT_DOUBLE_EQ(player->duration(), 4.0);
  player->play();
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Playing);
  Clock::advance(1.5);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1.5);
  player->pause();
  // Longer than the whole 4 s movie, so a pause that let time run on would show both in the
  // position and as a finish notification.
  Clock::advance(10);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1.5);
  EXPECT_TRUE(seen.events.empty());
  player->play();
  // 1.5 + 2.4 = 3.9 s, just short of the end; the next 0.2 s crosses it and must bring exactly one
  // notification.
  Clock::advance(2.4);
  EXPECT_TRUE(seen.events.empty());
  Clock::advance(0.2);
  EXPECT_EQ(seen.events, std::vector<std::string>{MPMoviePlayerPlaybackDidFinishNotification});
  EXPECT_EQ(seen.reasons, std::vector<int64_t>{static_cast<int64_t>(MPMovieFinishReason::PlaybackEnded)});
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Stopped);
  // Played again, an ended movie starts from the beginning.
  player->play();
  Clock::advance(1);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1.0);
  // A new file stops the old one and waits to be played.
  player->setContentURL(write("other.mp4", movie(0, 10, 30)));
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Stopped);
  // 30 units at 10 a second.
  EXPECT_DOUBLE_EQ(player->duration(), 3.0);
}

TEST(MoviePlayer, FullScreenAndDoneAreReportedAndPutTheViewBack) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto page = std::make_shared<UIView>(window->bounds());
  window->addSubview(page);
  // 6000 / 600 = 10 s, so the short steps inside the taps can't bring the movie to its end.
  auto player = MPMoviePlayerController::initWithContentURL(write("clip.mp4", movie(0, 600, 6000)));
  // Differs from the window's bounds in origin and height, so the check after leaving full screen
  // can tell a restored frame from one left as it was.
  const CGRect embedded = CGRectMake(0, 100, 320, 180);
  player->view()->setFrame(embedded);
  page->addSubview(player->view());
  Recorder seen(player.get());
  player->play();

  tap(window, player->fullscreenButton());
  // Both notifications must have arrived by the time the tap returns; the clock isn't advanced
  // after the release.
  EXPECT_EQ(seen.events, (std::vector<std::string>{MPMoviePlayerWillEnterFullscreenNotification,
                                                   MPMoviePlayerDidEnterFullscreenNotification}));
  EXPECT_TRUE(player->isFullscreen());
  // Full screen moves the view out of the page and directly into the window, so leaving it has to
  // restore the parent as well as the frame.
  EXPECT_EQ(player->view()->superview(), window);
  EXPECT_TRUE(CGRectEqualToRect(player->view()->frame(), window->bounds()));
  EXPECT_FALSE(player->doneButton()->isHidden());

  // The toggle again: back where it was, still playing.
  tap(window, player->fullscreenButton());
  EXPECT_EQ(seen.events.back(), MPMoviePlayerDidExitFullscreenNotification);
  EXPECT_EQ(player->view()->superview(), page);
  EXPECT_TRUE(CGRectEqualToRect(player->view()->frame(), embedded));
  EXPECT_TRUE(player->doneButton()->isHidden());
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Playing);

  // Done closes: full screen ends first, then playback ends as the user's exit.
  player->setFullscreen(true, true);
  // Drops the notifications of the earlier switches, so the comparison below sees what Done causes
  // and nothing else.
  seen.events.clear();
  tap(window, player->doneButton());
  EXPECT_EQ(seen.events, (std::vector<std::string>{MPMoviePlayerWillExitFullscreenNotification,
                                                   MPMoviePlayerDidExitFullscreenNotification,
                                                   MPMoviePlayerPlaybackDidFinishNotification}));
  EXPECT_EQ(seen.reasons.back(), static_cast<int64_t>(MPMovieFinishReason::UserExited));
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Stopped);
  EXPECT_EQ(player->view()->superview(), page);
}

TEST(MoviePlayer, PlayPauseButtonAndAPlayerDroppedWhilePlaying) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto player = MPMoviePlayerController::initWithContentURL(write("clip.mp4", movie(0, 600, 6000)));
  player->view()->setFrame(CGRectMake(0, 0, 320, 180));
  window->addSubview(player->view());
  // The same button starts and pauses; it shows as selected while the movie plays.
  tap(window, player->playButton());
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Playing);
  EXPECT_TRUE(player->playButton()->isSelected());
  tap(window, player->playButton());
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Paused);

  // A file that is not there ends at once as an error.
  auto missing = MPMoviePlayerController::initWithContentURL("file:///nonexistent/clip.mp4");
  // Must be listening before play, because the error arrives during that call, without a step of
  // the clock.
  Recorder seen(missing.get());
  missing->play();
  EXPECT_EQ(seen.reasons, std::vector<int64_t>{static_cast<int64_t>(MPMovieFinishReason::PlaybackError)});
  EXPECT_EQ(missing->playbackState(), MPMoviePlaybackState::Stopped);

  // A player let go of while playing full screen leaves nothing running or on the window.
  player->play();
  player->setFullscreen(true);
  // A weak pointer, so that watching the view doesn't keep it alive.
  std::weak_ptr<UIView> view = player->view();
  player.reset();
  // Twice the length of the 10 s movie, so a timer left behind by the player would have had its
  // chance to run.
  Clock::advance(20);
  // The view may outlive the player if something else still holds it, but then it must have no
  // parent.
  EXPECT_TRUE(view.expired() || !view.lock()->superview());
}
