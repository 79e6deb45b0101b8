// The remote image loader, its cache and the image view's loads, and the
// session-style HTTP client, against the stand-in server.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/AFHTTPSessionManager.h"
#include "platform/network/NSURLError.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/network/WebImageCache.h"
#include "platform/network/WebImageManager.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "sim/server/ApiServer.h"

using zv::sim::ApiServer;
using zv::sim::ScriptedReply;

namespace {

// Runs the main run loop instead of sleeping, so that blocks delivered there can run while the
// test waits. The result is false when the time ran out first, which is why callers assert on it.
bool waitFor(const std::function<bool()>& pred, double seconds = 20.0) {
  return NSRunLoop::mainRunLoop()->runUntil(pred, seconds);
}

// Nothing is drawn: only the size matters. At scale 1 points are pixels, so {40, 30} gives a
// picture 40 pixels wide, and its decoded cost is width * height * 4 bytes.
std::shared_ptr<UIImage> picture(CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  auto made = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return made;
}

std::string pngOf(CGSize size) {
  const NSData png = UIImagePNGRepresentation(picture(size));
  return {png.begin(), png.end()};
}

// An animated GIF of the logical-screen size whose frames are one pixel each:
// a few bytes a frame, however large the screen it claims.
std::string gif(int width, int height, int frames) {
  // GIF stores its sizes low byte first: 4000 is 0x0FA0 and becomes the bytes A0 0F.
  auto le16 = [](int value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; };
  // The explicit lengths here and below keep the zero bytes; a string built from the literal alone
  // would end at the first one.
  std::string bytes = "GIF89a" + le16(width) + le16(height) + std::string("\x80\x00\x00", 3);
  bytes += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);  // two colours
  for (int i = 0; i < frames; ++i) {
    bytes += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);           // 0.1 s
    bytes += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);  // 1 x 1 at 0, 0
    bytes += std::string("\x02\x02\x44\x01\x00", 5);                           // one pixel, LZW
  }
  return bytes + "\x3B";
}

NSData dataOf(const std::string& text) { return {text.begin(), text.end()}; }

// What one load's blocks saw.
struct Load {
  // A count rather than a flag, so that a load reported twice can be told from one reported once.
  int completions = 0;
  std::shared_ptr<UIImage> image;
  WebImageFromType from = WebImageFromType::None;
  std::optional<NSError> error;
  std::vector<std::pair<int64_t, int64_t>> progress;

  // The block writes through this, so the Load must stay alive and in place until its load has
  // completed or been cancelled.
  WebImageCompletionBlock completion() {
    return [this](const std::shared_ptr<UIImage>& i, const std::string&, WebImageFromType f,
                  const std::optional<NSError>& e) {
      ++completions;
      image = i;
      from = f;
      error = e;
    };
  }
  WebImageProgressBlock progressBlock() {
    return [this](int64_t received, int64_t expected) { progress.emplace_back(received, expected); };
  }
};

class WebImage : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(server.start()); }
  std::string address(const std::string& name) const { return server.baseAddress() + "files/" + name; }

  // Starts a load, checks that the completion does not run before the request call returns, then
  // waits for it. The checks are EXPECT because the ASSERT macros return without a value and
  // cannot be used in a function that returns one. The Load is handed back after the wait, when
  // the block has already written to it.
  Load load(const std::string& url, WebImageOptions options = WebImageOptionNone) {
    Load seen;
    WebImageManager::sharedManager()->requestImageWithURL(url, options, seen.progressBlock(), nullptr,
                                                          seen.completion());
    EXPECT_EQ(seen.completions, 0) << "never inside the call";
    EXPECT_TRUE(waitFor([&] { return seen.completions > 0; }));
    return seen;
  }

  ApiServer server;
};

