#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"

class UIImage;

// The feedback screen's requests: the problem categories ("Bug/type"), the
// photos ("Bug/upload", through a session client of its own) and the report
// ("Bug/add"); the categories and the report go through ZVHttpManager. Each
// block gets exactly one of (reply, nullopt) and (null, error), on the main
// queue.
class ZVBugFeedRequest : public std::enable_shared_from_this<ZVBugFeedRequest> {
 public:
  using ReplyBlock = std::function<void(const nlohmann::json& reply, const std::optional<NSError>& error)>;

  static std::shared_ptr<ZVBugFeedRequest> init() { return std::make_shared<ZVBugFeedRequest>(); }

  void requestBugTypeFinishedBlock(ReplyBlock block);
  // Uploads the photos (JPEG at 0.8, parts "Filedata0", "Filedata1", ...,
  // file name "image.png"), then sends the report. Each report starts with
  // no photos of an earlier one. A refused upload is told to the rider and
  // the report goes without photos; a transport failure reaches only the
  // block, and the report is not sent.
  void feedBackBugsAction(const std::vector<std::shared_ptr<UIImage>>& photos, const std::string& content,
                          const nlohmann::json& type, ReplyBlock andFinishedBlock);
  // "Bug/add": the text, the category, the image list text, the device name.
  void sendActionFinishedBlock(ReplyBlock block);
  // The phone as the report names it: model, system and version.
  std::string deviceName() const;

  // The report being sent.
  std::vector<std::shared_ptr<UIImage>> selectPhotoArray;
  std::string content;
  nlohmann::json type;
  nlohmann::json imgUrlArr = nlohmann::json::array();
};
