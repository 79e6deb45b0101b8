#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSError.h"
#include "platform/quartz/CGGeometry.h"
#include <nlohmann/json.hpp>

class CAShapeLayer;
class UIBarButtonItem;
class UIBezierPath;
class UIColor;
class UIImage;
class UIImageView;
class UILabel;
class UIView;
class UIViewController;
class UINavigationController;

// The rank lists' period: false the week rank, true all time. Set by the
// rank screen's period buttons; read by the rank cache paths.
extern std::atomic<bool> gRankIsTotal;

// The services many screens share. One shared instance for the instance
// services; the rest are class-level.
class ZVHelper : public std::enable_shared_from_this<ZVHelper> {
 public:
  static std::shared_ptr<ZVHelper> sharedManager();

  // Disconnect alert: tells the rider that the vehicle's link was lost. Its
  // button posts "Notification_DismissAlertView" (closing every open alert)
  // and pops the window's stack to its first screen.
  static void disconnectAlertShow();
  // What the alert's button does.
  static void disconnectAlertDismiss();
  // Posted each time the disconnect alert shows (main thread).
  static constexpr const char* kDisconnectAlertShowNotification = "ZVHelper_disconnectAlertShow";

  // Screen stack. The window is the application delegate's; its root is the
  // navigation controller that setRootVC installed.
  // Wraps the screen in a new ZVNavigationController and makes it the root;
  // the old stack is released.
  static void setRootVC(const std::shared_ptr<UIViewController>& controller);
  static std::shared_ptr<UINavigationController> rootNavigationController();
  // The top screen of the root's stack; null without a stack.
  static std::shared_ptr<UIViewController> currentVC();
  static bool isSearchVC();
  // The screen below the top one; null when there is none.
  static std::shared_ptr<UIViewController> previousVC();
  // Pops the root's stack back to the screen; a screen not on it changes nothing.
  void popToVC(const std::shared_ptr<UIViewController>& controller);
  // The first dashboard (ZVMainVC) and Tessar tutorial (ZVNewHandTessarVC)
  // on the stack; null when there is none.
  static std::shared_ptr<UIViewController> mainVC();
  static std::shared_ptr<UIViewController> vCFromNewHandTessar();
  // Whether the screen below the top one is the dashboard, or the More menu.
  static bool fromMainVC();
  static bool fromMoreVC();
  // The screen the rider sees: from the key window's root through presented
  // screens and the tops of navigation stacks; null without a key window.
  static std::shared_ptr<UIViewController> getCurrentVC();
  // Tutorial tip: an alert with the text, "Cancel" (index 0) and "Sure"
  // (index 1). Cancel stays: it pops to the tutorial screen itself (which
  // also ends any screen pushed over it). Sure leaves the tutorial: it pops
  // to the screen that opened it, the one below the Tessar tutorial when that
  // is on the stack below `screen` (its exercise), else the one below `screen`.
  // Kind 1 is the tutorial's completion, kind 2 leaving it early; both keep
  // these buttons.
  void newHandShowTip(const std::string& text, const std::shared_ptr<UIViewController>& screen, int64_t kind);