// Asks for one address again and again, taking away the nearer source each time: the first load
// fills memory and disk, and clearing memory leaves only the disk to answer.
TEST_F(WebImage, LoadsFromTheNetworkThenFromMemoryThenFromDisk) {
  Load first = load(address("avatar_sample.png"), WebImageOptionShowNetworkActivity);
  ASSERT_TRUE(first.image);
  EXPECT_EQ(first.from, WebImageFromType::Remote);
  EXPECT_EQ(first.image->pixelWidth(), 96);
  ASSERT_FALSE(first.progress.empty());
  EXPECT_EQ(first.progress.back().first, first.progress.back().second) << "all bytes of the stated size";
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());

  EXPECT_EQ(load(address("avatar_sample.png")).from, WebImageFromType::MemoryCache);
  auto cache = WebImageManager::sharedManager()->cache();
  cache->removeAllImages(WebImageCache::memory);
  // Taken before the disk load, so that an unchanged count afterwards proves the server was not
  // asked.
  const size_t requests = server.requestCount();
  Load fromDisk = load(address("avatar_sample.png"));
  EXPECT_EQ(fromDisk.from, WebImageFromType::DiskCache);
  EXPECT_EQ(fromDisk.image->pixelHeight(), 96);
  EXPECT_EQ(server.requestCount(), requests);
  // rfind with position 0 matches only at the start, so this says the cache lies under the Caches
  // directory.
  EXPECT_EQ(cache->path().rfind(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true)[0], 0), 0u);

  // The picture is in the cache at this point, yet the refresh option goes to the server, which
  // costs exactly one request more.
  EXPECT_EQ(load(address("avatar_sample.png"), WebImageOptionRefreshImageCache).from, WebImageFromType::Remote);
  EXPECT_EQ(server.requestCount(), requests + 1);
}

TEST_F(WebImage, FailuresComeAsErrors) {
  struct Case {
    const char* name;
    std::string url;
    // Zero means that some error must come but its code is not compared.
    int64_t code;
  };
  // The content type claims a PNG, so the failure has to come from decoding the bytes and not from
  // the type.
  server.scriptNextReply("/files/broken.png", ScriptedReply::rawBody("not a picture", "image/png"));
  // Nothing in this test makes the client trust this second server's certificate, so a picture at
  // its address must end in an error.
  ApiServer secure(ApiServer::Options{"", 0, true, ""});
  ASSERT_TRUE(secure.start());
  const std::vector<Case> cases = {
      {"file address", "file:///abc", NSURLErrorUnsupportedURL},
      {"no address", "", NSURLErrorUnsupportedURL},
      {"not a picture", address("broken.png"), NSURLErrorCannotDecodeContentData},
      {"missing", address("missing.png"), 0},
      {"untrusted certificate", secure.baseAddress() + "files/avatar_sample.png", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load seen = load(c.url);
    // load returns as soon as there is one completion or more; this rules out a failure reported
    // twice.
    EXPECT_EQ(seen.completions, 1);
    EXPECT_FALSE(seen.image);
    ASSERT_TRUE(seen.error);
    if (c.code) {
      EXPECT_EQ(seen.error->code(), c.code);
    }
  }
  // Cache keys are the addresses themselves, so this lookup shows that bytes which failed to
  // decode were not stored.
  EXPECT_FALSE(WebImageManager::sharedManager()->cache()->containsImageForKey(address("broken.png")));
}

TEST_F(WebImage, ACancelledLoadCallsNothingAndTheIndicatorGoesOff) {
  server.scriptNextReply("/files/slow.png", ScriptedReply::hold());
  Load seen;
  auto operation = WebImageManager::sharedManager()->requestImageWithURL(
      address("slow.png"), WebImageOptionShowNetworkActivity, seen.progressBlock(), nullptr, seen.completion());
  // The cancel must meet a request that the server already holds, not one that has yet to leave.
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/slow.png").has_value(); }));
  EXPECT_TRUE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  operation->cancel();
  EXPECT_TRUE(operation->isCancelled());
  ASSERT_TRUE(waitFor([] { return !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }));
  // Moves past the moment the load would have timed out: a timeout still armed after the cancel
  // would report here.
  Clock::advance(WebImageManager::kDefaultTimeout + 1);
  EXPECT_EQ(seen.completions, 0);

  // A held load times out on the clock.
  server.scriptNextReply("/files/slow.png", ScriptedReply::hold());
  Load late;
  WebImageManager::sharedManager()->requestImageWithURL(address("slow.png"), WebImageOptionNone, nullptr, nullptr,
                                                        late.completion());
  // Two requests are the cancelled one and this one. Waiting on lastRequest would not do, because
  // the first request to the same path already satisfies it. The clock may move only once the
  // request is out.
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 2; }));
  Clock::advance(WebImageManager::kDefaultTimeout + 1);
  ASSERT_TRUE(waitFor([&] { return late.completions == 1; }));
  EXPECT_EQ(late.error->code(), NSURLErrorTimedOut);
}

