/*
 * Checks a collection view with a flow layout by comparing cell frames with positions worked out
 * by hand, then by tapping and flinging through many items. One object serves as data source and
 * delegate: it supplies counts, fills dequeued cells, gives optional sizes and logs selections.
 * Each test first sets up the layout and the counts and then calls make(), which registers the
 * classes, connects that object and runs the first layout. After that, frames are read from live
 * cells, so an item must be on screen to be measured.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UICollectionView.h"

using namespace zv::test;

namespace {

struct LabelCell : UICollectionViewCell {
  std::shared_ptr<UILabel> label = std::make_shared<UILabel>();
  void layoutSubviews() override {
    UICollectionViewCell::layoutSubviews();
    // The label is attached on the first layout; the check keeps later passes of a reused cell
    // from adding it again.
    if (label->superview() != contentView()) contentView()->addSubview(label);
    label->setFrame(contentView()->bounds());
  }
};

struct Header : UICollectionReusableView {};

struct Goods : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
  std::vector<int64_t> counts = {7, 3};
  std::vector<std::string> said;
  int made = 0;
  // Negative sizes mean that the delegate has no size of its own to give, and the layout's
  // itemSize is used.
  CGSize bigFirst{-1, -1};
  int64_t numberOfSectionsInCollectionView(UICollectionView*) override { return static_cast<int64_t>(counts.size()); }
  int64_t collectionViewNumberOfItemsInSection(UICollectionView*, int64_t s) override {
    return counts[static_cast<size_t>(s)];
  }
  std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                            NSIndexPath ip) override {
    // The unchecked cast relies on make() having registered LabelCell under "goods".
    auto cell = std::static_pointer_cast<LabelCell>(cv->dequeueReusableCellWithReuseIdentifier("goods", ip));
    // Set on every request, because a reused cell still carries the text of its former item.
    cell->label->setText(std::to_string(ip.section()) + "." + std::to_string(ip.item()));
    return cell;
  }
  std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      UICollectionView* cv, const std::string& kind, NSIndexPath ip) override {
    return cv->dequeueReusableSupplementaryViewOfKind(kind, "header", ip);
  }
  void collectionViewDidSelectItemAtIndexPath(UICollectionView*, NSIndexPath ip) override {
    said.push_back("select " + std::to_string(ip.section()) + "." + std::to_string(ip.item()));
  }
  CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*,
                                                    NSIndexPath ip) override {
    return ip.item() == 0 && ip.section() == 1 ? bigFirst : CGSize{-1, -1};
  }
};

struct CollectionFixture : ::testing::Test {
  std::shared_ptr<UIWindow> window = makeKeyWindow();
  std::shared_ptr<Goods> goods = std::make_shared<Goods>();
  std::shared_ptr<UICollectionViewFlowLayout> layout = std::make_shared<UICollectionViewFlowLayout>();
  std::shared_ptr<UICollectionView> cv;
  // Classes must be registered before the closing layout pass, since that pass asks for cells and
  // headers.
  void make() {
    cv = std::make_shared<UICollectionView>(CGRectMake(0, 0, 320, 400), layout);
    cv->registerClass<LabelCell>("goods");
    cv->registerClass<Header>(UICollectionElementKindSectionHeader, "header");
    cv->setDataSource(goods);
    cv->setDelegate(goods);
    window->addSubview(cv);
    window->layoutIfNeeded();
  }
  CGRect frameOf(int64_t item, int64_t section) {
    auto cell = cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, section));
    // An item without a live cell gives a rectangle that matches no expected frame, so the
    // comparison fails instead of following a null pointer.
    return cell ? cell->frame() : CGRectMake(-1, -1, -1, -1);
  }
};

}  // namespace

TEST_F(CollectionFixture, FlowLayoutPlacesItemsInLinesWithInsetsAndHeaders) {
  layout->itemSize = {90, 100};
  layout->minimumInteritemSpacing = 10;
  layout->minimumLineSpacing = 15;
  layout->sectionInset = UIEdgeInsetsMake(5, 10, 20, 10);
  layout->headerReferenceSize = {0, 30};
  make();
  // 300 points of room: three items of 90 with 15 between them.
  EXPECT_EQ(frameOf(0, 0), CGRectMake(10, 30 + 5, 90, 100));
  // The spacing is a minimum. Three items use 270 of the 300 points and the other 30 make two gaps
  // of 15, so the second item starts at 10 + 90 + 15 = 115.
  EXPECT_EQ(frameOf(1, 0), CGRectMake(115, 35, 90, 100));
  EXPECT_EQ(frameOf(2, 0), CGRectMake(220, 35, 90, 100));
  EXPECT_EQ(frameOf(3, 0), CGRectMake(10, 35 + 100 + 15, 90, 100));
  // Seven items: three lines; the last holds one item at the start.
  EXPECT_EQ(frameOf(6, 0).origin, CGPointMake(10, 35 + 2 * 115));
  // Header and top inset, three lines, two line gaps and the bottom inset: 35 + 300 + 30 + 20 =
  // 385.
  CGFloat section1 = 35 + 3 * 100 + 2 * 15 + 20;
  auto header = cv->supplementaryViewForElementKind(UICollectionElementKindSectionHeader,
                                                    NSIndexPath::indexPathForItem(0, 0));
  ASSERT_NE(header, nullptr);
  // The reference width of 0 is ignored in vertical scrolling; the header spans the view's 320.
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 30));
  EXPECT_EQ(cv->contentSize().height, section1 + 30 + 5 + 100 + 20);
  EXPECT_EQ(cv->numberOfItemsInSection(1), 3);
  // Item 1 covers x 115 to 205, so 120 hits it, while 105 falls in the gap after item 0 ends at
  // 100.
  EXPECT_EQ(cv->indexPathForItemAtPoint({120, 40}), NSIndexPath::indexPathForItem(1, 0));
  EXPECT_FALSE(cv->indexPathForItemAtPoint({105, 40}).has_value());
}

TEST_F(CollectionFixture, DelegateSizesAndHorizontalDirection) {
  goods->bigFirst = {200, 60};
  layout->itemSize = {100, 100};
  layout->scrollDirection = UICollectionViewScrollDirectionHorizontal;
  make();
  // Horizontal: columns down the height (400: three items of 100, 50 between).
  EXPECT_EQ(frameOf(0, 0), CGRectMake(0, 0, 100, 100));
  EXPECT_EQ(frameOf(1, 0), CGRectMake(0, 150, 100, 100));
  // The second column starts one item width plus the default line spacing along: 100 + 10.
  EXPECT_EQ(frameOf(3, 0).origin.x, 110);
  EXPECT_GT(cv->contentSize().width, 320);
  EXPECT_EQ(cv->contentSize().height, 400);
  // Section 0 fills three columns, 3 * 100 + 2 * 10 = 320, exactly the view's width. Section 1
  // starts just off screen and has no cell to measure until this scroll.
  cv->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(0, 1), UICollectionViewScrollPositionLeft, false);
  EXPECT_EQ(frameOf(0, 1).size, CGSizeMake(200, 60));
}

TEST_F(CollectionFixture, TapSelectsAndManyItemsReuseCells) {
  goods->counts = {500};
  layout->itemSize = {100, 100};
  make();
  tap(window, {50, 50});
  tap(window, {160, 50});
  EXPECT_EQ(goods->said, (std::vector<std::string>{"select 0.0", "select 0.1"}));
  // Both taps were reported, but the second replaced the first as the selection.
  EXPECT_EQ(cv->indexPathsForSelectedItems(), (NSIndexPathArray{NSIndexPath::indexPathForItem(1, 0)}));
  size_t shown = cv->visibleCells().size();
  // Lines start every 110 points, at 0, 110, 220 and 330, and the next at 440 is below the 400
  // point view.
  EXPECT_EQ(shown, 12u);  // four lines of three
  for (int i = 0; i < 5; ++i) {
    // A fast upward flick, 360 points in 0.1 seconds, leaves speed for a glide after the finger
    // lifts.
    drag(window, {160, 380}, {160, 20}, 10, 0.1);
    Clock::advance(0.3);
  }
  // Long enough for the last glide to come to rest before positions are read.
  Clock::advance(20);
  EXPECT_GT(cv->contentOffset().y, 1000);
  // At an arbitrary offset parts of five lines can show, so 15 is the ceiling however many of the
  // 500 items went by.
  EXPECT_LE(cv->visibleCells().size(), 15u);
  auto first = cv->indexPathsForVisibleItems().front();
  auto cell = std::static_pointer_cast<LabelCell>(cv->cellForItemAtIndexPath(first));
  EXPECT_EQ(cell->label->text(), "0." + std::to_string(first.item()));
  // A cell that once showed the selected item must not bring that state to another.
  EXPECT_FALSE(cell->isSelected());
  goods->counts = {2};
  // The new counts take effect through this call, which also clears the selection.
  cv->reloadData();
  EXPECT_EQ(cv->numberOfItemsInSection(0), 2);
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
}
