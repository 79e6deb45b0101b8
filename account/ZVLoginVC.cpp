/*
 * Builds the login form and leads name and password, an outside service or Varnet to the same end,
 * loginSuccess. The form is made once, when viewDidLoad first asks for scroll(), and keyboard
 * observers live only between appearing and disappearing. The text delegate methods keep the login
 * button's state in step with both fields, and the return key obeys that state. View and keyboard
 * handlers hold the screen weakly, while the sign-in replies do not use the screen at all.
 */
#include "account/ZVLoginVC.h"

#include "account/ZVAccountManager.h"
#include "account/ZVKeyboardAvoidance.h"
#include "account/ZVSocialManager.h"
#include "account/ZVThirdLoginModel.h"
#include "account/ZVVarnet.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

namespace {

constexpr CGFloat kFormSide = 30;
constexpr CGFloat kFormFieldHeight = 44;
constexpr CGFloat kServiceSize = 48;

// The numbers start at 1 because a view's tag is 0 by default, so an untagged button matches no
// case in buttonAction.
enum ButtonTag : int64_t { kTagLogin = 1, kTagRegister, kTagFindPwd, kTagFastLogin };

// The background tap hides the keyboard, but leaves taps on the fields and
// buttons to them.
class BackgroundTapFilter : public UIGestureRecognizerDelegate {
 public:
  bool gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>& touch) override {
    return !std::dynamic_pointer_cast<UIControl>(touch ? touch->view() : nullptr);
  }
};

// A kit's text for "nothing": nil, so that the request sends nothing.
ZVHttpRequest::Text present(const std::string& text) {
  return text.empty() ? ZVHttpRequest::Text() : ZVHttpRequest::Text(text);
}

ZVThirdLoginType loginTypeOf(uint64_t platform) {
  switch (platform) {
    case ZVLoginVC::kPlatformWechat: return ZVThirdLoginTypeWechat;
    case ZVLoginVC::kPlatformQQ: return ZVThirdLoginTypeQQ;
    case ZVLoginVC::kPlatformFacebook: return ZVThirdLoginTypeFacebook;
    // Any number not listed becomes Varnet. Varnet's own button does not get this far, since
    // thirdLogin branches off to varnetLogin first.
    default: return ZVThirdLoginTypeVarnet;
  }
}

}  // namespace

void ZVLoginVC::viewDidLoad() {
  // The base class goes first, so the title view and title set below are not overwritten by its
  // setup.
  ZVBaseVC::viewDidLoad();
  // The bar shows the screen's title, not the app's name.
  navigationItem()->setTitleView(nullptr);
  setTitle(NSLocalizedString("lLogin"));
  view()->setBackgroundColor(ZVStyle::pageBackground());
  // The bar fills the top 64 points, exactly the strip the scroll view leaves free by starting at
  // ZVKeyboardAvoidance::kTop.
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 64));
  bar->setBackgroundColor(ZVStyle::brandTeal());
  view()->addSubview(bar);
  permissions_ = {"get_user_info", "get_simple_userinfo", "add_t"};
  view()->addSubview(scroll());
}

void ZVLoginVC::viewDidAppear(bool animated) {
  ZVBaseVC::viewDidAppear(animated);
  // Observing starts only once the screen is visible and stops when it goes, so a keyboard opened
  // on a screen pushed over this one does not move this form.
  addKeyboardObservers();
}

void ZVLoginVC::viewDidDisappear(bool animated) {
  ZVBaseVC::viewDidDisappear(animated);
  removeKeyboardObservers();
}

void ZVLoginVC::addKeyboardObservers() {
  // The flag lets the screen appear twice in a row without a second pair of observers, which would
  // run each adjustment twice.
  if (observingKeyboard_) return;
  observingKeyboard_ = true;
  // The notification centre outlives the screen. A weak pointer keeps it from holding the screen
  // alive, and a late notification finds nothing to act on.
  std::weak_ptr<UIViewController> weak = self();
  auto* center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, UIKeyboardDidShowNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock())) me->keyboardShow(n);
  });
  center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock())) me->keyboardHidden(n);
  });
}

void ZVLoginVC::removeKeyboardObservers() {
  if (!observingKeyboard_) return;
  // Cleared so that the next appearance registers again, for example on return from the
  // registration screen.
  observingKeyboard_ = false;
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardDidShowNotification);
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillHideNotification);
}