TEST_F(WebImage, ProgressOfAReplyInHalves) {
  const std::string png = pngOf({40, 30});
  server.scriptNextReply("/files/halves.png", ScriptedReply::halves(png, "image/png"));
  Load seen;
  WebImageManager::sharedManager()->requestImageWithURL(address("halves.png"), WebImageOptionNone, seen.progressBlock(),
                                                        nullptr, seen.completion());
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/halves.png").has_value(); }));
  server.sendNextHalves();
  // The second half is sent only after a progress report has come; otherwise the first report
  // could already count the whole body. The expected size is the full one from the first report
  // on.
  ASSERT_TRUE(waitFor([&] { return !seen.progress.empty(); }));
  EXPECT_LT(seen.progress.front().first, static_cast<int64_t>(png.size()));
  EXPECT_EQ(seen.progress.front().second, static_cast<int64_t>(png.size()));
  server.sendNextHalves();
  ASSERT_TRUE(waitFor([&] { return seen.completions == 1; }));
  EXPECT_EQ(seen.image->pixelWidth(), 40);
}

TEST(WebImageCacheMemory, KeepsTheMostRecentlyUsedWithinItsLimits) {
  WebImageCache cache(NSTemporaryDirectory() + "/cache-test");
  cache.setMemoryCountLimit(2);
  cache.setImage(picture({2, 2}), {}, "a", WebImageCache::memory);
  cache.setImage(picture({2, 2}), {}, "b", WebImageCache::memory);
  EXPECT_TRUE(cache.imageForKey("a", WebImageCache::memory));  // "a" is now the most recent
  cache.setImage(picture({2, 2}), {}, "c", WebImageCache::memory);
  // Asking whether a key is present does not count as a use: "a" is asked about after "c" was set,
  // yet "c" is the one that survives the cost limit below.
  EXPECT_TRUE(cache.containsImageForKey("a", WebImageCache::memory));
  EXPECT_FALSE(cache.containsImageForKey("b", WebImageCache::memory));
  EXPECT_EQ(cache.memoryTotalCount(), 2u);

  // The limit is 17 bytes and a 2x2 picture costs 16, so two pictures at 32 are too many. Lowering
  // the limit trims at once, without waiting for the next write.
  cache.setMemoryCostLimit(2 * 2 * 4 + 1);  // room for one 2x2 picture
  EXPECT_EQ(cache.memoryTotalCount(), 1u);
  EXPECT_TRUE(cache.containsImageForKey("c", WebImageCache::memory));
  cache.removeAllImages();
  EXPECT_EQ(cache.memoryTotalCost(), 0u);
}

// A picture's bytes decode within bounds: a huge logical screen fails before
// a pixel is decoded, an animation past the bytes it may take keeps its first
// frame, a small animation keeps every frame.
TEST(WebImageDecoding, StaysWithinItsBounds) {
  // The file is 19 bytes of header, 50 frames of 23 bytes and a closing byte, 1170 in all, while
  // one decoded 4000 x 4000 frame would take 64,000,000 bytes.
  const std::string bomb = gif(4000, 4000, 50);
  EXPECT_LT(bomb.size(), 1300u);
  EXPECT_EQ(WebImageCache::decodeImage(dataOf(bomb)), nullptr);

  // One 2000 x 2000 frame takes 16,000,000 bytes decoded and ten take 160,000,000. The single
  // frame is accepted and the ten are not, so the result is a plain picture with an empty
  // images().
  const auto still = WebImageCache::decodeImage(dataOf(gif(2000, 2000, 10)));
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->images().empty());
  EXPECT_EQ(still->pixelWidth(), 2000);

  const auto animated = WebImageCache::decodeImage(dataOf(gif(8, 8, 3)));
  ASSERT_TRUE(animated);
  EXPECT_EQ(animated->images().size(), 3u);
  EXPECT_TRUE(WebImageCache::decodeImage(dataOf(pngOf({3, 2}))));
}

