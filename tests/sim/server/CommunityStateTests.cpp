// What the server keeps of the community for the post screens: pictures
// with their thumbnails, the seeded sample photos, the feeds' order and
// partitions, and who may delete a post.
#include <gtest/gtest.h>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "sim/server/ApiServer.h"
#include "sim/server/tables/PartitionTable.h"
#include "tests/sim/server/EndpointTestSupport.h"

using nlohmann::json;

namespace {

using zv::test::waitFor;

class CommunityState : public zv::test::EndpointTest {
 protected:
  // The pixel size of the picture at an address the server handed out;
  // (0, 0) when there is no picture there.
  CGSize picture(const std::string& url) {
    std::shared_ptr<UIImage> image;
    bool done = false;
    manager->GET(
        url, nullptr,
        [&](const auto&, const AFResponseObject& object) {
          image = UIImage::imageWithData(*object.data());
          done = true;
        },
        [&](const auto&, const NSError&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; })) << url;
    return image ? image->size() : CGSizeMake(0, 0);
  }

  std::vector<uint8_t> jpeg(int width, int height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 10 / 255.0, 120 / 255.0, 150 / 255.0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, width, height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIImageJPEGRepresentation(image, 0.9);
  }

  std::vector<std::string> ids(const json& page) {
    std::vector<std::string> out;
    for (const auto& post : page.value("data", json::array())) out.push_back(post.value("id", ""));
    return out;
  }
};

// A photo goes up with a thumbnail of its own; a post keeps the pictures by
// path, so their addresses follow the server to another port.
TEST_F(CommunityState, PhotosGetThumbnailsAndPostsKeepThemByPath) {
  logIn("sample_rider", "ride-along-1");
  const json uploaded = send("Circle/upload_new", {{"uid", "10001"}}, false, {jpeg(1200, 800), jpeg(50, 80)});
  ASSERT_EQ(uploaded.value("code", ""), "01");
  const json big = uploaded["data"]["Filedata0"];
  EXPECT_EQ(big["width"], "1200");
  EXPECT_EQ(big["height"], "800");
  EXPECT_NE(big["img"], big["thumb_img"]);
  EXPECT_EQ(picture(big["img"]), CGSizeMake(1200, 800));
  EXPECT_EQ(picture(big["thumb_img"]), CGSizeMake(360, 240));
  const json small = uploaded["data"]["Filedata1"];
  EXPECT_EQ(picture(small["thumb_img"]), CGSizeMake(50, 80)) << "a small photo is its own thumbnail";

  auto entry = [](const json& e) {
    return e["img"].get<std::string>() + "|" + e["thumb_img"].get<std::string>() + "|" + e["height"].get<std::string>() +
           "|" + e["width"].get<std::string>();
  };
  const json published = send("Circle/publish", {{"content", "Two"}, {"img", entry(big) + "@" + entry(small)}, {"language", "en"}});
  ASSERT_EQ(published.value("code", ""), "01");
  std::string kept;
  server.withState([&](zv::sim::ServerState& state) { kept = state.posts.live(published["data"]["p_id"])->img; });
  EXPECT_EQ(kept.rfind("uploads/", 0), 0u) << kept;
  const json post = send("Circle/view_one", {{"p_id", published["data"]["p_id"]}});
  ASSERT_EQ(post["data"]["img_arr"].size(), 2u);
  EXPECT_EQ(post["data"]["img_arr"][0]["img"], big["img"]);
  EXPECT_EQ(post["data"]["img_arr"][1]["thumb_img"], small["thumb_img"]);

  // Ten photos are more than a post takes.
  std::string ten = entry(big);
  for (int i = 0; i < 9; ++i) ten += "@" + entry(small);
  EXPECT_EQ(code("Circle/publish", {{"content", "Too many"}, {"img", ten}}), "04");
}

// The seeded posts' photos are drawn at their sizes, thumbnails at most 360.
TEST_F(CommunityState, SeededPhotosAreDrawnAtTheirSize) {
  logIn("sample_rider", "ride-along-1");
  const json post = send("Circle/view_one", {{"p_id", "4"}});
  const json images = post["data"]["img_arr"];
  ASSERT_EQ(images.size(), 9u);
  EXPECT_EQ(images[0]["width"], "2000");
  EXPECT_EQ(images[0]["height"], "1000");
  EXPECT_EQ(picture(images[0]["img"]), CGSizeMake(2000, 1000));
  EXPECT_EQ(picture(images[0]["thumb_img"]), CGSizeMake(360, 180));
  EXPECT_EQ(post["data"]["reply_lst"].size(), 10u);
  EXPECT_EQ(picture(server.baseAddress() + "samples/1-99999x1.jpg"), CGSizeMake(0, 0));
  EXPECT_EQ(picture(server.baseAddress() + "samples/..%2Fx.jpg"), CGSizeMake(0, 0));
}

// The essence feed: stuck posts first, then the newest, narrowed to the
// chosen partitions (codes joined by ","; none: all).
TEST_F(CommunityState, EssenceFeedOrderAndPartitions) {
  logIn("sample_rider", "ride-along-1");
  const json all = send("Circle/Newslstpage", {{"type", "1"}, {"page", "1"}, {"partition", ""}});
  ASSERT_EQ(all.value("code", ""), "01");
  const auto order = ids(all);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "2") << "the stuck post leads";
  for (const auto& post : all["data"]) EXPECT_EQ(post["jinghua"], "1");
  EXPECT_EQ(ids(send("Circle/Newslstpage", {{"type", "1"}, {"page", "1"}, {"partition", "zh"}})),
            std::vector<std::string>{"5"});
  EXPECT_EQ(ids(send("Circle/Newslstpage", {{"type", "1"}, {"page", "1"}, {"partition", "de,fr"}})),
            (std::vector<std::string>{"12", "10"}));

  const json partitions = send("Circle/partition", {{"language", "en"}});
  ASSERT_EQ(partitions["data"].size(), 5u);
  EXPECT_EQ(partitions["data"][1], (json{{"language", "中文"}, {"code", "zh"}}));

  const struct {
    const char* code;
    const char* language;
    bool holds;
  } cases[] = {{"zh", "zh-Hans", true}, {"zh", "ZH_tw", true}, {"en", "en", true},  {"en", "eng", false},
               {"de", "", false},       {"", "en", false},       {"es", "es-419", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(zv::sim::PartitionTable::holds(c.code, c.language), c.holds) << c.code << " " << c.language;
  }
}

// A post goes by its author or a moderator; gone, it says so.
TEST_F(CommunityState, WhoMayDeleteAPost) {
  logIn("night_owl", "night-owl-1");
  EXPECT_EQ(code("Circle/del_publish", {{"p_id", "1"}}), "02") << "another rider's post";
  EXPECT_EQ(code("Circle/del_publish", {{"p_id", "7"}}), "01") << "the author";
  EXPECT_EQ(code("Circle/del_publish", {{"p_id", "7"}}), "04");
  EXPECT_EQ(code("Circle/del_publish", {}), "03");
  logIn("sample_moderator", "moderate-it-1");
  EXPECT_EQ(code("Circle/del_publish", {{"p_id", "1"}}), "01") << "a moderator";
  EXPECT_EQ(code("Circle/view_one", {{"p_id", "1"}}), "04");
}

}  // namespace