  // View services.
  // A bar button of the image whose tap runs the action: a 30-point
  // container at (-10, 0) holding the image at (5, 0), tag 99999.
  std::shared_ptr<UIBarButtonItem> UIBarLeft(const std::shared_ptr<UIImage>& image, std::function<void()> action);
  // A pulse: 0.08 s, options repeat, autoreverse and user interaction (26),
  // `count` repeats, scaling to 1.2; the scale returns to 1 when it ends.
  void makeViewShine(const std::shared_ptr<UIView>& view, unsigned RepeatCount);
  // Moves the view by the displacement over the duration (animation kit).
  void ViewMove(const std::shared_ptr<UIView>& view, CGPoint displacement, float duration);
  static void viewShowAnimate(const std::shared_ptr<UIView>& view);
  static void viewHideAnimate(const std::shared_ptr<UIView>& view);
  // Speed digits in the warning colour: "digit_warn_%zi" images and an orange label.
  void ZVWarnSpeed(unsigned d1, unsigned d2, unsigned d3, const std::shared_ptr<UIImageView>& imgL,
                   const std::shared_ptr<UIImageView>& imgR, const std::shared_ptr<UIImageView>& imgPoint,
                   const std::shared_ptr<UILabel>& label);
  // The dashboard's and remote control's speed: n the integer part, then its
  // tens, units and tenths digits. imgL shows the tens, imgR the units and
  // imgPoint the tenths ("digit_%d"; "digit_white_%d" in camera mode);
  // digits are taken without sign and held to 0-9 (99.9 and more show 9 9 9).
  // At or above the speed gauge's red line (ZVRobotAdaptor::redDottedLine,
  // when above 0) the digits and label take the warning look (ZVWarnSpeed);
  // otherwise the label is cyan, or white in camera mode.
  void CurrentSpeedImage(int64_t n, int64_t tens, int64_t units, int64_t tenths,
                         const std::shared_ptr<UIImageView>& imgL, const std::shared_ptr<UIImageView>& imgR,
                         const std::shared_ptr<UIImageView>& imgPoint, const std::shared_ptr<UILabel>& labPoint,
                         bool isOpenCamera);
  // Whether the dashboard may use the camera: false only when access was
  // refused (setting ZV_CAMERA_ACCESS, else the user default "ZVCameraAccess",
  // reading "denied" or "restricted").
  bool isOpenCamera() const;
  // True when the device's model name contains the text.
  static bool checkDevice(const std::string& text);
  // A points notice for a reply that earned points: the points are the
  // "integral" of the reply's "data" object, else of the reply itself (a
  // number or a numeric text). With points above 0 and the view on screen it
  // shows "+N" and the text of "s_integral_add" centred over the view,
  // without buttons and letting touches through, and a block closes it with
  // button index 0, animated, after kIntegralNoticeDuration.
  static void integralAlreadyChangedWithdata(const nlohmann::json& data, const std::shared_ptr<UIView>& ShowIn);
  static constexpr double kIntegralNoticeDuration = 2.0;
  // True when WeChat is there and speaks the kit's API; otherwise tells the
  // rider ("s_app_intro") and returns false.
  static bool isWXAppInstalled();
  // A dashed stroke layer: frame, opacity, line width, dash phase, the path,
  // stroke colour, clear fill and dash pattern.
  std::shared_ptr<CAShapeLayer> ZVRound(CGRect frame, float opacity, double lineWidth, double lineDashPhase,
                                        const std::shared_ptr<UIBezierPath>& path,
                                        const std::shared_ptr<UIColor>& strokeColor,
                                        const std::vector<double>& lineDashPattern);
  // The image drawn to fill the size, at scale 1.
  std::shared_ptr<UIImage> imageWithImage(const std::shared_ptr<UIImage>& image, CGSize scaledToSize);
  std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return imageWithImage(image, size);
  }
  // Height of the text in the system font of the size, wrapped to the width.
  static double labelHeightForString(const std::string& text, double width, double fontSize);
  // What the key window shows now, as PNG bytes and as an image.
  NSData dataWithScreenshotInPNGFormat();
  std::shared_ptr<UIImage> imageWithScreenshot();

  // Share sheet over the key window: a dim view (tap: close) and a panel of
  // platform buttons (tag: the platform number). Opening ends with the panel
  // at identity and the dim view at alpha 1; closing slides the panel down
  // 300 points and fades the dim view, then removes both, and with a button
  // shares shareImage to its platform.
  void shareWithContent(const std::shared_ptr<UIImage>& content);
  void shareBtnClick(const std::shared_ptr<UIView>& button);
  void cancleTapAction() { shareBtnClick(nullptr); }
  void customShareAction() {}
  void sharingScreenImg(const std::shared_ptr<UIImage>& image) { (void)image; }
  // Saving to the photo album finished: a notice of "s_Succcess", or of
  // "s_Fail" with the error; its blocks do nothing.
  void image(const std::shared_ptr<UIImage>& image, const std::optional<NSError>& didFinishSavingWithError,
             void* contextInfo);
  std::shared_ptr<UIImage> shareImage() const { return shareImage_; }
  std::shared_ptr<UIView> shareDimView() const { return shareDim_.lock(); }
  std::shared_ptr<UIView> sharePanel() const { return sharePanel_.lock(); }

  // Validation. Each matches the whole text.
  bool validateEmail(const std::string& email) const;
  // 6 to 20 ASCII letters and digits.
  bool validateUserName(const std::string& name) const;
  // A mainland mobile number (11 digits, 1 then 3-9); the partner-account
  // variant also takes international numbers: optional "+", 6 to 15 digits.
  bool validateMobile(const std::string& mobile, bool actVarNet) const;
  // A resident identity card number: 15 digits, or 17 digits and a check
  // character (digit or X) that matches the ISO 7064 checksum.
  bool validateIdentityCard(const std::string& number) const;
  // Whether the text holds a CJK ideograph.
  static bool containChinese(const std::string& text);

  // Dates and numbers.
  bool isSameDay(const NSDate& date1, const NSDate& date2) const;
  // "yyyy-MM-dd" of Unix seconds in the phone's zone, split: year, month, day.
  std::vector<std::string> ZVDateArray(double unixSeconds) const;
  // Hexadecimal text ("1f", "0x1F") as a number; 0 when it is not one.
  static uint64_t strToInt16(const std::string& text);
  // Number of bits set.
  static int maskCount(int64_t mask);

  // A vehicle of the partner firm: its serial number begins with "VN" (any case).
  static bool isVarNetRobot(const std::string& serialNumber);
  // The profile's gender code as text: "1" the text of "s_male", "2" of
  // "s_female", anything else empty.
  static std::string genderString(const std::string& gender);

  // Rank-list cache files in the Caches folder, by rank kind: 0 to 3 the
  // vehicle lines Keld, Uvar, Bexa and Tessar, 4 the local area; the period
  // (gRankIsTotal) picks the all-time or the week file. Another kind has no
  // file: an empty path, and no file exists.
  static std::string localPath(int kind);
  static bool ifCacheFileExist(int kind);

  // Medal image names for the phone's language.
  static std::string medalNameNormal(int level);
  static std::string medalNameGray(int level);

  // Device and language.
  // A random identifier made on first use and kept in the user defaults
  // ("zv_device_uuid"); the "mac" field of requests.
  std::string uuid() const;
  // The phone's first preferred language ("en" when none).
  static std::string getPreferredLanguage();
  // The push tag of that language: "zh" for Chinese, else "en".
  static std::string getPreferredPushTag();

  // The rider's text for a failed request: "no_network" without a
  // connection, "s_request_timeout" for a timeout, else "s_network_error".
  static std::string networkError(const NSError& error);

  // Signed request keys: lower-case MD5 of the built text followed by the
  // request-signing salt (build setting ZV_REQUEST_SALT). Without a logged-in
  // user ("zv_uid" absent or empty) there is no lottery key.
  static std::optional<std::string> lotteryWithServerKey(const std::string& serverKey);
  // Signs uid, the connected vehicle's serial, the device id, the mileage and the key.
  static std::string mileage(const std::string& mileage, const std::string& serverKey);

  // Requests of the shared services (ZVHelper+Requests.cpp).
  // Schedules a local notification now, through the application, with the
  // dictionary as user info and the text as alert body.
  void localNotificationWithDic(const nlohmann::json& dic, const std::string& andAlertbody);
  // Uploads the photos with the parameters as one multipart POST and waits for
  // the reply: the parsed reply, null without one (transport failure, not
  // JSON). Photo i goes as JPEG in the part "Filedata<i>". Blocks the calling
  // thread, so never call it on the main thread (it then returns null at once).
  nlohmann::json PostImagesToServer(const std::string& url, const nlohmann::json& dicPostParams,
                                    const std::vector<std::shared_ptr<UIImage>>& dicImages);

 private:
  std::shared_ptr<UIImage> shareImage_;
  std::weak_ptr<UIView> shareDim_;
  std::weak_ptr<UIView> sharePanel_;
};