// Passes scroll_ itself rather than calling scroll(), so a notification cannot trigger the
// building of the form. A null pointer is ignored there.
void ZVLoginVC::keyboardShow(const NSNotification& notification) { ZVKeyboardAvoidance::keyboardShow(scroll_, notification); }

void ZVLoginVC::keyboardHidden(const NSNotification& notification) {
  ZVKeyboardAvoidance::keyboardHidden(scroll_, notification);
}

// Makes the scroll view and the whole form on the first call and returns the same one afterwards.
// scroll_ has to be set before buildForm runs, because buildForm adds its views to it.
std::shared_ptr<UIScrollView> ZVLoginVC::scroll() {
  if (scroll_) return scroll_;
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  scroll_ = std::make_shared<UIScrollView>(
      CGRectMake(0, ZVKeyboardAvoidance::kTop, screen.width, screen.height));
  scroll_->setBackgroundColor(UIColor::clearColor());
  scroll_->setAlwaysBounceVertical(true);
  scroll_->setShowsVerticalScrollIndicator(false);
  std::weak_ptr<UIViewController> weak = self();
  auto tap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock());
    if (me && recognizer->state() == UIGestureRecognizerStateRecognized) me->ZVRegisterTapAction();
  });
  static const auto filter = std::make_shared<BackgroundTapFilter>();
  tap->setDelegate(filter);
  scroll_->addGestureRecognizer(tap);
  buildForm();
  return scroll_;
}

std::shared_ptr<UITextField> ZVLoginVC::txtField(CGRect frame, const std::string& placeholder, bool secure) {
  auto field = UITextFieldQuickSetting::frame(frame, placeholder, secure);
  field->setFont(UIFont::systemFontOfSize(15));
  // This pointer shares ownership with self() but points at the screen as a text field delegate,
  // which the view controller pointer that self() returns does not offer directly.
  field->setDelegate(std::shared_ptr<UITextFieldDelegate>(self(), this));
  return field;
}

std::shared_ptr<UIButton> ZVLoginVC::linkButton(CGRect frame, const std::string& title, int64_t tag) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(ZVStyle::brandTeal(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  button->setTag(tag);
  // The handler is stored in the button, so it refers back to it weakly. Should the button be
  // gone, buttonAction receives null and does nothing.
  std::weak_ptr<UIButton> weakButton = button;
  std::weak_ptr<UIViewController> weak = self();
  button->addTarget(
      this,
      [weak, weakButton](UIControl*) {
        auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock());
        if (me) me->buttonAction(weakButton.lock());
      },
      UIControlEventTouchUpInside);
  return button;
}

