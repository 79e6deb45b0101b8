/*
 * Draws small pictures of solid colour blocks, passes them through the thumbnail, crop and
 * orientation helpers, and reads back sizes and single pixels. Because the colours are flat and
 * their edges known, a wrong scale, offset or turn shows up as the wrong colour at a chosen point.
 * The drawing helpers work on a shared stack of graphics contexts, so the tests also check that
 * none is left open. The last test needs no picture: it sets the shared screen and application
 * objects and asks for the phone model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/UIDevice+ZVIPhoneModel.h"
#include "common/UIImage+ThumbnailFromImage.h"
#include "common/UIImage+ZVImageHandleManager.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace {

// Packed as red, green, blue, alpha from the highest byte down, the layout in which pixelRGBA
// returns a pixel.
constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kYellow = 0xffff00ff,
                   kWhite = 0xffffffff;

// Blocks are painted in list order, so a later one covers an earlier one where they overlap. The
// alpha byte of the colour is not used; the fill is opaque.
struct Block {
  CGRect rect;
  uint32_t rgba;
};

// A scale-1 picture of coloured blocks.
std::shared_ptr<UIImage> blocks(CGSize size, const std::vector<Block>& parts,
                                UIImageOrientation orientation = UIImageOrientation::Up) {
  // At scale 1 a point is a pixel, so the coordinates of the blocks can be used directly to read
  // pixels.
  auto c = CGContext::createBitmap(size, 1);
  for (const auto& b : parts) {
    // Shifts out one byte per channel and maps 0..255 to 0..1: kGreen, 0x00ff00ff, becomes (0, 1,
    // 0).
    CGContextSetRGBFillColor(c.get(), ((b.rgba >> 24) & 255) / 255.0, ((b.rgba >> 16) & 255) / 255.0,
                             ((b.rgba >> 8) & 255) / 255.0, 1);
    CGContextFillRect(c.get(), b.rect);
  }
  // The orientation is only a label on the image. The stored pixels stay as painted, which lets
  // the orientation test know where each colour lies in the bitmap.
  return UIImage::imageWithCGImage(c->makeImage(), 1, orientation);
}

// 400 x 200: a red quarter, a green half, a blue quarter, left to right.
std::shared_ptr<UIImage> stripes() {
  return blocks({400, 200}, {{CGRectMake(0, 0, 100, 200), kRed},
                             {CGRectMake(100, 0, 200, 200), kGreen},
                             {CGRectMake(300, 0, 100, 200), kBlue}});
}

// A null image gets a size no result can have, so a failing helper is reported as a size mismatch
// instead of crashing the test.
CGSize sizeOf(const std::shared_ptr<UIImage>& image) { return image ? image->size() : CGSize{-1, -1}; }

}  // namespace

TEST(ImageHelpers, SizeTable) {
  auto wide = stripes();
  auto tall = blocks({200, 400}, {{CGRectMake(0, 0, 200, 400), kRed}});
  struct Case {
    const char* what;
    std::shared_ptr<UIImage> result;
    CGSize size;
  };
  // Aspect scaling brings the longer side to the limit: 400 x 200 becomes 100 x 50. Crop to a
  // maximum takes the larger limit for both sides, so (100, 60) gives 100 x 100. The thumbs fit
  // the picture into the box and then double it: 100 x 100 fits 100 x 50 and gives 200 x 100. A
  // zero side is left free, and the tighter side decides: 100 x 10 fits 20 x 10 and gives 40 x 20.
  // The canvas helpers return the full size asked for, even where the picture is smaller.
  const std::vector<Case> cases = {
      {"aspect 100 of 400x200", UIImageThumbnailFromImage::imageScaleAspectToMaxSize(wide, 100), {100, 50}},
      {"aspect 100 of 200x400", UIImageThumbnailFromImage::imageScaleAspectToMaxSize(tall, 100), {50, 100}},
      {"scale and crop (100, 60)", UIImageThumbnailFromImage::imageScaleAndCropToMaxSize(wide, {100, 60}), {100, 100}},
      {"scale and crop own size", UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(wide, {400, 200}),
       {400, 200}},
      {"scale and crop to a square", UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(wide, {100, 100}),
       {100, 100}},
      {"thumbnail", UIImageThumbnailFromImage::thumbnailWithImage(wide, {100, 100}), {100, 100}},
      {"centred", UIImageThumbnailFromImage::image(tall, {300, 500}), {300, 500}},
      {"thumb 100 x 100", UIImageZVImageHandleManager::thumbWithWidth(wide, 100, 100), {200, 100}},
      {"thumb 100 x 0", UIImageZVImageHandleManager::thumbWithWidth(wide, 100, 0), {200, 100}},
      {"thumb 0 x 50", UIImageZVImageHandleManager::thumbWithWidth(wide, 0, 50), {200, 100}},
      {"thumb 100 x 10 (height rules)", UIImageZVImageHandleManager::thumbWithWidth(wide, 100, 10), {40, 20}},
      {"fit", UIImageZVImageHandleManager::image(wide, {300, 300}, {200, 100}), {300, 300}},
      {"centre in", UIImageZVImageHandleManager::imageCenterInSize(wide, {500, 500}), {500, 500}},
      {"fill", UIImageZVImageHandleManager::imageFillSize(wide, {100, 100}), {100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sizeOf(c.result).width, c.size.width);
    EXPECT_EQ(sizeOf(c.result).height, c.size.height);
    // Stops here for a null result, since reading its scale would dereference it. The size checks
    // above cope with null.
    ASSERT_TRUE(c.result);
    EXPECT_EQ(c.result->scale(), 1);
  }
  // The helpers all ran while the table was built, so this one check covers them together. A
  // context left open would catch the drawing of later code.
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "every helper closes its context";
}

// At half size the green stripe runs from x 50 to 150, exactly the middle 100 of 200 pixels. A
// crop that is off by a few pixels therefore brings red or blue into a corner.
TEST(ImageHelpers, CropsKeepTheCentre) {
  auto wide = stripes();
  // Scaled by 0.5 to 200 x 100, the middle square is all green.
  for (const auto& image : {UIImageThumbnailFromImage::imageScaleAndCropToMaxSize(wide, {100, 60}),
                            UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(wide, {100, 100}),
                            UIImageThumbnailFromImage::thumbnailWithImage(wide, {100, 100}),
                            UIImageZVImageHandleManager::imageFillSize(wide, {100, 100})}) {
    ASSERT_TRUE(image);
    // The corner samples sit one pixel inside, clear of any blending at the edge.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {98, 1}, {1, 98}, {98, 98}, {50, 50}})
      EXPECT_EQ(image->pixelRGBA(x, y), kGreen) << x << "," << y;
  }
  // Own size: redrawn unchanged.
  auto same = UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(wide, {400, 200});
  // The first and last column of each stripe: a redraw that shifted or smoothed the picture would
  // change a colour right at these borders.
  for (int x : {0, 99, 100, 299, 300, 399}) EXPECT_EQ(same->pixelRGBA(x, 100), wide->pixelRGBA(x, 100)) << x;
}

// A border of 5 on each side of the 200 x 100 thumb leaves 190 x 90 for the picture. That is not
// quite the 2:1 of the source, so the picture is stretched slightly to fill it.
TEST(ImageHelpers, ThumbHasAWhiteBorderAroundThePicture) {
  auto thumb = UIImageZVImageHandleManager::thumbWithWidth(stripes(), 100, 100);
  ASSERT_TRUE(thumb);
  // The picture fills (5, 5, 190, 90): red from x 5 to 52.5, green to 147.5, blue to 195.
  EXPECT_EQ(thumb->pixelRGBA(2, 50), kWhite);
  // The white samples cover the left, top, right and bottom borders in turn.
  EXPECT_EQ(thumb->pixelRGBA(100, 2), kWhite);
  EXPECT_EQ(thumb->pixelRGBA(197, 50), kWhite);
  EXPECT_EQ(thumb->pixelRGBA(100, 97), kWhite);
  // One pixel inside the picture's first corner, as (193, 93) is inside its last, so a border that
  // is too wide fails as well.
  EXPECT_EQ(thumb->pixelRGBA(6, 6), kRed);
  EXPECT_EQ(thumb->pixelRGBA(100, 50), kGreen);
  EXPECT_EQ(thumb->pixelRGBA(193, 93), kBlue);
}

TEST(ImageHelpers, NothingToDrawGivesNull) {
  auto wide = stripes();
  std::shared_ptr<UIImage> none;
  EXPECT_FALSE(UIImageThumbnailFromImage::thumbnailWithImage(none, {10, 10}));
  EXPECT_FALSE(UIImageThumbnailFromImage::image(none, {10, 10}));
  EXPECT_FALSE(UIImageThumbnailFromImage::imageScaleAspectToMaxSize(none, 10));
  // A limit of zero or less leaves nothing to draw, even with a valid picture.
  EXPECT_FALSE(UIImageThumbnailFromImage::imageScaleAspectToMaxSize(wide, 0));
  EXPECT_FALSE(UIImageThumbnailFromImage::imageScaleAspectToMaxSize(wide, -5));
  EXPECT_FALSE(UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(wide, {0, 0}));
  EXPECT_FALSE(UIImageThumbnailFromImage::fixOrientation(none));
  // One zero side means "free", as in the size table, but with both at zero there is no size to
  // work from.
  EXPECT_FALSE(UIImageZVImageHandleManager::thumbWithWidth(wide, 0, 0));
  EXPECT_FALSE(UIImageZVImageHandleManager::imageFillSize(none, {10, 10}));
  // The early returns must leave the context stack as they found it too.
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(ImageHelpers, EveryOrientationComesBackUpright) {
  // A 4 x 2 bitmap: red top-left, green top-right, blue bottom-left, yellow bottom-right.
  const std::vector<Block> quads = {{CGRectMake(0, 0, 2, 1), kRed},
                                    {CGRectMake(2, 0, 2, 1), kGreen},
                                    {CGRectMake(0, 1, 2, 1), kBlue},
                                    {CGRectMake(2, 1, 2, 1), kYellow}};
  // Top or bottom, then left or right, as seen in the upright picture.
  enum Corner { TL, TR, BL, BR };
  // Two neighbouring corners are enough to tell the orientations apart. Red alone is not: Down and
  // RightMirrored both show it at the bottom right, but green then lies at the bottom left or the
  // top right.
  struct Case {
    UIImageOrientation orientation;
    Corner red, green;  // where the stored top-left and top-right corners show
  };
  using O = UIImageOrientation;
  // Example: Right means the stored bitmap is shown turned 90 degrees clockwise, so its top-left
  // corner appears at the top right and its top-right corner at the bottom right. Up is absent
  // because it needs no turn; it is checked after the loop.
  const std::vector<Case> cases = {
      {O::Down, BR, BL},         {O::Left, BL, TL},         {O::Right, TR, BR},        {O::UpMirrored, TR, TL},
      {O::DownMirrored, BL, BR}, {O::LeftMirrored, TL, BL}, {O::RightMirrored, BR, TR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    auto source = blocks({4, 2}, quads, c.orientation);
    auto upright = UIImageThumbnailFromImage::fixOrientation(source);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->imageOrientation(), O::Up);
    // These four lay the picture on its side, so 4 x 2 is shown as 2 x 4. The other three keep the
    // sides.
    const bool quarter = c.orientation == O::Left || c.orientation == O::Right || c.orientation == O::LeftMirrored ||
                         c.orientation == O::RightMirrored;
    const int w = quarter ? 2 : 4, h = quarter ? 4 : 2;
    // The size of the source already follows its label, although its bitmap is still 4 wide.
    EXPECT_EQ(source->size().width, w);
    ASSERT_EQ(upright->pixelWidth(), w);
    ASSERT_EQ(upright->pixelHeight(), h);
    // Turns a corner into its pixel: for a 2 x 4 result, TR is (1, 0) and BR is (1, 3).
    auto at = [&](Corner corner) {
      return upright->pixelRGBA(corner == TR || corner == BR ? w - 1 : 0, corner == BL || corner == BR ? h - 1 : 0);
    };
    EXPECT_EQ(at(c.red), kRed);
    EXPECT_EQ(at(c.green), kGreen);
    // Drawing the turned picture shows the same as its upright copy.
    UIGraphicsBeginImageContext({double(w), double(h)});
    source->drawInRect(CGRectMake(0, 0, w, h));
    // The picture has to be taken before the context is ended, because ending removes it from the
    // stack.
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // All four corners, so blue and yellow, which the table does not name, are compared as well.
    for (Corner corner : {TL, TR, BL, BR}) {
      const int x = corner == TR || corner == BR ? w - 1 : 0, y = corner == BL || corner == BR ? h - 1 : 0;
      EXPECT_EQ(drawn->pixelRGBA(x, y), at(corner));
    }
  }
  auto up = blocks({4, 2}, quads);
  // The pointers are compared: an upright picture is handed back as the same object, not as a
  // copy. The form with two arguments accepts null as its first.
  EXPECT_EQ(UIImageThumbnailFromImage::fixOrientation(up), up);
  EXPECT_EQ(UIImageThumbnailFromImage::fixOrientation(nullptr, up), up);
}

TEST(ImageHelpers, FixOrientationKeepsTheScale) {
  // 4 x 2 points at scale 2 are 8 x 4 pixels. Turned, that makes 2 x 4 points and 4 x 8 pixels; if
  // the scale were lost, the size would come out as 4 x 8 points.
  auto c = CGContext::createBitmap({4, 2}, 2);
  auto turned = UIImage::imageWithCGImage(c->makeImage(), 2, UIImageOrientation::Right);
  auto upright = UIImageThumbnailFromImage::fixOrientation(turned);
  EXPECT_EQ(upright->scale(), 2);
  EXPECT_EQ(upright->size().width, 2);
  EXPECT_EQ(upright->size().height, 4);
  EXPECT_EQ(upright->pixelWidth(), 4);
}

TEST(ImageHelpers, PhoneModelPerScreenAndOrientation) {
  using O = UIInterfaceOrientation;
  struct Case {
    CGFloat w, h;
    O orientation;
    int8_t model;
  };
  // Size and orientation must agree: landscape expects the sides swapped, so 667 x 375 is model 2
  // while 375 x 667 in landscape matches nothing. Model 4 is the answer for whatever does not
  // match, which includes upside down and unknown orientations even at a known size.
  const std::vector<Case> cases = {
      {320, 480, O::Portrait, 0},      {320, 568, O::Portrait, 1},       {375, 667, O::Portrait, 2},
      {414, 736, O::Portrait, 3},      {768, 1024, O::Portrait, 4},      {480, 320, O::LandscapeLeft, 0},
      {568, 320, O::LandscapeRight, 1}, {667, 375, O::LandscapeLeft, 2}, {667, 375, O::LandscapeRight, 2},
      {736, 414, O::LandscapeLeft, 3}, {375, 667, O::LandscapeLeft, 4},  {375, 667, O::PortraitUpsideDown, 4},
      {375, 667, O::Unknown, 4},
  };
  for (const auto& c : cases) {
    // Screen and application are shared objects that keep their values, so both are set anew for
    // each case. The scale stays 2 throughout, also for 414 x 736, so only bounds and orientation
    // tell the cases apart.
    UIScreen::mainScreen()->setBoundsAndScale({c.w, c.h}, 2);
    UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
    EXPECT_EQ(UIDeviceZVIPhoneModel::iPhonesModel(), c.model)
        << c.w << "x" << c.h << " orientation " << static_cast<int>(c.orientation);
  }
}
