// The points mall: the shop, a goods page with its button in each state,
// the address book and its picker, the confirm screen, the lottery with its
// spin and popups, the level and the records.
#include <memory>
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "mall/ZVAddressListVC.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVExchangeRecordVC.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVIntegralGradeVC.h"
#include "mall/ZVLotteryVC.h"
#include "mall/ZVPurchaseRecordCell.h"
#include "mall/ZVPurchaseRecordVC.h"
#include "mall/ZVWinningRecordCell.h"
#include "mall/ZVWinningRecordVC.h"
#include "mall/ZVZMoneyShopVC.h"
#include "mall/ZVShopCollectionCell.h"
#include "mall/ZVMallStyle.h"
#include "platform/foundation/Clock.h"
#include "api/ZVHttpRequest.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UICollectionView.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "sim/server/ServerState.h"

namespace zv::gallery::mall_scene {

using zv::gallery::Stage;
using zv::sim::ScriptedReply;

// The rider signed in on the search screen, as the user centre finds them.
// The gallery's scenes share one server: each starts without addresses.
void signedIn(Stage& stage) {
  // Only addresses are cleared here; wins and orders are left as they are. The confirm screen
  // without an address and the two-row address list both rely on this: an address kept by an
  // earlier scene would show up in them.
  stage.server().withState([](zv::sim::ServerState& state) {
    for (const auto& address : state.addresses.of("10001")) state.addresses.remove(address.address_id);
  });
  stage.signIn();
  stage.finishGuide();
  stage.advance(1);
}

// Waits until the image view shows a loaded picture instead of the placeholder.
void waitForPicture(Stage& stage, const std::shared_ptr<UIImageView>& view, const std::shared_ptr<UIImage>& placeholder) {
  // Compares pointers, not pixels, so the caller has to hand in the same image object that the
  // view shows as its placeholder. The result of the wait is not checked: if the picture does not
  // come within 5, the scene goes on with whatever the view holds.
  stage.waitFor([&] { return view->image() && view->image() != placeholder; }, 5);
  stage.advance(0.1);
}

// Counts over the whole request log the server hands out, so a number means something only against
// a known starting count. Callers either wait for a total or add to the count read just before.
size_t requestsOf(Stage& stage, const std::string& action) {
  size_t n = 0;
  for (const auto& r : stage.server().receivedRequests()) n += r.action == action;
  return n;
}

// The condition is never true, so each waitFor runs out its 0.03 before advance moves the stage on
// by 0.1. Thirty rounds give 0.9 of waiting and 3.0 of advanced time. Taking turns matters: a
// reply that arrives in one round still has the later rounds to be shown and animated.
void settle(Stage& stage) {
  for (int i = 0; i < 30; ++i) {
    stage.waitFor([] { return false; }, 0.03);
    stage.advance(0.1);
  }
}

// Pushes the screen and waits until the server answered the action n times
// in all and the HUD's spinner went; pictures get a moment to load.
template <class Screen>
std::shared_ptr<Screen> open(Stage& stage, std::shared_ptr<Screen> screen, const std::string& action, size_t n = 1) {
  stage.push(screen);
  // Here n is a total, not a number of new requests. With the default of 1, an earlier request for
  // the same action already meets the condition, and then settle alone gives the screen its time.
  // A caller that opens the same kind of screen again must pass the current count plus what it
  // expects.
  if (!stage.waitFor([&] { return requestsOf(stage, action) >= n; }, 10)) throw std::runtime_error("no " + action);
  settle(stage);
  return screen;
}

void keepAddress(Stage& stage, const std::string& street, const std::string& province = "Zhejiang",
                 const std::string& city = "Hangzhou") {
  bool done = false;
  // Goes through the app's own request code, so the address is stored the way a rider's would be.
  // Only the first callback sets done; without it the wait lasts its full 10 and the function
  // returns without an error, leaving the caller to notice the missing address.
  ZVHttpRequest().modifyAddressWithProvince(province, city, street, "Sam Rider", "13800000001", "", "0",
                                            [&](const auto&) { done = true; }, nullptr);
  stage.waitFor([&] { return done; }, 10);
}

// A prize the sample rider won: its record id.
std::string addWin(Stage& stage, const std::string& productId, const std::string& title, const std::string& picture) {
  zv::sim::Win win;
  win.uid = "10001";
  win.product_id = productId;
  win.title = title;
  win.pointerimg = picture;
  win.time = Clock::now() - 3600;
  // The record id comes from the store: add returns the stored win, and assigning that back to win
  // is what gives the id returned below. Callers need it to tie an order to this prize.
  stage.server().withState([&](zv::sim::ServerState& state) { win = state.wins.add(win); });
  return win.record_id;
}

void shop(Stage& stage) {
  signedIn(stage);
  auto screen = open(stage, std::make_shared<ZVZMoneyShopVC>(), "Zpointstore/index");
  stage.shot("top", "The balance, the record entries, the lottery banner and the first goods");
  // Jumping to the end makes the shop ask for more goods, which is why the wait below expects a
  // second index request in all.
  screen->collectView()->setContentOffset({0, screen->collectView()->maximumContentOffset().y});
  stage.waitFor([&] { return requestsOf(stage, "Zpointstore/index") >= 2; }, 10);
  settle(stage);
  // The goods that came in make the content longer, so the old end is no longer the end. The
  // maximum offset has to be read again after settling, or the shot would stop short of the last
  // row.
  screen->collectView()->setContentOffset({0, screen->collectView()->maximumContentOffset().y});
  settle(stage);
  stage.shot("end", "Scrolled to the end: the seventh goods alone on the left, nothing more to load");
}

void goodsPages(Stage& stage) {
  signedIn(stage);
  auto screen = std::make_shared<ZVGoodsDetailedVC>();
  screen->setProductID("1");
  // Must be scripted before the push, since the pushed page sends the request. Holding the reply
  // keeps the page in its loading state for as long as the shot needs.
  stage.server().scriptNextReply("Zpointstore/productdetail", ScriptedReply::hold());
  stage.push(screen);
  stage.advance(0.3);
  stage.shot("loading", "Loading: the button waits, inert");
  // The held reply does not come to end the spinner, and the overlay is shared by the screens, so
  // it is taken down by hand before the next pages go up.
  ProgressHUDOverlay::dismiss();
  // Product id, shot name, caption and an optional reply body. A null body leaves the answer to
  // the server's own goods; the last row brings its own, with a balance of 1280 against a price of
  // 5000. Its stock of 4 keeps the out-of-stock state from applying, so the points alone decide
  // the button.
  const std::vector<std::tuple<std::string, std::string, std::string, const char*>> states = {
      {"1", "usable", "In stock and affordable: Exchange now", nullptr},
      {"2", "low-stock", "Five left: the stock in red, the button usable", nullptr},
      {"3", "out-of-stock", "Out of stock: the label and the grey button say so", nullptr},
      {"9", "not-enough", "More than the balance: Not enough points",
       R"({"code":"01","desc":"ok","my_zpoint":"1280","productdata":{"product_id":"9","title":"Folding helmet",)"
       R"("zpoint":"5000","inventory":"4","price":"89.00","desc":"A helmet that folds flat for the bag.",)"
       R"("process":"Exchange, then we ship within 7 days.","notice":"Sizes M and L."}})"},
  };
  for (const auto& [id, state, caption, scripted] : states) {
    // The script covers just the next reply to this action, so it is set right before the page
    // that is to receive it.
    if (scripted) stage.server().scriptNextReply("Zpointstore/productdetail", ScriptedReply::rawBody(scripted, "application/json"));
    auto page = std::make_shared<ZVGoodsDetailedVC>();
    page->setProductID(id);
    // The count is read before open pushes the page, so it covers the held request and those of
    // earlier pages. With two logged so far, open waits for the third, this page's own.
    open(stage, page, "Zpointstore/productdetail", requestsOf(stage, "Zpointstore/productdetail") + 1);
    stage.shot(state, caption);
  }
}

void addressBook(Stage& stage) {
  signedIn(stage);
  keepAddress(stage, "18 Lakeside Road, Building 3, Flat 502");
  keepAddress(stage, "7 Harbour Street", "Guangdong", "Shenzhen");
  auto list = open(stage, std::make_shared<ZVAddressListVC>(), "Zpointstore/lst_address");
  stage.shot("list", "Two addresses, the default marked");
  auto editor = std::make_shared<ZVEditAddressVC>();
  editor->setAddressType(1);
  // Waits for two further requests of this action, not one. Stopping after the first would let the
  // shot and the tap on the district button come between them, before the editor has its data.
  open(stage, editor, "Zpointstore/address", requestsOf(stage, "Zpointstore/address") + 2);
  stage.shot("new", "A new address: empty fields with their hints");
  stage.tap(editor->districtBtn());
  settle(stage);
  stage.shot("picker", "The province and city picker");
  // The picker has to be gone before the phone field is tapped and the keyboard is shown. The
  // editor itself stays in use below.
  editor->removeFromSuperView();
  stage.tap(editor->phoneField());
  stage.advance(1);
  stage.shot("keyboard", "Typing the phone number above the keyboard");
  editor->hideKeyBoard();
  stage.advance(1);
  // Nothing was typed in any field, so the name is still empty and the save is turned down with a
  // message. The keyboard was put away first to keep it out of the shot.
  editor->saveButtonAction();
  stage.advance(0.3);
  stage.shot("missing-name", "Saving without a name tells what is missing");
}

// Two arguments choose between three courses. With an address and type 0 the scene runs through
// the remark and the exchange to the success view; without an address it ends after one shot; with
// type 1 it receives a prize and also ends after one shot. The name is used for the first shot
// only.
void confirm(Stage& stage, bool withAddress, int recordType, const std::string& name) {
  signedIn(stage);
  std::string record;
  if (withAddress) keepAddress(stage, "18 Lakeside Road, Building 3, Flat 502");
  if (recordType == 1) {
    record = addWin(stage, "4", "Sticker set", "files/goods_stickers_small.svg");
  }
  auto screen = std::make_shared<ZVConfirmOrderVC>();
  // Product 4 has to match the product of the win added above, because the record id set below
  // belongs to that win.
  screen->setProductId(recordType == 1 ? "4" : "1");
  screen->setRecordType(recordType);
  if (recordType == 1) {
    screen->setRecordId(record);
    screen->setIsFromPrizeVC(true);
  }
  open(stage, screen, "Zpointstore/lst_address");
  // The screen's shot needs the order's details as well as the address list that open waited for.
  // The result is not checked, so if this request does not come the scene goes on after 10.
  stage.waitFor([&] { return requestsOf(stage, "Zpointstore/confirm_order") >= 1; }, 10);
  settle(stage);
  if (!withAddress) {
    stage.shot(name, "No address yet: the row adds one, the button waits in grey");
    return;
  }
  stage.shot(name, recordType == 1 ? "Receiving a prize: nothing to pay" : "Exchanging a goods to the default address");
  if (recordType == 1) return;
  stage.tap(screen->remarkTextView());
  stage.advance(1);
  stage.shot("remark", "Typing a remark above the keyboard");
  screen->hideKeyBoard();
  stage.advance(1);
  stage.tap(screen->confirmExchangBtn());
  // The success view exists once the exchange has gone through, so its presence is the sign to
  // wait for. Counting requests would tell that the order was sent, not that it was answered.
  stage.waitFor([&] { return screen->bGView() != nullptr; }, 10);
  settle(stage);
  stage.shot("done", "Exchanged: the success view");
}

void lottery(Stage& stage) {
  signedIn(stage);
  auto screen = open(stage, std::make_shared<ZVLotteryVC>(), "Zpointstore/lucky_index");
  stage.shot("home", "The turntable, the balance and the cost of a draw, the rules below");
  // The first two draws are left to the server's own answers, and the scene counts on their order:
  // a win first, then a miss. Only the third is scripted.
  stage.tap(screen->PointerBtn());
  stage.waitFor([&] { return requestsOf(stage, "Zpointstore/lucky_draw") >= 1; }, 10);
  // The spin is timed from the moment the spinner goes, when the draw has been answered. At 1.5
  // the turntable is still turning; 3 more, 4.5 in all, takes it past its stop. The second draw
  // has no shot on the way and moves on by 5 at once.
  stage.waitFor([] { return !ProgressHUDOverlay::isVisible(); }, 5);
  stage.advance(1.5);
  stage.shot("spinning", "Spinning towards the prize's slot");
  stage.advance(3);
  waitForPicture(stage, screen->prizeImageView(), UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));
  stage.shot("win", "A win: the prize and the way to receive it");
  // The sender decides what the tap does: the again button starts another draw, which the next
  // line waits for. The null sender further down just closes the popup, so the third draw comes
  // from the pointer button.
  screen->backGroundTap(screen->againBtn().get());
  stage.waitFor([&] { return requestsOf(stage, "Zpointstore/lucky_draw") >= 2; }, 10);
  stage.waitFor([] { return !ProgressHUDOverlay::isVisible(); }, 5);
  stage.advance(5);
  stage.shot("miss", "No prize this time: the turntable stopped on the smile");
  screen->backGroundTap(nullptr);
  stage.server().scriptNextReply("Zpointstore/lucky_draw", ScriptedReply::withCode("05", "No draws left today"));
  stage.tap(screen->PointerBtn());
  stage.waitFor([&] { return requestsOf(stage, "Zpointstore/lucky_draw") >= 3; }, 10);
  // Visibility alone would not do, as the spinner shown during the request is the same overlay.
  // The kind tells the refusal from the waiting.
  stage.waitFor([] { return ProgressHUDOverlay::isVisible() && ProgressHUDOverlay::kind() == ProgressHUDOverlay::Kind::error; }, 5);
  stage.advance(0.3);
  stage.shot("refused", "A refused draw says why; the turntable stays still");
}