void ZVLoginVC::buildForm() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  // The height is not known yet and stays 0 until the end of this method, after the last row is
  // placed.
  bottomView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, 0));
  bottomView_->setBackgroundColor(UIColor::clearColor());
  scroll_->addSubview(bottomView_);

  auto mark = std::make_shared<UIImageView>(UIImage::imageNamed("login_logo"));
  // Centres the 88-point mark: on a width of 375 it starts at 143.5.
  mark->setFrame(CGRectMake((width - 88) / 2, 24, 88, 88));
  mark->setContentMode(UIViewContentModeScaleAspectFit);
  bottomView_->addSubview(mark);

  logintitle_ = std::make_shared<UILabel>(CGRectMake(kFormSide, 120, width - 2 * kFormSide, 22));
  logintitle_->setText(NSLocalizedString("lLoginHeading"));
  logintitle_->setTextAlignment(NSTextAlignmentCenter);
  logintitle_->setFont(UIFont::systemFontOfSize(15));
  logintitle_->setTextColor(ZVStyle::secondaryText());
  bottomView_->addSubview(logintitle_);

  const CGFloat fieldWidth = width - 2 * kFormSide;
  userNameFild_ = txtField(CGRectMake(kFormSide, 160, fieldWidth, kFormFieldHeight), NSLocalizedString("lUserNameHint"), false);
  userNameFild_->setKeyboardType(UIKeyboardTypeEmailAddress);
  userNameFild_->setReturnKeyType(UIReturnKeyNext);
  auto userIcon = std::make_shared<UIImageView>(UIImage::imageNamed("login_user"));
  userIcon->setFrame(CGRectMake(0, 0, 40, 20));
  userIcon->setContentMode(UIViewContentModeCenter);
  userNameFild_->setLeftView(userIcon);
  bottomView_->addSubview(userNameFild_);

  // The row starts 12 points below the name field: 160 + 44 + 12 = 216, so it ends at 260 and the
  // login button at 290 follows after 30 points.
  passwordFild_ = txtField(CGRectMake(kFormSide, 160 + kFormFieldHeight + 12, fieldWidth, kFormFieldHeight),
                           NSLocalizedString("lPasswordHint"), true);
  passwordFild_->setReturnKeyType(UIReturnKeyGo);
  auto lockIcon = std::make_shared<UIImageView>(UIImage::imageNamed("login_lock"));
  lockIcon->setFrame(CGRectMake(0, 0, 40, 20));
  lockIcon->setContentMode(UIViewContentModeCenter);
  passwordFild_->setLeftView(lockIcon);
  btnShowPwd_ = UIButton::buttonWithType(UIButtonType::Custom);
  btnShowPwd_->setFrame(CGRectMake(0, 0, 44, kFormFieldHeight));
  // The picture shows the present state: unselected goes with hidden text, which matches the
  // secure field created above. togglePassword changes both together.
  btnShowPwd_->setImage(UIImage::imageNamed("login_pwd_hide"), UIControlStateNormal);
  btnShowPwd_->setImage(UIImage::imageNamed("login_pwd_show"), UIControlStateSelected);
  std::weak_ptr<UIViewController> weak = self();
  btnShowPwd_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock())) me->togglePassword();
      },
      UIControlEventTouchUpInside);
  passwordFild_->setRightView(btnShowPwd_);
  // A text field's right view is not shown by default, so without this mode the button could not
  // be seen or tapped.
  passwordFild_->setRightViewMode(UITextFieldViewMode::Always);
  bottomView_->addSubview(passwordFild_);

  login_ = UIButton::buttonWithType(UIButtonType::Custom);
  login_->setFrame(CGRectMake(kFormSide, 290, fieldWidth, kFormFieldHeight));
  login_->setBackgroundColor(ZVStyle::brandTeal());
  login_->setTitle(NSLocalizedString("lLogin"), UIControlStateNormal);
  login_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  login_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  login_->layer()->setCornerRadius(kFormFieldHeight / 2);
  login_->setTag(kTagLogin);
  std::weak_ptr<UIButton> weakLogin = login_;
  login_->addTarget(
      this,
      [weak, weakLogin](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock())) me->buttonAction(weakLogin.lock());
      },
      UIControlEventTouchUpInside);
  bottomView_->addSubview(login_);
  setLoginUsable(false);  // until both fields hold text

  // Registration and password recovery share one row, each aligned to its outer edge; at a width
  // of 375 each half is 157.5.
  const CGFloat half = fieldWidth / 2;
  Register_ = linkButton(CGRectMake(kFormSide, 346, half, 30), NSLocalizedString("lRegister"), kTagRegister);
  Register_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
  findPwd_ = linkButton(CGRectMake(kFormSide + half, 346, half, 30), NSLocalizedString("lForgetPwd"), kTagFindPwd);
  findPwd_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Right);
  fastLogin_ = linkButton(CGRectMake(kFormSide, 380, fieldWidth, 30), NSLocalizedString("lFastLogin"), kTagFastLogin);
  // The registration and phone-code screens come with their own build step:
  // a button leads only where a screen is there to open.
  Register_->setHidden(!ZVScreenMakers::has(ZVScreenKind::RegisterUser));
  findPwd_->setHidden(!ZVScreenMakers::has(ZVScreenKind::FindPasswordForm));
  fastLogin_->setHidden(!ZVScreenMakers::has(ZVScreenKind::PhoneLoginForm));
  for (const auto& link : {Register_, findPwd_, fastLogin_}) bottomView_->addSubview(link);

  addOutsideServices(436, width);
  // Adds up the services section from its top at 436: 40 down to the buttons, the button size of
  // 48, 24 for the label with its gap, and 20 of margin, which makes 568.
  const CGFloat formHeight = 436 + 40 + kServiceSize + 24 + 20;
  // Touches outside a view's bounds do not reach its subviews, so at the starting height of 0 no
  // field or button would answer.
  bottomView_->setFrame(CGRectMake(0, 0, width, formHeight));
  // The scroll view reaches 64 points below the screen while no keyboard
  // shows; the content covers that, so the last row can be scrolled up.
  scroll_->setContentSize(CGSizeMake(width, formHeight + ZVKeyboardAvoidance::kTop));
}

