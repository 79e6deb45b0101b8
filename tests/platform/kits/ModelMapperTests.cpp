/*
 * Checks how ModelMapper fills C++ models from JSON replies whose values often come in the wrong
 * type. Each model lists its keys and members in describeFields; the mapper walks that list,
 * converts each value to the member's type, and leaves the member's default in place when no value
 * can be made. Most single conversions go through mapOne, which maps a reply of one key and
 * returns one member. The later tests cover whole replies, wrong shapes and text that is no JSON
 * object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/kits/ModelMapper.h"

namespace {

using nlohmann::json;
using zv::ModelMapper;

// Models shaped like the app's reply models.
class BaseModel {
 public:
  int64_t code = 0;
  std::string desc;
  static void describeFields(zv::ModelFields<BaseModel>& f) {
    f.field("code", &BaseModel::code);
    f.field("desc", &BaseModel::desc);
  }
};

class Entity {
 public:
  int64_t dianzan_count = 0;
  int64_t letter_count = 0;
  static void describeFields(zv::ModelFields<Entity>& f) {
    f.field("dianzan_count", &Entity::dianzan_count);
    f.field("letter_count", &Entity::letter_count);
  }
};

enum class Gender : int { unknown = 0, male = 1, female = 2 };

// Has one member for each kind of conversion. Several defaults, such as "none", -1, 7 and 0.5, are
// unlike the results of a conversion to zero or empty, so an untouched member can be told from a
// converted one.
class ReplyModel : public BaseModel {
 public:
  std::string uid = "none";
  int32_t groupid = -1;
  uint16_t small = 7;
  bool flag = false;
  double ratio = 0.5;
  float level = 0;
  Gender gender = Gender::unknown;
  // Stays without a value when the reply lacks the key, unlike the plain members, which cannot
  // show that difference.
  std::optional<int64_t> maybe;
  json raw;
  std::string avatar;
  std::shared_ptr<Entity> data;
  Entity byValue;
  std::vector<std::shared_ptr<Entity>> list;
  std::vector<int64_t> numbers;
  std::vector<std::string> texts;

  static void describeFields(zv::ModelFields<ReplyModel>& f) {
    // Adds the base's fields to this list, so code and desc are filled in the same pass as the
    // rest.
    f.inherit<BaseModel>();
    f.field("uid", &ReplyModel::uid);
    f.field("group_id", &ReplyModel::groupid);  // a key rename
    f.field("small", &ReplyModel::small);
    f.field("flag", &ReplyModel::flag);
    f.field("ratio", &ReplyModel::ratio);
    f.field("level", &ReplyModel::level);
    f.field("gender", &ReplyModel::gender);
    f.field("maybe", &ReplyModel::maybe);
    f.field("raw", &ReplyModel::raw);
    f.field("data", &ReplyModel::data);
    // The same key is listed twice on purpose of use: one JSON object fills both the shared
    // pointer and the member held by value.
    f.field("data", &ReplyModel::byValue);
    f.field("data.avatar", &ReplyModel::avatar);  // a key path
    f.field("list", &ReplyModel::list);
    f.field("numbers", &ReplyModel::numbers);
    f.field("texts", &ReplyModel::texts);
  }
};

// Maps a reply of one key and returns the chosen member. C is deduced apart from ReplyModel
// because &ReplyModel::code has the type of a pointer to a BaseModel member; the cast to C then
// reaches the inherited part.
template <class M, class C>
M mapOne(const char* key, const json& value, M C::*member) {
  auto model = ModelMapper::objectWithKeyValues<ReplyModel>(json{{key, value}});
  EXPECT_TRUE(model);
  return static_cast<C&>(*model).*member;
}

TEST(ModelMapperTest, IntegerConversions) {
  // Text is read up to the first character that does not fit, so "12abc" gives 12. Fractions are
  // cut rather than rounded (7.9 gives 7), words such as "true" and "no" count as 1 and 0, and
  // numbers too large for 64 bits stop at the limits.
  const std::pair<json, int64_t> cases[] = {
      {"01", 1},        {"10", 10},   {" 7 ", 7},      {"+3", 3},       {"-2", -2},    {"3.9", 3},
      {"12abc", 12},    {7, 7},       {7.9, 7},        {true, 1},       {false, 0},    {"true", 1},
      {"no", 0},        {"1e3", 1000}, {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {1e300, std::numeric_limits<int64_t>::max()},  {"-1e300", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(mapOne("code", value, &ReplyModel::code), expected) << value.dump();
  }
  // Values that give no number keep the default.
  for (const json& value : {json(nullptr), json("abc"), json(""), json::array({1}), json::object(), json("nan")}) {
    EXPECT_EQ(mapOne("code", value, &ReplyModel::code), 0) << value.dump();
  }
}

// A value outside the member's range becomes the nearest limit and does not wrap: 70000 in a
// uint16_t gives 65535, where wrapping would give 4464.
TEST(ModelMapperTest, NarrowAndUnsignedMembersClamp) {
  EXPECT_EQ(mapOne("group_id", "99999999999", &ReplyModel::groupid), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(mapOne("group_id", "27", &ReplyModel::groupid), 27);
  // The default is 7, so the 0 shows that -5 was clamped and not skipped.
  EXPECT_EQ(mapOne("small", -5, &ReplyModel::small), 0);
  EXPECT_EQ(mapOne("small", "70000", &ReplyModel::small), 65535);
  // Enums are filled through their number, here sent as text.
  EXPECT_EQ(mapOne("gender", "2", &ReplyModel::gender), Gender::female);
  EXPECT_FLOAT_EQ(mapOne("level", 1e60, &ReplyModel::level), std::numeric_limits<float>::max());
}

TEST(ModelMapperTest, BoolRealAndTextConversions) {
  // Words are matched without regard to case, and any number other than zero counts as true, also
  // when sent as text.
  const std::pair<json, bool> bools[] = {{"1", true},  {"0", false}, {"true", true}, {"FALSE", false}, {"yes", true},
                                         {2, true},    {0, false},   {0.0, false},   {true, true},     {"2", true}};
  for (const auto& [value, expected] : bools) EXPECT_EQ(mapOne("flag", value, &ReplyModel::flag), expected) << value;
  EXPECT_FALSE(mapOne("flag", "maybe", &ReplyModel::flag));

  EXPECT_DOUBLE_EQ(mapOne("ratio", "3.25", &ReplyModel::ratio), 3.25);
  EXPECT_DOUBLE_EQ(mapOne("ratio", 4, &ReplyModel::ratio), 4.0);
  // Text that is no number leaves the default of 0.5 instead of writing 0.
  EXPECT_DOUBLE_EQ(mapOne("ratio", "x", &ReplyModel::ratio), 0.5);

  // A whole real loses its fraction, so 3.0 becomes "3", and true becomes "1" rather than the
  // word.
  const std::pair<json, std::string> texts[] = {{"abc", "abc"}, {10001, "10001"}, {-3, "-3"},
                                                {2.5, "2.5"},   {3.0, "3"},       {true, "1"}};
  for (const auto& [value, expected] : texts) EXPECT_EQ(mapOne("uid", value, &ReplyModel::uid), expected) << value;
  EXPECT_EQ(mapOne("uid", nullptr, &ReplyModel::uid), "none");
  EXPECT_EQ(mapOne("uid", json::object(), &ReplyModel::uid), "none");
}

TEST(ModelMapperTest, NestedModelsArraysAndKeyPaths) {
  const json reply = {
      {"code", "01"},
      {"desc", "ok"},
      {"data", {{"dianzan_count", "2"}, {"letter_count", 1}, {"avatar", "http://x/a.png"}}},
      {"list", json::array({{{"dianzan_count", 5}}, "not an object", nullptr, {{"letter_count", "3"}}})},
      {"numbers", json::array({"1", 2, "x", 3.5, nullptr})},
      {"texts", json::array({"a", 1, json::object()})},
      {"raw", {{"anything", json::array({1, 2})}}},
      {"maybe", "42"},
  };
  auto model = ModelMapper::objectWithKeyValues<ReplyModel>(reply);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->code, 1);
  EXPECT_EQ(model->desc, "ok");
  ASSERT_TRUE(model->data);
  EXPECT_EQ(model->data->dianzan_count, 2);
  EXPECT_EQ(model->byValue.letter_count, 1);
  EXPECT_EQ(model->avatar, "http://x/a.png");
  // Elements that are not objects are dropped without leaving a gap, so list[1] comes from the
  // fourth element of the reply.
  ASSERT_EQ(model->list.size(), 2u);
  EXPECT_EQ(model->list[0]->dianzan_count, 5);
  EXPECT_EQ(model->list[1]->letter_count, 3);
  // "x" and null give no number and are left out, and 3.5 is cut to 3.
  EXPECT_EQ(model->numbers, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(model->texts, (std::vector<std::string>{"a", "1"}));
  EXPECT_EQ(model->raw["anything"][1], 2);
  EXPECT_EQ(model->maybe, 42);

  // A nested object sent as JSON text is read too.
  auto fromText = ModelMapper::objectWithKeyValues<ReplyModel>(json{{"data", R"({"letter_count":"9"})"}});
  // The text is parsed first and its fields are then converted as usual, so "9" still becomes a
  // number.
  ASSERT_TRUE(fromText && fromText->data);
  EXPECT_EQ(fromText->data->letter_count, 9);
}

TEST(ModelMapperTest, MissingNullAndWrongShapesKeepDefaults) {
  // The braces make "list" an object, not an array, so it yields no elements. "data.avatar" is
  // here one key with a dot in it; the mapper follows the path through "data" instead, so avatar
  // stays empty.
  auto model = ModelMapper::objectWithKeyValues<ReplyModel>(
      json{{"data", "not json"}, {"list", {{"a", 1}}}, {"numbers", 5}, {"group_id", nullptr}, {"data.avatar", "x"}});
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->data);
  EXPECT_TRUE(model->list.empty());
  EXPECT_TRUE(model->numbers.empty());
  EXPECT_EQ(model->groupid, -1);
  EXPECT_EQ(model->avatar, "");
  EXPECT_FALSE(model->maybe);
}

TEST(ModelMapperTest, RepliesThatAreNotObjectsGiveNoModel) {
  // Some of these are not JSON at all, while others, such as [1,2], null and 12, are valid JSON
  // but no object. Both kinds must give no model.
  const std::string bad[] = {"", "<html>busy</html>", "[1,2]", "\"text\"", "{\"code\":", "\xff\xfe", "null", "12"};
  for (const auto& text : bad) {
    EXPECT_FALSE(ModelMapper::objectWithJSONString<BaseModel>(text)) << text;
    // The same bytes go through the overload for raw data, which has to turn them down as well.
    EXPECT_FALSE(ModelMapper::objectWithKeyValues<BaseModel>(std::vector<uint8_t>(text.begin(), text.end())));
  }
  auto model = ModelMapper::objectWithJSONString<BaseModel>(R"({"code":"05","desc":"Wrong password"})");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->code, 5);
  EXPECT_EQ(model->desc, "Wrong password");

  auto list = ModelMapper::objectArrayWithKeyValuesArray<Entity>(json::parse(R"([{"letter_count":"1"},7,{}])"));
  // The 7 is skipped, but the empty object still gives a model, one with all its defaults.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->letter_count, 1);
  EXPECT_TRUE(ModelMapper::objectArrayWithKeyValuesArray<Entity>(json("x")).empty());
}

// Only keys present in the JSON are written, so desc keeps what it held before the call.
TEST(ModelMapperTest, SetKeyValuesFillsAnExistingObject) {
  BaseModel model;
  model.desc = "kept";
  ModelMapper::setKeyValues(model, json{{"code", "02"}});
  EXPECT_EQ(model.code, 2);
  EXPECT_EQ(model.desc, "kept");
}

}  // namespace