void records(Stage& stage) {
  signedIn(stage);
  keepAddress(stage, "18 Lakeside Road, Building 3, Flat 502");
  // One exchange and one win to list.
  std::string addressId;
  // The server gives out the address id, so it is read back for the orders below. If the address
  // was not saved, at(0) throws here and the scene stops.
  stage.server().withState([&](zv::sim::ServerState& state) { addressId = state.addresses.of("10001").at(0).address_id; });
  bool ordered = false;
  ZVHttpRequest().submitConfirmOrderWithAddressId(addressId, "5", "", "Please ring twice", [&](const auto&) { ordered = true; }, nullptr);
  stage.waitFor([&] { return ordered; }, 10);
  addWin(stage, "1", "Riding gloves", "files/goods_gloves_small.svg");
  // An older win, already received.
  const std::string taken = addWin(stage, "6", "Cable lock", "files/goods_lock_small.svg");
  // Without this reset the flag would still be true from the first order, the wait below would
  // return at once, and the record screens could open before the prize was received.
  ordered = false;
  // Passing the win's record id makes this order the receipt of that prize; the gloves won above
  // stay unclaimed, so the winning records show both states.
  ZVHttpRequest().submitConfirmOrderWithAddressId(addressId, "6", taken, "", [&](const auto&) { ordered = true; }, nullptr);
  stage.waitFor([&] { return ordered; }, 10);
  open(stage, std::make_shared<ZVExchangeRecordVC>(), "Points/my_points_record");
  stage.shot("points", "The points page: the balance and its history");
  auto exchanges = open(stage, std::make_shared<ZVPurchaseRecordVC>(), "Zpointstore/order_record");
  // A table has cells only for rows it has laid out. Without this the lookup could return null,
  // and the block below would then be skipped without an error, leaving the record closed in the
  // shot.
  stage.window()->layoutIfNeeded();
  if (auto row = std::dynamic_pointer_cast<ZVPurchaseRecordCell>(
          exchanges->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)))) {
    stage.tap(row->detailView());
    settle(stage);
  }
  stage.shot("exchanges", "The exchange records, one opened on its delivery address");
  auto wins = open(stage, std::make_shared<ZVWinningRecordVC>(), "Zpointstore/lucky_draw_record");
  stage.window()->layoutIfNeeded();
  if (auto row = std::dynamic_pointer_cast<ZVWinningRecordCell>(
          wins->recordTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)))) {
    waitForPicture(stage, row->imgView(), UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));
  }
  // Each win is a section with its cell at row 0. The received one is found by its visible detail
  // view instead of by position, so the order of the list does not matter. Sections without a cell
  // on screen are passed over, and the search ends at the first match.
  for (int64_t section = 0; section < wins->recordTableView()->numberOfSections(); ++section) {
    auto row = std::dynamic_pointer_cast<ZVWinningRecordCell>(
        wins->recordTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section)));
    if (row && !row->detailView()->isHidden()) {
      stage.tap(row->detailView());
      settle(stage);
      break;
    }
  }
  stage.shot("wins", "The winning records: a prize to receive, and one received, opened on its address");
  open(stage, std::make_shared<ZVIntegralGradeVC>(), "Points/my_level");
  stage.shot("level", "The level: points owned against the total, and every level");
}