void ZVLoginVC::addOutsideServices(CGFloat top, CGFloat width) {
  auto caption = std::make_shared<UILabel>(CGRectMake(kFormSide, top, width - 2 * kFormSide, 20));
  caption->setText(NSLocalizedString("lOtherLogin"));
  caption->setTextAlignment(NSTextAlignmentCenter);
  caption->setFont(UIFont::systemFontOfSize(12));
  caption->setTextColor(ZVStyle::secondaryText());
  bottomView_->addSubview(caption);
  // The two rules leave the middle free for the caption. On a width of 375 each is 97.5 long: the
  // first ends at 127.5 and the second starts at 247.5, a gap of 120.
  for (const CGFloat x : {kFormSide, width / 2 + 60}) {
    auto line = std::make_shared<UIView>(CGRectMake(x, top + 10, width / 2 - 60 - kFormSide, 1));
    line->setBackgroundColor(ZVStyle::separator());
    bottomView_->addSubview(line);
  }

  struct Service {
    // Points at the screen's own member, so the loop can store each button it makes in the right
    // place.
    std::shared_ptr<UIButton>* button;
    const char* image;
    const char* title;
    uint64_t platform;
  };
  const Service services[] = {{&WXLogin_, "login_wechat", "l_login_wechat", kPlatformWechat},
                              {&QQLogin_, "login_qq", "l_login_qq", kPlatformQQ},
                              {&fbLogin_, "login_facebook", "l_login_facebook", kPlatformFacebook},
                              {&VNLogin_, "login_varnet", "l_login_varnet", kPlatformVarnet}};
  // Each service gets a quarter of the form's width and sits in its middle: at 375 the step is
  // 78.75 and the first centre is 30 + 39.375 = 69.375.
  const CGFloat step = (width - 2 * kFormSide) / 4;
  std::weak_ptr<UIViewController> weak = self();
  for (size_t i = 0; i < std::size(services); ++i) {
    const Service& service = services[i];
    const CGFloat centre = kFormSide + step * (static_cast<CGFloat>(i) + 0.5);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(centre - kServiceSize / 2, top + 40, kServiceSize, kServiceSize));
    button->setImage(UIImage::imageNamed(service.image), UIControlStateNormal);
    button->setTag(static_cast<int64_t>(service.platform));
    // Copied out because the table is local to this method and is gone when a tap comes.
    const uint64_t platform = service.platform;
    button->addTarget(
        this,
        [weak, platform](UIControl*) {
          if (auto me = std::dynamic_pointer_cast<ZVLoginVC>(weak.lock())) me->thirdLogin(platform);
        },
        UIControlEventTouchUpInside);
    bottomView_->addSubview(button);
    *service.button = button;

    // One step wide, so the labels of neighbouring services meet but do not overlap.
    auto label = std::make_shared<UILabel>(CGRectMake(centre - step / 2, top + 40 + kServiceSize + 4, step, 18));
    label->setText(NSLocalizedString(service.title));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(ZVStyle::secondaryText());
    bottomView_->addSubview(label);
  }
}

void ZVLoginVC::togglePassword() {
  // The button's selected state is the only record of whether the password is visible; the field's
  // secure entry is always set to its opposite.
  const bool show = !btnShowPwd_->isSelected();
  btnShowPwd_->setSelected(show);
  passwordFild_->setSecureTextEntry(!show);
}

void ZVLoginVC::setLoginUsable(bool usable) {
  login_->setAlpha(usable ? 1.0 : 0.5);
  // This flag is also what textFieldShouldReturn reads, so the keyboard's Go key and the button
  // accept a login under the same condition.
  login_->setUserInteractionEnabled(usable);
}

void ZVLoginVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

bool ZVLoginVC::textFieldShouldClear(UITextField*) {
  // One empty field is enough to block the login, so the other field need not be looked at.
  setLoginUsable(false);
  return true;
}

// Called before the text changes, so the field still holds the old text and the outcome has to be
// worked out from the range. The change itself is always allowed; only the login button is
// adjusted.
bool ZVLoginVC::textField(UITextField* textField, NSRange range, const std::string& replacement) {
  // Empty after the change only when the whole text goes and nothing comes.
  const bool emptied = replacement.empty() && range.location == 0 && range.length >= NSString::length(textField->text());
  const auto other = textField == userNameFild_.get() ? passwordFild_ : userNameFild_;
  // With a password present, deleting range (0, 3) from "joe" switches the button off, while
  // deleting (2, 1) leaves "jo" and keeps it on. A delete in an empty field also counts as
  // emptied, since 0 >= 0.
  setLoginUsable(!emptied && other && !other->text().empty());
  return true;
}

