#include <gtest/gtest.h>

#include "community/ZVMessageUnreadModel.h"

TEST(ZVMessageUnreadModel, ReadsEnvelopeAndCounters) {
  auto model = ZVMessageUnreadModel::fromJSON(
      {{"code", "01"}, {"desc", "ok"}, {"data", {{"dianzan_count", 2}, {"pinglun_count", "3"}, {"letter_count", 4}}}});
  EXPECT_EQ(model->code, 1);
  EXPECT_EQ(model->desc, "ok");
  ASSERT_TRUE(model->data);
  EXPECT_EQ(model->data->sum(), 9);
  EXPECT_EQ(model->data->zfansSums(), 5);

  auto odd = ZVMessageUnreadModel::fromJSON({{"code", 7}, {"data", {{"letter_count", 1e300}}}});
  EXPECT_EQ(odd->code, 7);
  EXPECT_EQ(odd->data->letter_count, 0);
  EXPECT_FALSE(ZVMessageUnreadModel::fromJSON("not an object")->data);

  ZVUnreadEntity big;
  big.dianzan_count = INT64_MAX;
  big.pinglun_count = 1;
  big.letter_count = INT64_MIN;
  EXPECT_EQ(big.zfansSums(), INT64_MAX);  // saturates instead of wrapping
  EXPECT_EQ(big.sum(), -1);
}