// The initializer runs during static initialization, so the scenes are registered without a call
// from elsewhere. The Chinese entries reuse the same functions and so give the same shot names;
// the scene name keeps them apart.
const bool added = zv::gallery::addScenes({
    {.area = "Points mall", .name = "mall-shop", .caption = "The points shop", .loggedInUser = "10001", .run = shop},
    {.area = "Points mall", .name = "mall-goods", .caption = "A goods page and its exchange button",
     .loggedInUser = "10001", .run = goodsPages},
    {.area = "Points mall", .name = "mall-address", .caption = "The address book and its editor",
     .loggedInUser = "10001", .run = addressBook},
    {.area = "Points mall", .name = "mall-confirm", .caption = "Confirming an exchange", .loggedInUser = "10001",
     .run = [](Stage& stage) { confirm(stage, true, 0, "exchange"); }},
    {.area = "Points mall", .name = "mall-confirm-empty", .caption = "Confirming without an address",
     .loggedInUser = "10001", .run = [](Stage& stage) { confirm(stage, false, 0, "no-address"); }},
    {.area = "Points mall", .name = "mall-prize", .caption = "Receiving a prize", .loggedInUser = "10001",
     .run = [](Stage& stage) { confirm(stage, true, 1, "prize"); }},
    {.area = "Points mall", .name = "mall-lottery", .caption = "The lottery", .loggedInUser = "10001", .run = lottery},
    {.area = "Points mall", .name = "mall-records", .caption = "The points page, records and level",
     .loggedInUser = "10001", .run = records},
    {.area = "Points mall", .name = "mall-shop-zh", .caption = "The points shop in Chinese", .loggedInUser = "10001",
     .language = "zh-Hans", .run = shop},
    {.area = "Points mall", .name = "mall-records-zh", .caption = "Records and level in Chinese",
     .loggedInUser = "10001", .language = "zh-Hans", .run = records},
});

}  // namespace zv::gallery::mall_scene