bool ZVLoginVC::textFieldShouldReturn(UITextField* textField) {
  // Return in the name field moves on to the password. In the password field it logs in, but only
  // while the button is usable; otherwise nothing happens.
  if (textField == userNameFild_.get()) {
    passwordFild_->becomeFirstResponder();
  } else if (login_->isUserInteractionEnabled()) {
    buttonAction(login_);
  }
  return true;
}

void ZVLoginVC::buttonAction(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  // Has no starting value: each case that reaches the code after the switch sets it, and the
  // others return.
  ZVScreenKind kind;
  switch (sender->tag()) {
    case kTagLogin: accountLogin(); return;
    case kTagRegister: kind = ZVScreenKind::RegisterUser; break;
    case kTagFindPwd: kind = ZVScreenKind::FindPasswordForm; break;
    case kTagFastLogin: kind = ZVScreenKind::PhoneLoginForm; break;
    default: return;
  }
  // The field gives up the keyboard before the push, so it does not stay up over the next screen.
  hideKeyBoard();
  auto screen = ZVScreenMakers::make(kind);
  // Without a navigation controller, or when no screen could be made, the tap has no further
  // effect.
  if (auto navigation = navigationController(); navigation && screen) navigation->pushViewController(screen, true);
}

void ZVLoginVC::accountLogin() {
  const std::string name = userNameFild_->text();
  const std::string password = passwordFild_->text();
  // A second check is needed because the button counts spaces as text: a name of "  " enables it
  // but is stopped here. Trimming serves the test only; the name is sent as typed.
  if (NSString::stringByTrimmingWhitespace(name).empty() || password.empty()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_parameter_nil"));
    return;
  }
  hideKeyBoard();
  // Neither handler captures the screen, so the reply can be handled even if the screen has gone
  // by then.
  ZVHttpRequest().loginWithUsername(
      name, password, [](const std::shared_ptr<ZVLoginModel>&) { loginSuccess(); },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}

void ZVLoginVC::thirdLogin(uint64_t platform) {
  hideKeyBoard();
  // Varnet signs in through its own wrapper, not through the social manager, so it leaves before
  // the service type is chosen.
  if (platform == kPlatformVarnet) {
    varnetLogin();
    return;
  }
  // The service is fixed now and travels with the block.
  const ZVThirdLoginType type = loginTypeOf(platform);
  ZVSocialManager::loginWithSocialType(platform, [type](const ZVSocialUser& user) {
    // Runs once the service has identified the user; its token and user id are then exchanged for
    // a sign-in here. An empty one is sent as absent.
    ZVHttpRequest().loginWithType(
        type, present(user.token), present(user.uid),
        [](const std::shared_ptr<ZVThirdLoginModel>&) { loginSuccess(); }, {});
  });
}

// Signs in with Varnet first, then passes the resulting token and user id on as a third-party
// login. The id comes from the reply, the token from the wrapper.
void ZVLoginVC::varnetLogin() {
  auto request = ZVHttpRequest::init();
  // The block is handed to the wrapper itself, so a strong pointer inside it could keep the
  // wrapper alive through its own callback.
  std::weak_ptr<ZVVarnet> weakVarnet = varnet();
  varnet()->loginSuccess(
      [request, weakVarnet](const std::shared_ptr<ZVVqModel>& model) {
        // A reply without a model or without data gives an empty id, which present turns into no
        // value.
        const std::string userId = model && model->data ? model->data->userId : "";
        auto wrapper = weakVarnet.lock();
        // Read only when Varnet has answered, because before the login there need be no token to
        // read.
        const std::string token = wrapper ? wrapper->accessToken() : "";
        request->loginWithType(
            ZVThirdLoginTypeVarnet, present(token), present(userId),
            [](const std::shared_ptr<ZVThirdLoginModel>&) { loginSuccess(); }, {});
      },
      {});
}

std::shared_ptr<ZVVarnet> ZVLoginVC::varnet() {
  // Made on first use and kept in the screen, since varnetLogin returns before the answer has to
  // be there and its block holds the wrapper only weakly.
  if (!varnet_) varnet_ = std::make_shared<ZVVarnet>();
  return varnet_;
}

// The common end of all sign-in paths. It is static, so replies can call it without a screen.
void ZVLoginVC::loginSuccess() {
  // The position arrives through callbacks that write to the user defaults, so it does not depend
  // on the login screen that the next line replaces.
  ZVAccountManager::getLocation();
  ZVHelper::setRootVC(ZVScreenMakers::make(ZVScreenKind::Search));
}