// The bomb from the network: an error, and nothing on disk to decode again.
TEST_F(WebImage, APictureThatBreaksTheBoundsFailsAndIsNotCached) {
  server.scriptNextReply("/files/bomb.gif", ScriptedReply::rawBody(gif(4000, 4000, 50), "image/gif"));
  const Load seen = load(address("bomb.gif"));
  EXPECT_FALSE(seen.image);
  ASSERT_TRUE(seen.error);
  EXPECT_EQ(seen.error->code(), NSURLErrorCannotDecodeContentData);
  EXPECT_FALSE(WebImageCache::sharedCache()->containsImageForKey(address("bomb.gif")));
}

// The memory cache counts decoded bytes; a picture over the limit alone is
// handed out but not kept.
TEST(WebImageCacheMemory, APictureOverTheLimitIsNotKept) {
  WebImageCache cache(NSTemporaryDirectory() + "/cache-cost");
  // The limit is 16384 bytes. "small" costs 256 and "large" 65 * 64 * 4 = 16640, over the limit by
  // itself. Setting it must not push "small" out to make room that could never suffice.
  cache.setMemoryCostLimit(64 * 64 * 4);
  cache.setImage(picture({8, 8}), {}, "small", WebImageCache::memory);
  cache.setImage(picture({65, 64}), {}, "large", WebImageCache::memory);
  EXPECT_TRUE(cache.containsImageForKey("small", WebImageCache::memory));
  EXPECT_FALSE(cache.containsImageForKey("large", WebImageCache::memory));
  EXPECT_EQ(cache.memoryTotalCost(), 8u * 8 * 4);
  const auto animated = WebImageCache::decodeImage(dataOf(gif(8, 8, 3)));
  cache.setImage(animated, {}, "animated", WebImageCache::memory);
  // Three 8 x 8 frames add 768 to the 256 already there, 1024 in total. The picture itself adds
  // nothing on top of its frames, or the first frame would count twice.
  EXPECT_EQ(cache.memoryTotalCost(), 8u * 8 * 4 + 3 * 8 * 8 * 4) << "each frame once";
}

namespace {

// A disk-only cache whose pictures are a kilobyte of bytes each.
struct DiskCache {
  WebImageCache cache{NSTemporaryDirectory() + "/disk-sweep"};
  // The bytes are not a picture, and with no image given they are stored as they are. Each entry
  // is exactly 1024 bytes, so the tests can count sizes in whole kilobytes.
  void put(const std::string& key) { cache.setImage(nullptr, NSData(1024, 'x'), key, WebImageCache::disk); }
  // Looks for the entry without decoding it; these bytes would not decode.
  bool has(const std::string& key) { return cache.containsImageForKey(key, WebImageCache::disk); }
};

}  // namespace

