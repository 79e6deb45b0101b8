#pragma once

#include <functional>
#include <memory>

class UINavigationController;
class UIViewController;

// The screens that lower libraries open or look for on the stack. A library
// never names a screen of a library above it: the application registers a
// maker and a type test for each kind (app/ZVAppScreens.cpp), and the base
// screens, the shared services and the managers go through them. A new kind
// is added here with the screen it stands for.
enum class ZVScreenKind {
  Login,          // ZVLoginVC
  Search,         // ZVSearchDeviceVC, also the logged-in rider's home
  Dashboard,      // ZVMainVC
  SettingsMenu,   // ZVMoreVC
  UserCenter,     // ZVUserCenterVC
  NewHandTessar,  // ZVNewHandTessarVC
  InstructionsAgain,  // ZVDrivingInstructionVC in its second showing (the guide prompt)
  FirmwareUpdate,     // ZVFirmwareUpdateVC
  Light,              // ZVLightVC
  LightColor,         // ZVLightColorVC
  SoundAndAlarm,      // ZVSoundandAlarmVC
  HandleSettings,     // ZVTessarHandleSettingsVC
  Speed,              // ZVSpeedVC
  RidingSettings,     // ZVUvarRidVC
  Sensor,             // ZVSensorVC
  OtherSettings,      // ZVOtherSettingsVC
  RemoteControl,      // ZVControlVC
  BasicInfo,          // ZVBasicInfoVC
  Instructions,       // ZVDrivingInstructionVC in its first showing
  NewHand,            // ZVNewHandVC
  About,              // ZVAboutVC
  PairCodeForm,       // ZVTextFieldCollectionVC of type 5: the vehicle's pairing code
  // The login screen's ways on (registration, account retrieval, phone-code
  // login); its buttons show once a maker is registered.
  RegisterUser,       // ZVRegisterUserVC
  FindPasswordForm,   // ZVTextFieldCollectionVC of the account-retrieval type
  PhoneLoginForm,     // ZVTextFieldCollectionVC of the phone-login type

  // The community's screens that other libraries and later screens open.
  CommunityHome,       // ZVNewDynamicsViewController
  UserPage,            // ZVUserViewController (community/ZVCommunityEntries.h gives it its uid)
  CommunitySearch,     // ZVSearchViewController
  CommunityMessages,   // ZVUnreadMessageViewController (read type and refresh block as above)

  // The account's further forms and where they lead back to.
  Profile,            // ZVUserInforVC: the typed forms return to it
  PasswordForm,       // ZVTextFieldCollectionVC of the password-change kind
  BlackBoxForm,       // ZVTextFieldCollectionVC of the black-box kind (the other-settings page)
};

class ZVScreenMakers {
 public:
  using Maker = std::function<std::shared_ptr<UIViewController>()>;
  using Test = std::function<bool(const UIViewController& screen)>;
  using NavigationMaker =
      std::function<std::shared_ptr<UINavigationController>(const std::shared_ptr<UIViewController>& root)>;

  // Registers (or replaces) the maker and the type test of a kind.
  static void registerScreen(ZVScreenKind kind, Maker maker, Test test);
  // The usual registration: a new Screen, and "is a Screen" (derived ones too).
  template <class Screen>
  static void registerScreen(ZVScreenKind kind) {
    registerScreen(
        kind, [] { return std::make_shared<Screen>(); },
        [](const UIViewController& screen) { return dynamic_cast<const Screen*>(&screen) != nullptr; });
  }
  // Whether the kind has a maker.
  static bool has(ZVScreenKind kind);
  // A new screen of the kind; null when the kind has no maker.
  static std::shared_ptr<UIViewController> make(ZVScreenKind kind);
  // Whether the screen is of the kind; false for null or a kind without a test.
  static bool is(ZVScreenKind kind, const std::shared_ptr<UIViewController>& screen);

  // The navigation controller that ZVHelper::setRootVC wraps a root screen in
  // (the app's ZVNavigationController); a plain UINavigationController when
  // none is registered.
  static void registerNavigation(NavigationMaker maker);
  static std::shared_ptr<UINavigationController> makeNavigation(const std::shared_ptr<UIViewController>& root);
};
