#include "vehicle/screens/ZVSettingChoices.h"

#include <cstdio>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/controls/UIActionSheet.h"

namespace {

class ChoiceDelegate : public UIActionSheetDelegate {
 public:
  explicit ChoiceDelegate(ZVSettingChoices::Picked picked) : picked_(std::move(picked)) {}
  void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int64_t index) override {
    if (!sheet || index == sheet->cancelButtonIndex() || index < 0 || !picked_) return;
    picked_(index - sheet->firstOtherButtonIndex());
  }

 private:
  ZVSettingChoices::Picked picked_;
};

}  // namespace

std::shared_ptr<UIActionSheet> ZVSettingChoices::show(const std::string& title,
                                                      const std::vector<std::string>& entries,
                                                      const std::shared_ptr<UIView>& inView, Picked picked) {
  auto delegate = std::make_shared<ChoiceDelegate>(std::move(picked));
  auto sheet = std::make_shared<UIActionSheet>(title, delegate, NSLocalizedString("Cancel"), "", entries);
  // The sheet holds its delegate weakly: the delegate lives as long as the sheet.
  static const char kDelegateKey = 0;
  sheet->setAssociatedObject(&kDelegateKey, delegate);
  sheet->showInView(inView);
  return sheet;
}

std::string ZVSpeedText::limitText(int16_t metresPerHour, bool mile) {
  const int whole = metresPerHour / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", whole * (mile ? 0.621 : 1.0));
  return text;
}

std::string ZVSpeedText::unit(bool mile) { return mile ? "mph" : "km/h"; }

std::string ZVSpeedText::withUnit(const std::string& value, const std::string& unit) {
  std::string text;
  text.reserve(value.size() + unit.size() + 1);
  text.append(value).append(1, ' ').append(unit);
  return text;
}