TEST(WebImageCacheDisk, SweepsWeekOldPicturesThenTheOldestBeyondItsSize) {
  DiskCache disk;
  disk.put("old");
  // "old" stays an hour short of the age limit while the others are written. Four minutes of
  // writes and two hours more bring it to about an hour over, while "a" is little more than two
  // hours old.
  Clock::advance(WebImageCache::kDefaultMaxCacheAge - 3600);
  for (const char* key : {"a", "b", "c", "d"}) {
    disk.put(key);
    Clock::advance(60);
  }
  Clock::advance(2 * 3600);  // "old" is now over a week old, the rest not
  bool done = false;
  disk.cache.cleanDisk([&] { done = true; });
  Clock::flush();
  EXPECT_TRUE(done);
  EXPECT_FALSE(disk.has("old"));
  for (const char* key : {"a", "b", "c", "d"}) EXPECT_TRUE(disk.has(key)) << key;
  EXPECT_EQ(disk.cache.diskSize(), 4u * 1024);

  // Over the size, the oldest go until half of it is left.
  disk.cache.setMaxCacheSize(3 * 1024);
  done = false;
  // None of the four is too old, so size alone decides. 4096 bytes exceed 3072, and the sweep then
  // aims for half of that, 1536. Dropping "a" and "b" leaves 2048, under the limit but above the
  // half, so "c" goes too and "d" remains.
  disk.cache.cleanDisk([&] { done = true; });
  Clock::flush();
  EXPECT_TRUE(done);
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(disk.has(key)) << key;
  EXPECT_TRUE(disk.has("d"));
  EXPECT_EQ(disk.cache.diskSize(), 1024u);
}

// Writes never take the disk past its size, between sweeps as well.
TEST(WebImageCacheDisk, StaysWithinItsSizeAsItIsWritten) {
  DiskCache disk;
  disk.cache.setMaxCacheSize(10 * 1024);
  for (int i = 0; i < 40; ++i) {
    disk.put("picture " + std::to_string(i));
    // Gives each entry its own time, so that it is clear which is the oldest when room has to be
    // made.
    Clock::advance(1);
    ASSERT_LE(disk.cache.diskSize(), 10u * 1024) << "after " << i;
  }
  EXPECT_TRUE(disk.has("picture 39"));
  EXPECT_FALSE(disk.has("picture 0"));
}

// A file on disk that no longer decodes is dropped, not read again.
TEST(WebImageCacheDisk, AFileThatDoesNotDecodeIsRemoved) {
  DiskCache disk;
  disk.put("garbage");
  // One call does both: it fails to decode the stored bytes, returns null and removes the file, as
  // the next check shows.
  EXPECT_EQ(disk.cache.imageForKey("garbage"), nullptr);
  EXPECT_FALSE(disk.has("garbage"));
}

TEST(WebImageCacheDisk, GoingToTheBackgroundSweepsTheDiskAndEndingWaitsForItsSweep) {
  DiskCache disk;
  auto* app = UIApplication::sharedApplication();
  app->becomeActive();
  disk.put("seen");
  // Eight days are past the week that an entry may stay, so "seen" is too old and "fresh", written
  // after the jump, is not. No cleanDisk is called here: the change of application state starts
  // the sweep.
  Clock::advance(8 * 24 * 3600);
  disk.put("fresh");
  app->enterBackground();
  Clock::flush();
  EXPECT_FALSE(disk.has("seen"));
  EXPECT_TRUE(disk.has("fresh"));

  app->enterForeground();
  app->becomeActive();
  Clock::advance(8 * 24 * 3600);
  // Unlike the background case there is no Clock::flush before the check, so a sweep merely queued
  // by terminate would fail it.
  app->terminate();
  EXPECT_FALSE(disk.has("fresh"));  // swept before the end returns: the process goes next
}

