#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class UIImage;

// The app's facade over the sharing and outside-login kit.
class ZVSocialManager {
 public:
  // Platform numbers as the sharing kit counts them: 1 Weibo, 10 Facebook,
  // 22 WeChat session, 23 WeChat moments, 24 QQ.
  // Shares the image; the result shows in an alert and reaches the block
  // (true for success).
  static void shareWithSocialType(uint64_t platform, const std::shared_ptr<UIImage>& image,
                                  std::function<void(bool)> success);
};