TEST_F(WebImage, AnImageViewShowsItsLatestLoadOnly) {
  // The held reply keeps the first load pending while the second starts, finishes and takes over
  // the view.
  server.scriptNextReply("/files/first.png", ScriptedReply::hold());
  server.scriptNextReply("/files/second.png", ScriptedReply::rawBody(pngOf({12, 7}), "image/png"));
  auto view = std::make_shared<UIImageView>(CGRect{{0, 0}, {50, 50}});
  auto placeholder = picture({1, 1});
  int firstCompletions = 0;
  UIImageViewWebImage::setImageWithURL(view, address("first.png"), placeholder, WebImageOptionNone, nullptr,
                                       [&](auto&&...) { ++firstCompletions; });
  // Checked before the run loop has turned: the placeholder is set inside the call itself.
  EXPECT_EQ(view->image(), placeholder);
  ASSERT_TRUE(UIImageViewWebImage::currentImageRequest(view));
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/first.png").has_value(); }));

  Load second;
  UIImageViewWebImage::setImageWithURL(view, address("second.png"), placeholder, WebImageOptionNone, nullptr,
                                       second.completion());
  ASSERT_TRUE(waitFor([&] { return second.completions == 1; }));
  EXPECT_EQ(view->image(), second.image);
  EXPECT_EQ(view->image()->pixelWidth(), 12);
  EXPECT_EQ(firstCompletions, 0) << "the first load was dropped";

  // A local address only drops what is pending.
  server.scriptNextReply("/files/third.png", ScriptedReply::hold());
  UIImageViewWebImage::setImageWithURL(view, address("third.png"), nullptr);
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/third.png").has_value(); }));
  // Kept in a variable because the next call on the view drops this request, and its state is read
  // after that.
  auto pending = UIImageViewWebImage::currentImageRequest(view);
  ASSERT_TRUE(pending);
  UIImageViewWebImage::setImageWithURL(view, "file:///abc", nullptr);
  EXPECT_TRUE(pending->isCancelled());

  // A picture already in memory shows at once.
  UIImageViewWebImage::setImageWithURL(view, address("second.png"), placeholder);
  // There is no wait before this check. The placeholder is 1 pixel wide, so a width of 12 means
  // the cached picture was set inside the call.
  EXPECT_EQ(view->image()->pixelWidth(), 12);
}

TEST_F(WebImage, SessionClientPostsAndReadsJSON) {
  auto client = AFHTTPSessionManager::manager();
  bool done = false;
  AFResponseObject reply;
  std::shared_ptr<NSURLSessionDataTask> seenTask;
  server.scriptNextReply("Bug/upload", ScriptedReply::rawBody(R"({"code":"01"})", "text/html"));
  auto reader = AFJSONResponseSerializer::serializer();
  // The scripted reply carries JSON labelled text/html, which the JSON serializer does not accept
  // by default, so the type has to be added before the POST.
  reader->setAcceptableContentTypes({"application/json", "text/html"});
  client->setResponseSerializer(reader);
  auto task = client->POST(
      server.baseAddress() + "newapp/index.php/Home/Bug/upload", {{"uid", "1"}},
      [](AFMultipartFormData& form) { form.appendPartWithFileData({1, 2, 3}, "Filedata0", "image.png", "FILES"); },
      [&](const std::shared_ptr<NSURLSessionDataTask>& t, const AFResponseObject& object) {
        seenTask = t;
        reply = object;
        done = true;
      },
      [&](const auto&, const NSError&) { done = true; });
  // A task is listed while it is in flight and gone once its block has run, as the empty list
  // further down shows.
  EXPECT_EQ(client->dataTasks().size(), 1u);
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(seenTask, task);
  EXPECT_EQ(task->state(), NSURLSessionDataTask::State::Completed);
  EXPECT_EQ(task->response()->statusCode, 200);
  ASSERT_TRUE(reply.json());
  EXPECT_EQ((*reply.json())["code"], "01");
  EXPECT_TRUE(client->dataTasks().empty());
  EXPECT_EQ(server.lastRequest("Bug/upload")->fileParts()[0]->name, "Filedata0");

  // Cancelling every task.
  server.scriptNextReply("Bug/upload", ScriptedReply::hold());
  std::optional<NSError> error;
  client->GET(server.baseAddress() + "newapp/index.php/Home/Bug/upload", nullptr, nullptr,
              [&](const auto&, const NSError& e) { error = e; });
  // The POST was the first request and this GET is the second; the cancel has to find it held by
  // the server.
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 2; }));
  // A cancelled session task reports NSURLErrorCancelled through its failure block, whereas a
  // cancelled image load calls none of its blocks.
  client->invalidateSessionCancelingTasks(true);
  ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
  EXPECT_EQ(error->code(), NSURLErrorCancelled);
}

}  // namespace
